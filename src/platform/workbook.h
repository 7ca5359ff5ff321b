#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <stdexcept>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace ravk
{

// A failure to create or write a workbook file, with a message for the error log.
class WorkbookError : public std::runtime_error
{
  public:
    enum class Kind {
        Exists,       // the file is already there; nothing was touched
        CannotCreate, // the file cannot be created (missing or read-only folder and the like)
        Write,        // writing failed; the partial file is gone
    };
    WorkbookError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
    {
    }
    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

  private:
    Kind m_kind;
    QString m_message;
};

// How the one sheet of a workbook is laid out and printed.
struct WorkbookLayout {
    enum class Paper { A3, A4 };
    Paper paper = Paper::A4;
    bool landscape = false;
    double marginMm = 10.0;           // left, right, top and bottom
    bool cellBorders = false;         // a thin border around every written cell
    bool pageNumbers = false;         // the page number in the footer
    bool repeatFirstRow = false;      // the first row printed on every page
    std::vector<double> columnWidths; // in characters, from the first column; <= 0: default
    QString sheetName;                // empty: the library's default
};

// A spreadsheet file of one sheet whose cells all hold text in the Text number format, written
// row by row with constant memory. The file is created (never replaced) when the workbook is
// made, filled by close(), and removed again when the workbook is dropped unclosed or writing
// fails, so that no half-written file remains.
class Workbook
{
  public:
    // The most rows and columns a sheet holds, and the most characters of a cell; longer texts
    // are cut to it.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxCellChars = 32767;

    // Creates `path`, which must not exist. Throws WorkbookError.
    Workbook(const QString& path, const WorkbookLayout& layout);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Writes the next row, one text cell per value. Throws WorkbookError (Write).
    void writeRow(const QList<QStringView>& cells);
    int rowsWritten() const { return m_row; }

    // Writes the file. Throws WorkbookError (Write) after removing what was written.
    void close();

    const QString& path() const { return m_path; }

  private:
    void discard();
    [[noreturn]] void fail(const QString& what, int code);

    QString m_path;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_format = nullptr;
    int m_row = 0;
    QByteArray m_buffer;
};

} // namespace ravk
