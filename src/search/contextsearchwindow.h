#pragma once

#include "search/contextsearch.h"
#include "worklist/setoperation.h"

#include <QDialog>
#include <QString>
#include <array>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMenuBar;
class QPushButton;

namespace ravk
{

class FoundCodesModel;
class RecordSet;
class WindowHost;

// The context search window: finds the codes of the current classifier whose name or another
// chosen text column contains a text, lists them, and combines them with the working list
// (replace, union, intersection, exclusion) or saves them as a list. Created once at start and
// shown modally by "Контекстный поиск" (the whole table) and "Поиск в найденном" (the unmarked
// codes of the working list); the search text and the method survive from one showing to the
// next, everything else starts afresh.
class ContextSearchWindow : public QDialog
{
    Q_OBJECT

  public:
    ContextSearchWindow(WindowHost& host, QWidget* parent);
    ~ContextSearchWindow() override;

    // Set by the opener: search among the captured unmarked codes instead of the whole table.
    void setSearchInFound(bool inFound) { SearchInFound = inFound; }
    bool SearchInFound = false;
    // The result list as a code set text, built just before an operation or a save.
    QString FoundSet;
    // The result of the last operation; true after a save.
    bool ResultNotEmpty = false;

    // The handlers of the buttons and menu items.
    void BSearchClick();
    void MFReplClick() { ApplyFound(ListOperation::Replace); }
    void MFAddClick() { ApplyFound(ListOperation::Union); }
    void MFCrossClick() { ApplyFound(ListOperation::Intersect); }
    void MFExclClick() { ApplyFound(ListOperation::Exclude); }
    void MFSaveClick();

    // Shows the rows of a search in the result list and the count; the menu "Выполнить" follows
    // whether there are codes.
    void showFound(const RecordSet& rows);
    const FoundCodesModel& foundCodes() const { return *m_found; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus(QMenuBar* bar);
    void FormActivate();
    void ContextStringKeyUp();
    void searchFieldClick(int item);
    void showFieldChecks();
    // The found codes combined with the working list on the road of a list change.
    void ApplyFound(ListOperation operation);
    void FinishOperation();
    void setExecEnabled(bool on);
    void clearFound();
    // Column width and row height of the result list: five columns across the list, wider when
    // the longest code needs it.
    void layoutColumns();

    WindowHost& m_host;
    FieldChecks m_checks = initialFieldChecks();
    FoundCodesModel* m_found;

    QLineEdit* ContextString;
    QPushButton* BSearch;
    QGroupBox* GroupBox1;
    QListView* DList;
    QLabel* Label1;
    QLabel* Label2;

    QMenu* MFRegion = nullptr;
    QMenu* MFMethod = nullptr;
    QMenu* MFExec = nullptr;
    std::array<QAction*, kSearchFieldCount> m_fieldItems{};
    QAction* MFOb = nullptr;
    QAction* MFPer = nullptr;
    QAction* MFExit = nullptr;
    int m_codeWidth = 0; // pixels the longest code needs
};

} // namespace ravk
