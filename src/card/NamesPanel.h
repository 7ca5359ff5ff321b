#pragma once

#include <QListView>

namespace ravk
{

class NamesModel;
class RecordSet;

// The names panel: the listed codes (red) and their names, one line each, read-only; lines can be
// selected and copied. In quick mode it shows only the codes from the current one that fit and
// has no scroll bar; in full mode it shows the whole list and scrolls.
class NamesPanel : public QListView
{
    Q_OBJECT

  public:
    explicit NamesPanel(QWidget* parent = nullptr);

    NamesModel* namesModel() const { return m_model; }
    void setQuickMode(bool quick);
    bool quickMode() const { return m_quick; }
    // The client height and the height of one line, for the quick mode's count.
    int clientHeight() const;
    int lineHeight() const;
    void fill(const RecordSet& rows, int first, int count);
    // Makes the code line of `code` the first visible line (or as near the top as the end allows).
    void scrollToCode(const QString& code);
    int firstVisibleLine() const;
    void setPanelFont(const QFont& font);

  signals:
    void resized();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    NamesModel* m_model;
    bool m_quick = true;
};

} // namespace ravk
