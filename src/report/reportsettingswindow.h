#pragma once

#include "reportsettings.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace ravk
{

class WindowHost;

// "Формирование отчета": the choices of a report on the working list (levels, codes, page
// layout, columns with their headings and widths) and the button that writes it. The state and
// every rule of the window live in ReportSettings; each user action goes to the handler of the
// same name there, and the widgets then show the settings as they stand (sync). The window lives
// as long as the program and is reset every time the main window opens it; while it is open the
// user's set-up stays, whatever else takes the focus in between (its own messages, the help,
// another program).
class ReportSettingsWindow : public QDialog
{
    Q_OBJECT

  public:
    // Opens a written workbook, or its folder, with the desktop's program; false when none
    // could.
    using FileOpener = std::function<bool(const QUrl&)>;
    // Whether the desktop has a program that will open a workbook.
    using ProgramCheck = std::function<bool()>;

    ReportSettingsWindow(WindowHost& host, QWidget* parent);

    const ReportSettings& settings() const { return m_settings; }
    // The number of rows of the latest report of this run whose rows were found; 0 before.
    int ReportRowCount() const { return m_reportRowCount; }
    // Tests replace the desktop's opener and its answer about workbooks.
    void setFileOpener(FileOpener opener) { m_open = std::move(opener); }
    void setProgramCheck(ProgramCheck check) { m_hasProgram = std::move(check); }

    // The reset: the current classifier's levels, all checked; the first choices; the columns
    // emptied. Runs whenever the window is shown by the program.
    void FormActivate();
    // "Сформировать отчет": writes the workbook into the user's folder (UserFolder::current());
    // when it was written the window closes, the status bar says where the file is, and the
    // desktop's program opens it; when the desktop has none, a message names the file and offers
    // to open its folder, and when the folder cannot be opened either, says so with its path.
    void FormButtonClick();
    void BHelpClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void build();
    // The levels and codes of the report and its page layout.
    QLayout* buildChoices();
    // Paper format, orientation, margin, table borders, page numbers and heading on each page.
    QLayout* buildPageLayout();
    // The parameters, the report's columns with their headings and widths, and the moves
    // between them.
    QLayout* buildColumns();
    // "Сформировать отчет" and the help.
    QLayout* buildButtons();
    // Bind the widgets of the choices and of the columns to the handlers of the settings.
    void connectChoices();
    void connectColumns();
    // Shows the settings in the widgets, without their signals.
    void sync();
    // Puts the keyboard focus where the settings ask for it.
    void applyFocus();
    // Runs a user action on the settings, then shows the result.
    void act(const std::function<void()>& action, bool moveFocus = false);
    // Opens the written workbook, or tells where it is when nothing will open it.
    void openWorkbook(const QString& path);

    WindowHost& m_host;
    ReportSettings m_settings;
    int m_reportRowCount = 0;
    FileOpener m_open;
    ProgramCheck m_hasProgram;

    QListWidget* m_levels = nullptr;
    QGroupBox* m_codesBox = nullptr;
    QButtonGroup* m_codes = nullptr;
    QGroupBox* m_typeBox = nullptr;
    QButtonGroup* m_format = nullptr;
    QButtonGroup* m_orientation = nullptr;
    QSpinBox* m_margin = nullptr;
    QCheckBox* m_tableBorder = nullptr;
    QCheckBox* m_pageNumbers = nullptr;
    QCheckBox* m_pageTitle = nullptr;
    QListWidget* m_parameters = nullptr;
    QListWidget* m_reportParameters = nullptr;
    QListWidget* m_columnsName = nullptr;
    QListWidget* m_columnsWidth = nullptr;
    QLineEdit* m_headingEdit = nullptr;
    QAction* m_applyHeading = nullptr;
    QSpinBox* m_widthSpin = nullptr;
    QPushButton* m_right = nullptr;
    QPushButton* m_left = nullptr;
    QPushButton* m_rightAll = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QPushButton* m_form = nullptr;
    QPushButton* m_help = nullptr;
};

} // namespace ravk
