#pragma once

#include "cardgrid.h"

#include <QString>
#include <memory>
#include <vector>

class QTextDocument;

namespace ravk
{

class CodeReferenceFinder;
struct CardLayout;

// The description grid (StringGrid2): a title and a text per row. The codes a text names are
// drawn as links (the link colour, underlined); a click on one reports the code instead of
// opening the row's viewer.
class DescriptionGrid : public CardGrid
{
    Q_OBJECT

  public:
    explicit DescriptionGrid(QWidget* parent = nullptr);
    ~DescriptionGrid() override;
    void applyLayout(const CardLayout& layout);
    void setTitles(const QStringList& titles);

    // The text of row `row`, with the codes `finder` finds in it as links (null: plain text).
    void setDescription(int row, const QString& text, const CodeReferenceFinder* finder);
    // Row `row` shows `text` as one link (for the row of another classifier): a click on it
    // reports the row.
    void setRowLink(int row, const QString& text);
    // Whether row `row` is shown as one link.
    bool isRowLink(int row) const;
    // The code of the link under `pos` (viewport coordinates); empty where there is none.
    QString codeLinkAt(const QPoint& pos) const;
    // The codes shown as links in row `row`, in text order.
    QStringList linkedCodes(int row) const;

  signals:
    void codeLinkClicked(const QString& code);
    void rowLinkClicked(int row);

  protected:
    bool drawDataCell(QPainter* painter, const QRect& rect, int row) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // A row whose text names codes: its line as rich text, laid out once and drawn on every
    // paint. Rows without links have none and are drawn as plain text.
    struct LinkedRow {
        QString text;
        const CodeReferenceFinder* finder = nullptr;
        QStringList codes;
        std::unique_ptr<QTextDocument> document;
        bool wholeLink = false;
    };
    const QTextDocument* documentOf(int row) const;
    LinkedRow& linkedRow(int row);
    // The target of the link under `pos`; empty where there is none.
    QString hrefAt(const QPoint& pos) const;

    std::vector<LinkedRow> m_rows;
    QString m_pressedLink;
};

} // namespace ravk
