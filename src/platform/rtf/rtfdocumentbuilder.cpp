#include "platform/rtf/rtfdocumentbuilder.h"

#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>

namespace ravk
{

namespace
{

// A long table is shown as tables of a few rows each (see addTable): at most this many rows, and
// no more cells or paragraphs than these once a part has its first row.
constexpr size_t kRowsPerTable = 100;
constexpr qsizetype kCellsPerTable = 1000;
constexpr qsizetype kParagraphsPerTable = 1000;

qsizetype paragraphsOf(const RtfRow& row)
{
    qsizetype n = 0;
    for (const RtfCell& cell : row.cells)
        n += std::max<qsizetype>(1, static_cast<qsizetype>(cell.paragraphs.size()));
    return n;
}

} // namespace

qsizetype rtfBlockCount(const RtfTable& table)
{
    qsizetype n = 0;
    for (const RtfRow& row : table.rows)
        n += paragraphsOf(row);
    return n;
}

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument& document)
    : m_document(document), m_cursor(&document)
{
    m_cursor.movePosition(QTextCursor::End);
}

void RtfDocumentBuilder::addImage(const QString& name, const QImage& image)
{
    m_document.addResource(QTextDocument::ImageResource, QUrl(name), image);
}

void RtfDocumentBuilder::writeRuns(QTextCursor& cursor, const RtfParagraph& paragraph)
{
    for (const RtfRun& run : paragraph.runs) {
        if (run.image)
            cursor.insertImage(run.format.toImageFormat());
        else
            cursor.insertText(run.text, run.format);
    }
}

void RtfDocumentBuilder::addParagraph(RtfParagraph&& paragraph)
{
    writeParagraph(paragraph);
}

void RtfDocumentBuilder::writeParagraph(const RtfParagraph& paragraph)
{
    const QTextCharFormat mark =
        paragraph.runs.empty() ? QTextCharFormat() : paragraph.runs.front().format;
    if (m_blockPending)
        m_cursor.insertBlock(paragraph.format, mark);
    else
        m_cursor.setBlockFormat(paragraph.format);
    writeRuns(m_cursor, paragraph);
    m_blockPending = true;
}

void RtfDocumentBuilder::finish(RtfParagraph&& last)
{
    if (!last.isEmpty())
        writeParagraph(last);
}

void RtfDocumentBuilder::writeCell(QTextCursor cursor, const RtfCell& cell)
{
    bool first = true;
    for (const RtfParagraph& paragraph : cell.paragraphs) {
        if (!first) {
            cursor.insertBlock(paragraph.format, paragraph.runs.empty()
                                                     ? QTextCharFormat()
                                                     : paragraph.runs.front().format);
        } else if (paragraph.format.propertyCount() > 0) {
            // A new cell's block has the default format already.
            cursor.setBlockFormat(paragraph.format);
        }
        first = false;
        writeRuns(cursor, paragraph);
    }
}

void RtfDocumentBuilder::addTable(RtfTable&& table)
{
    const RtfRow* widest = nullptr;
    for (const RtfRow& row : table.rows) {
        if (!widest || row.cells.size() > widest->cells.size())
            widest = &row;
    }
    if (!widest || widest->cells.empty())
        return;
    const size_t columns = widest->cells.size();

    QTextTableFormat format;
    // Borders of half a pixel around the table and around every cell, with no space between the
    // cells, draw a grid of one-pixel lines; collapsed borders would look the same but cost the
    // layout twice the time.
    format.setCellSpacing(0);
    format.setCellPadding(std::max<qreal>(1, twipsToPixels(widest->gap)));
    format.setBorder(widest->borders ? 0.5 : 0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setAlignment(widest->alignment);
    if (widest->left > 0)
        format.setLeftMargin(twipsToPixels(widest->left));
    // Column widths come from the cell edges of the row that has the most cells, when it gives
    // one edge per cell, each to the right of the one before.
    if (widest->cellRight.size() == widest->cells.size()) {
        QList<QTextLength> widths;
        int left = widest->left;
        for (const int right : widest->cellRight) {
            if (right <= left) {
                widths.clear();
                break;
            }
            widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(right - left)));
            left = right;
        }
        if (!widths.isEmpty())
            format.setColumnWidthConstraints(widths);
    }

    // The layout finds the column of every cell by walking the table's cells, which costs the
    // square of the table's size, and it lays a table out whole: a long table is shown as tables
    // of a few rows each, one below the other, joined by blocks of no height.
    size_t first = 0;
    while (first < table.rows.size()) {
        size_t count = 0;
        qsizetype cells = 0;
        qsizetype paragraphs = 0;
        while (first + count < table.rows.size() && count < kRowsPerTable &&
               (count == 0 || (cells < kCellsPerTable && paragraphs < kParagraphsPerTable))) {
            const RtfRow& row = table.rows[first + count];
            cells += static_cast<qsizetype>(row.cells.size());
            paragraphs += paragraphsOf(row);
            ++count;
        }
        writeTablePart(table, first, count, columns, format);
        first += count;
    }
    m_blockPending = false;
}

void RtfDocumentBuilder::writeTablePart(const RtfTable& table, size_t first, size_t count,
                                        size_t columns, const QTextTableFormat& format)
{
    if (first > 0) {
        QTextBlockFormat joint;
        joint.setLineHeight(0, QTextBlockFormat::FixedHeight);
        QTextCharFormat jointChars;
        jointChars.setFontPointSize(1);
        m_cursor.setBlockFormat(joint);
        m_cursor.setBlockCharFormat(jointChars);
    }
    QTextTable* inserted =
        m_cursor.insertTable(static_cast<int>(count), static_cast<int>(columns), format);
    for (size_t r = 0; r < count; ++r) {
        const RtfRow& row = table.rows[first + r];
        for (size_t c = 0; c < row.cells.size(); ++c)
            writeCell(
                inserted->cellAt(static_cast<int>(r), static_cast<int>(c)).firstCursorPosition(),
                row.cells[c]);
    }
    // Go on in the empty block that follows every table.
    m_cursor = inserted->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
}

} // namespace ravk
