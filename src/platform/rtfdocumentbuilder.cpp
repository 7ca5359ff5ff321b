#include "rtfdocumentbuilder.h"

#include <QTextDocument>
#include <QTextTable>
#include <algorithm>

namespace ravk
{

namespace
{

constexpr int kRowsPerTable = 100;

} // namespace

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument& document) : m_cursor(&document)
{
    m_cursor.movePosition(QTextCursor::End);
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

void RtfDocumentBuilder::addParagraph(const RtfParagraph& paragraph)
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

void RtfDocumentBuilder::finish(const RtfParagraph& last)
{
    if (!last.isEmpty())
        addParagraph(last);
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

void RtfDocumentBuilder::addTable(const RtfTable& table)
{
    const RtfRow* widest = nullptr;
    for (const RtfRow& row : table.rows) {
        if (!widest || row.cells.size() > widest->cells.size())
            widest = &row;
    }
    if (!widest || widest->cells.empty())
        return;
    const int rows = static_cast<int>(table.rows.size());
    const int columns = static_cast<int>(widest->cells.size());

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
    // square of the table's size: a long table is shown as tables of a few rows each, one below
    // the other, joined by blocks of no height.
    QTextBlockFormat joint;
    joint.setLineHeight(0, QTextBlockFormat::FixedHeight);
    QTextCharFormat jointChars;
    jointChars.setFontPointSize(1);
    for (int first = 0; first < rows; first += kRowsPerTable) {
        const int count = std::min(kRowsPerTable, rows - first);
        if (first > 0) {
            m_cursor.setBlockFormat(joint);
            m_cursor.setBlockCharFormat(jointChars);
        }
        QTextTable* inserted = m_cursor.insertTable(count, columns, format);
        for (int r = 0; r < count; ++r) {
            const RtfRow& row = table.rows[static_cast<size_t>(first + r)];
            for (int c = 0; c < static_cast<int>(row.cells.size()); ++c)
                writeCell(inserted->cellAt(r, c).firstCursorPosition(),
                          row.cells[static_cast<size_t>(c)]);
        }
        // Go on in the empty block that follows every table.
        m_cursor = inserted->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
    }
    m_blockPending = false;
}

} // namespace ravk
