#pragma once

#include "search/searchlineengine.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace ravk
{

class SearchResultsModel;
class WindowHost;

// The search line above the list: as the user types, the best matches from the whole classifier
// show under it (code, name with the matched words in bold, title of the level), with how many
// were found. Enter or a click goes to the chosen code (codeChosen, which the main window finds
// as "Найти код" finds a code); Alt+Enter or "В список" makes every match the working list, with
// undo; Esc goes back to the list (leaveRequested). The searching runs in SearchLineEngine, away
// from the interface thread.
class SearchLine : public QWidget
{
    Q_OBJECT

  public:
    SearchLine(WindowHost& host, QWidget* parent = nullptr);
    ~SearchLine() override;

    // The classifier to search (the main window's, once it is connected).
    void setClassifier(int classifier, const QString& table, SearchLineEngine::Opener open);
    // Ctrl+F and "/": the cursor into the line, its text selected; the index starts building.
    void focusLine();

    SearchLineEngine& engine() { return m_engine; }
    QLineEdit* edit() const { return m_edit; }
    QTableView* resultsView() const { return m_view; }
    bool popupShown() const;
    QString countText() const;

  signals:
    void codeChosen(const QString& code);
    void leaveRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildPopup();
    void runSearch();
    void answerChanged();
    void showCount();
    void placePopup();
    void hidePopup();
    void moveCurrent(int step);
    // Enter: the current row, or the first; when no row has come yet, the first that comes.
    void chooseCurrent();
    void chooseRow(int row);
    // Alt+Enter: every match, once the search is complete.
    void makeList();
    void leave();

    WindowHost& m_host;
    SearchLineEngine m_engine;
    QLineEdit* m_edit = nullptr;
    QCheckBox* m_descriptions = nullptr;
    QToolButton* m_toList = nullptr;
    QFrame* m_popup = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_count = nullptr;
    SearchResultsModel* m_model = nullptr;
    // What Enter or Alt+Enter asked for before the answer was there.
    enum class Pending { None, Choose, List };
    Pending m_pending = Pending::None;
};

} // namespace ravk
