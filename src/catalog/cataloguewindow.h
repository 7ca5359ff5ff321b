#pragma once

#include "catalog/catalogue.h"
#include "catalog/catalogueactions.h"

#include <QDialog>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QStatusBar;
class QStringListModel;
class QTableView;

namespace ravk
{

class CatalogueModel;
class WindowHost;

// The catalogue window: the saved lists or the saved reports of the current classifier. A list is
// loaded into the working list by one of the four set operations, a report is shown in the main
// window; the codes of a list can be viewed, a row's file copied, moved or deleted, and a row
// found by its file name. The window lives as long as the program and is shown modally.
class CatalogueWindow : public QDialog
{
    Q_OBJECT

  public:
    CatalogueWindow(WindowHost& host, QWidget* parent);
    ~CatalogueWindow() override;

    // Shows the catalogue of `kind` for the classifier `keyword` modally; returns when it closes.
    void showCatalogue(const QString& keyword, CatalogueKind kind);
    // Sets the classifier and the kind (with the caption) without showing the window.
    void setCatalogue(const QString& keyword, CatalogueKind kind);

    // --- the state of the window
    QString CatalogueKeyword;
    bool ListMode = true;
    QString KindWord;
    ListOperation LoadMode = ListOperation::Replace;
    bool ResultNotEmpty = true;
    QString ListUnmarked;
    QString ListMarked;

    CatalogueModel* model() const { return m_model; }
    QStringListModel* codeModel() const { return m_codes; }

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus();
    void buildStatusBar();
    CatalogueKind kind() const { return ListMode ? CatalogueKind::List : CatalogueKind::Report; }

    void FormActivate();
    void RefreshRows();
    // Removes the current row; false when the catalogue refused. The rows are listed again in
    // either case.
    bool DeleteRow(const CatalogueRow& row);
    // The current row; nothing when the catalogue has none.
    std::optional<CatalogueRow> currentRow() const;
    // The file of `row` when it exists; empty when the row names none or its file is gone, and
    // then the user is asked whether to drop the row.
    QString existingFileOf(const CatalogueRow& row);
    void selectRow(int row);
    void setLoadMode(ListOperation mode);
    void updateCodeColumns();

    void DBGrid1DblClick();
    void LoadList(const QString& path);
    void OpenReport(const QString& path);
    void MInfoClick();
    void MSViewClick();
    void MSCopyClick();
    void MSMoveClick();
    void copyOrMove(bool move);
    void MSDelClick();
    void MSFindClick();
    void returnFromReport();
    void MHelpClick();
    void MExitClick();

    WindowHost& m_host;
    CatalogueModel* m_model = nullptr;
    QStringListModel* m_codes = nullptr;

    QMenuBar* MainMenu = nullptr;
    QAction* MInfo = nullptr;
    QMenu* MMode = nullptr;
    QActionGroup* m_modeGroup = nullptr;
    QAction* MMr = nullptr;
    QAction* MMi = nullptr;
    QAction* MMc = nullptr;
    QAction* MMe = nullptr;
    QMenu* MService = nullptr;
    QAction* MSView = nullptr;
    QAction* MSCopy = nullptr;
    QAction* MSMove = nullptr;
    QAction* MSDel = nullptr;
    QAction* MSFind = nullptr;
    QAction* MReturn = nullptr;
    QAction* MHelp = nullptr;
    QAction* MExit = nullptr;
    QTableView* DBGrid1 = nullptr;
    QWidget* Panel1 = nullptr;
    QListView* ListBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
};

} // namespace ravk
