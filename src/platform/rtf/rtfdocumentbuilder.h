#pragma once

#include <QImage>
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
    qsizetype length = 0; // characters, a picture counting as one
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

// Where the reader puts what it has read, in the order of the document: paragraphs, tables, the
// pictures that runs name, and at last the paragraph that no paragraph mark ended.
class RtfSink
{
  public:
    virtual ~RtfSink() = default;
    virtual void addParagraph(RtfParagraph&& paragraph) = 0;
    virtual void addTable(RtfTable&& table) = 0;
    virtual void addImage(const QString& name, const QImage& image) = 0;
    virtual void finish(RtfParagraph&& last) = 0;
};

// Writes paragraphs and tables into a document, one after the other. A paragraph mark is
// written only when something follows it, so that the document does not end in an empty line
// that the source never showed.
class RtfDocumentBuilder : public RtfSink
{
  public:
    explicit RtfDocumentBuilder(QTextDocument& document);

    void addParagraph(RtfParagraph&& paragraph) override;
    void addTable(RtfTable&& table) override;
    void addImage(const QString& name, const QImage& image) override;
    // The last paragraph, which no paragraph mark ended.
    void finish(RtfParagraph&& last) override;

  private:
    void writeParagraph(const RtfParagraph& paragraph);
    void writeRuns(QTextCursor& cursor, const RtfParagraph& paragraph);
    void writeCell(QTextCursor cursor, const RtfCell& cell);
    void writeTablePart(const RtfTable& table, size_t first, size_t count, size_t columns,
                        const QTextTableFormat& format);

    QTextDocument& m_document;
    QTextCursor m_cursor;
    bool m_blockPending = false;
};

// What one item of a document costs to lay out: its paragraphs, a cell counting as one too.
qsizetype rtfBlockCount(const RtfTable& table);

// Lengths in the source are in twips (1/1440 inch); the document measures in pixels at 96 dpi.
inline qreal twipsToPixels(int twips)
{
    return twips / 15.0;
}

} // namespace ravk
