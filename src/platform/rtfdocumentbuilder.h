#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTableFormat>
#include <vector>

class QTextDocument;

namespace ravk
{

// What the rich-text reader collects before it hands it to the document: paragraphs of formatted
// runs, and tables as rows of cells. Tables are gathered whole and inserted in one go, because a
// table grown row by row costs time in proportion to its size at every step.
struct RtfRun {
    QString text;
    QTextCharFormat format; // a QTextImageFormat when `image` is set
    bool image = false;
};

struct RtfParagraph {
    QTextBlockFormat format;
    std::vector<RtfRun> runs;
    bool isEmpty() const { return runs.empty(); }
};

struct RtfCell {
    std::vector<RtfParagraph> paragraphs;
};

struct RtfRow {
    std::vector<RtfCell> cells;
    std::vector<int> cellRight; // right edge of each cell, twips from the row's left
    int left = 0;               // twips
    int gap = 0;                // half the space between cells, twips
    Qt::Alignment alignment = Qt::AlignLeft;
    bool borders = false;
};

struct RtfTable {
    std::vector<RtfRow> rows;
};

// Writes paragraphs and tables into a document, one after the other. A paragraph mark is
// written only when something follows it, so that the document does not end in an empty line
// that the source never showed.
class RtfDocumentBuilder
{
  public:
    explicit RtfDocumentBuilder(QTextDocument& document);

    void addParagraph(const RtfParagraph& paragraph);
    void addTable(const RtfTable& table);
    // The last paragraph, which no paragraph mark ended.
    void finish(const RtfParagraph& last);

  private:
    void writeRuns(QTextCursor& cursor, const RtfParagraph& paragraph);
    void writeCell(QTextCursor cursor, const RtfCell& cell);

    QTextCursor m_cursor;
    bool m_blockPending = false;
};

// Lengths in the source are in twips (1/1440 inch); the document measures in pixels at 96 dpi.
inline qreal twipsToPixels(int twips)
{
    return twips / 15.0;
}

} // namespace ravk
