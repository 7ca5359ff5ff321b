#pragma once

#include <QListView>
#include <functional>
#include <vector>

namespace ravk
{

class NamesModel;
class RecordSet;

// The names panel: the listed codes (red) and their names, one line each, read-only; lines can be
// selected and copied. In quick mode it shows only the codes from the current one that fit and
// has no vertical scroll bar; in full mode it shows the whole list and scrolls. A line wider than
// the panel brings a horizontal scroll bar.
class NamesPanel : public QListView
{
    Q_OBJECT

  public:
    explicit NamesPanel(QWidget* parent = nullptr);

    NamesModel* namesModel() const { return m_model; }
    void setQuickMode(bool quick);
    bool quickMode() const { return m_quick; }
    // The panel's inside, scroll bars included: what the quick mode's count depends on.
    QSize fillArea() const { return contentsRect().size(); }
    int lineHeight() const;
    // The quick mode's fill: the codes of `rows` from row `first` on that fit the panel's height
    // (quickNamesCount). When one of their lines is wider than the panel, a horizontal scroll
    // bar shows and the codes are counted in the height above it; so the count and the bar do not
    // change each other back and forth. Returns the number of codes shown.
    int fillQuick(const RecordSet& rows, int first);
    // Shows `count` rows from row `first` on, with a horizontal scroll bar as the lines need it;
    // `progress` as NamesModel::fill() tells it.
    void fill(const RecordSet& rows, int first, int count,
              const std::function<void(int percent)>& progress = {});
    // Makes the code line of `code` the first visible line (or as near the top as the end
    // allows), with the caret on it; the line stays unselected, so that it shows in red.
    void scrollToCode(const QString& code);
    void setPanelFont(const QFont& font);
    // The width of the widest line measured, its cell's margins included: every line's cell is
    // this wide.
    int contentWidth() const { return m_contentWidth; }

  signals:
    void resized();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Measures the lines coming into view: a long list is never measured as a whole.
    void paintEvent(QPaintEvent* event) override;

  private:
    // The width `line` needs, its cell's margins included; measured once per fill.
    int lineWidth(int line);
    // Widens the lines' cells to the widest of lines [first, last] measured so far.
    void fitLines(int first, int last);
    void forgetWidths();
    // How many lines the view shows at most, a part-shown one included.
    int visibleLines() const;

    NamesModel* m_model;
    bool m_quick = true;
    std::vector<int> m_widths; // per line, -1 until measured
    int m_contentWidth = 0;
};

} // namespace ravk
