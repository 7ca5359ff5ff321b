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

// A failure to create or write a workbook file, with a message for the error log and, where the
// system said why, its error number (ENOSPC for a full disk, EACCES, EROFS ...; 0 when unknown).
class WorkbookError : public std::runtime_error
{
  public:
    enum class Kind {
        Exists,       // the file is already there; nothing was touched
        CannotCreate, // the file cannot be created (missing or read-only folder and the like)
        Write,        // writing failed; the partial file is gone
    };
    WorkbookError(Kind kind, const QString& message, int systemError = 0)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message),
          m_systemError(systemError)
    {
    }
    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    int systemError() const { return m_systemError; }

  private:
    Kind m_kind;
    QString m_message;
    int m_systemError;
};

// How the one sheet of a workbook is laid out and printed.
struct WorkbookLayout {
    enum class Paper { A3, A4 };
    Paper paper = Paper::A4;
    bool landscape = false;
    double marginMm = 10.0;           // left, right, top and bottom
    bool cellBorders = false;         // a thin border around every written cell
    bool pageNumbers = false;         // the page number in the footer, half the bottom margin
                                      // from the page's edge (at most the usual 0.3 inch)
    bool repeatFirstRow = false;      // the first row printed on every page
    std::vector<double> columnWidths; // in characters, from the first column; <= 0: default
    QString sheetName;                // empty: the library's default
};

// The footer's distance from the bottom edge of the page, in inches, for a bottom margin of
// `marginMm`: half the margin, so that the footer stays below the last row, and never more than
// the usual 0.3 inch.
double footerMarginInches(double marginMm);

// Reads a written workbook back: every part must be there as its directory lists it, with its
// size and checksum, every XML part must close its root element, and the sheet must hold `rows`
// rows. The writing library does not check the writes of its own scratch files, so a disk that
// fills up while it works can leave a part cut short inside a file that is otherwise well
// formed. Empty when the file is whole; otherwise what is wrong, for the error log.
QString workbookFileProblem(const QString& path, qint64 rows);

// A spreadsheet file of one sheet whose cells all hold text in the Text number format, written
// row by row with constant memory. Until close() has written the whole file it is built under a
// hidden temporary name in the same folder (".<name>-XXXXXX.part"); only a complete file, read
// back whole, is renamed to `path`, so a failure, a full disk or a killed program never leaves a
// broken file under the report's name. The temporary file goes when writing fails or the workbook
// is dropped unclosed. An existing file at `path` is never replaced.
class Workbook
{
  public:
    // The most rows and columns a sheet holds, and the most characters of a cell.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxCellChars = 32767;
    // What ends a text that was cut to the cell limit.
    static constexpr char16_t kCutMark = u'\u2026';

    // Starts a workbook for `path`, which must not exist, in a folder that takes a new file.
    // Throws WorkbookError.
    Workbook(const QString& path, const WorkbookLayout& layout);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Writes the next row, one text cell per value. A value longer than a cell holds is cut and
    // ends in the cut mark. Throws WorkbookError (Write).
    void writeRow(const QList<QStringView>& cells);
    int rowsWritten() const { return m_row; }
    // How many cells were cut, and the first of them (row and column from 1; 0 when none).
    int cutCells() const { return m_cutCells; }
    int firstCutRow() const { return m_firstCutRow; }
    int firstCutColumn() const { return m_firstCutColumn; }

    // Writes the whole file and gives it its name. Throws WorkbookError (Write) after removing
    // what was written.
    void close();

    const QString& path() const { return m_path; }
    // The name the file has while it is written.
    const QString& temporaryPath() const { return m_temporary; }

  private:
    void discard();
    [[noreturn]] void fail(const QString& what, int code, int systemError = 0);

    QString m_path;
    QString m_temporary;
    int m_cutCells = 0;
    int m_firstCutRow = 0;
    int m_firstCutColumn = 0;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_format = nullptr;
    int m_row = 0;
    int m_rowElements = 0;
    QByteArray m_buffer;
    QByteArray m_scratchDir; // the library keeps the pointer
};

} // namespace ravk
