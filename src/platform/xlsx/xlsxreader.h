#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace ravk
{

class ZipArchive;

// The bounds a workbook is read within, so that a damaged or hostile file stops with a message
// instead of taking the machine's memory.
struct XlsxLimits {
    // The bytes unpacked from the workbook's parts, all that one reader reads together (a sheet
    // read twice counts twice).
    qint64 unpackedBytes = qint64{512} << 20;
    // The text of one cell, in UTF-8 bytes.
    qint64 cellBytes = 1 << 20;
    // The cells of one sheet handed out, the empty ones that fill the gaps included (a cell far
    // to the right makes a row that long); and the workbook's shared strings, which no sheet
    // within the bound could use more of.
    qint64 sheetCells = qint64{1} << 22;
};

// A sheet as read: its rows of cell texts, each with its number on the sheet (from 1), so that a
// caller can point the user to it; rows without any text are left out, so the numbers may skip.
struct XlsxTable {
    QString sheet;
    std::vector<QStringList> rows;
    std::vector<int> rowNumbers;
};

// Reads the sheets of an .xlsx workbook as text, cell by cell as the file holds them.
//
// Each row is a list of the cell texts from column A up to its last cell with text, the cells
// that are not in the file given as empty texts. A text is what the file holds: a shared string,
// an inline string (of rich text its runs put together, without the phonetic guides), the result
// of a formula as last computed, a number as it is written there ("101210000" for a number, and
// "0101210000" only when the cell holds text), a truth value as "1" or "0", an error as "#N/A";
// nothing is formatted. The format's escapes "_xHHHH_" are decoded.
//
// The sheets are read streaming: a sheet of tens of thousands of rows is never held as XML.
// Failures throw XlsxError (platform/xlsx/xlsxerror.h) with a message that names the file.
class XlsxReader
{
  public:
    // Opens the workbook in the file at `path` and reads its list of sheets.
    explicit XlsxReader(const QString& path, const XlsxLimits& limits = {});
    // A workbook held in memory; `name` stands for the file in messages.
    XlsxReader(const QByteArray& bytes, const QString& name, const XlsxLimits& limits = {});
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // The file as messages name it.
    const QString& fileName() const;
    // The names of the sheets in the workbook's order.
    const QStringList& sheetNames() const { return m_names; }
    // The position of the sheet of that name (the workbook's names, compared ignoring case as
    // the spreadsheet programs do); throws XlsxError when there is none.
    int sheetIndex(const QString& name) const;

    // Called with each row that has text: its number on the sheet and its cells; the cells may
    // be moved away. Returns false to stop reading.
    using RowHandler = std::function<bool(int rowNumber, QStringList& cells)>;
    // Reads the sheet at `index` row by row.
    void readRows(int index, const RowHandler& handler);
    // Reads a whole sheet: the first, or the one at `index`, or the one named.
    XlsxTable readTable(int index = 0);
    XlsxTable readTable(const QString& sheetName);

  private:
    struct SharedStrings;

    void readWorkbook();
    void loadSharedStrings();
    void checkIndex(int index) const;

    std::unique_ptr<ZipArchive> m_zip;
    XlsxLimits m_limits;
    QStringList m_names;
    QStringList m_parts;         // each sheet's part; empty when the workbook does not give it
    QString m_sharedStringsPart; // empty when there are none
    std::unique_ptr<SharedStrings> m_shared;
};

} // namespace ravk
