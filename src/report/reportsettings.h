#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ravk
{

// Which codes of the working list become report rows ("Коды, выводимые в отчет").
enum class ReportCodes { All = 0, Marked = 1, Unmarked = 2 };
enum class PaperFormat { A3, A4 };
enum class PageOrientation { Portrait, Landscape };

// The captions of the code choice, in radio-group order (three leading blanks each).
QStringList reportCodesCaptions();
// "А3", "А4" (Cyrillic А) and " Portrait", " Landscape".
QStringList paperFormatCaptions();
QStringList orientationCaptions();

// How the printed pages of the workbook are laid out.
struct ReportPageSetup {
    PaperFormat format = PaperFormat::A4;
    PageOrientation orientation = PageOrientation::Portrait;
    int marginMm = 10; // all four margins
    bool tableBorder = true;
    bool pageNumbers = true;
    bool pageTitle = false; // the heading row on every page
};

inline constexpr int kMinMarginMm = 0;
inline constexpr int kMaxMarginMm = 100;
inline constexpr int kMinColumnWidth = 4;
inline constexpr int kMaxColumnWidth = 200;
inline constexpr int kInitialWidthSpin = 5;

// --- the per-classifier tables of the report

// The items of the levels list of a classifier: first the level items (item k stands for level
// k + 1), then the parameter items, whose text is the name of the parameter they make available.
// Classifiers without a report table have an empty list.
const QStringList& reportLevelItems(int classifier);
const QStringList& reportParameterItems(int classifier);
QStringList reportLevelsList(int classifier);

QString codeParameter(); // "Код"
QString nameParameter(); // "Наименование группировки"
// The table column a parameter reads on a classifier: K_O_D and INTERPRET for the two common
// parameters, the classifier's own column for its parameter items; empty for any other name.
QString reportParameterColumn(int classifier, const QString& parameter);

// "Код", "Наименование группировки", then each checked parameter item in list order. `checks`
// holds one flag per item of the levels list (level items first); missing flags count as
// unchecked.
QStringList availableParameterNames(int classifier, const std::vector<bool>& checks);
// "20" for "Код", "50" for every other parameter.
QString defaultColumnWidth(const QString& parameter);
// A column heading as one line: every TAB and every line break (CR LF, a lone CR, a lone LF)
// becomes one blank, so that a heading pasted with them stays in its own cell.
QString oneLineHeading(const QString& heading);
// Whether toggling the levels item with this text empties the report columns and rebuilds the
// available parameters.
bool clearsReportColumns(const QString& itemText);

// What a report generation reads from the settings.
struct ReportChoices {
    int classifier = 0;
    std::vector<bool> checks; // one per item of the levels list
    ReportCodes codes = ReportCodes::All;
    QStringList parameters; // report parameters, in column order
    QStringList headings;   // column headings, same order
    QStringList widths;     // column widths in characters as decimal text, same order
    ReportPageSetup page;
};

// The state of the report settings window, without widgets: the levels list, the code choice,
// the page layout, the available parameters, the three parallel column lists with their
// selections, the heading and width editors, the focus and the enabled state of the buttons.
// The window mirrors this state and forwards every user action to the method of the same name.
// A selection is a row index, -1 for none.
class ReportSettings
{
  public:
    enum class Focus { Parameters, ReportParameters };

    ReportSettings();

    // Activation: the levels of `classifier`, all checked; "   Все", " Portrait", "А4"; the
    // available parameters with the first selected; the report side empty. With
    // `reportAllCodes` the level and code choices are disabled. Margin and the three check
    // boxes keep their values.
    void reset(int classifier, bool reportAllCodes);

    int classifier() const { return m_classifier; }

    // --- levels list
    const QStringList& levelsItems() const { return m_levels; }
    const std::vector<bool>& levelsChecks() const { return m_checks; }
    bool levelsEnabled() const { return m_choicesEnabled; }
    // A check toggled by the user; ignored while the list is disabled or for a bad item.
    void LevelsClickCheck(int item, bool checked);

    // --- code choice and page layout
    ReportCodes codes() const { return m_codes; }
    bool codesEnabled() const { return m_choicesEnabled; }
    void setCodes(ReportCodes codes);
    const ReportPageSetup& page() const { return m_page; }
    void setPaperFormat(PaperFormat format) { m_page.format = format; }
    void setOrientation(PageOrientation orientation) { m_page.orientation = orientation; }
    void setMarginMm(int mm); // kept within 0..100
    void setTableBorder(bool on) { m_page.tableBorder = on; }
    void setPageNumbers(bool on) { m_page.pageNumbers = on; }
    void setPageTitle(bool on) { m_page.pageTitle = on; }

    // --- the lists
    const QStringList& Parameters() const { return m_parameters; }
    const QStringList& ReportParameters() const { return m_reportParameters; }
    const QStringList& ColumnsName() const { return m_columnsName; }
    const QStringList& ColumnsWidth() const { return m_columnsWidth; }
    int parametersRow() const { return m_parametersRow; }
    int reportParametersRow() const { return m_reportRow; }
    int columnsNameRow() const { return m_nameRow; }
    int columnsWidthRow() const { return m_widthRow; }
    Focus focus() const { return m_focus; }

    // A selection made by the user in the available list (-1 clears it).
    void selectParameter(int row);

    // --- editors under the column lists
    const QString& headingEdit() const { return m_headingEdit; }
    void setHeadingEdit(const QString& text) { m_headingEdit = text; }
    int widthSpin() const { return m_widthSpin; }
    void setWidthSpin(int width); // kept within 4..200

    // --- buttons
    bool rightEnabled() const { return m_rightEnabled; }
    bool rightAllEnabled() const { return m_rightEnabled; }
    bool leftEnabled() const { return m_columnsEnabled; }
    bool upEnabled() const { return m_upDownEnabled; }
    bool downEnabled() const { return m_upDownEnabled; }
    bool formEnabled() const { return m_columnsEnabled; }

    // --- user actions
    void BRightClick();    // ">"
    void BRightAllClick(); // ">>"
    void BLeftClick();     // "<"
    void BUpClick();
    void BDownClick();
    void ReportParametersClick(int row);
    void ColumnsNameClick(int row);
    void ColumnsWidthClick(int row);
    void ColumnsNameDblClick(int row);
    void ColumnsWidthDblClick(int row);
    // The apply button of the heading editor: the selected column gets the editor's heading,
    // made one line, and the spin's width.
    void frComboEdit1ButtonClick();

    ReportChoices choices() const;

  private:
    void clearColumns();
    void fillParameters();
    void appendColumn(const QString& parameter);
    void loadEditors(int row);
    void selectColumn(int row, bool fromParameters);
    bool validColumn(int row) const { return row >= 0 && row < m_reportParameters.size(); }

    int m_classifier = 0;
    QStringList m_levels;
    std::vector<bool> m_checks;
    bool m_choicesEnabled = true;
    ReportCodes m_codes = ReportCodes::All;
    ReportPageSetup m_page;

    QStringList m_parameters;
    QStringList m_reportParameters;
    QStringList m_columnsName;
    QStringList m_columnsWidth;
    int m_parametersRow = -1;
    int m_reportRow = -1;
    int m_nameRow = -1;
    int m_widthRow = -1;
    Focus m_focus = Focus::Parameters;

    QString m_headingEdit;
    int m_widthSpin = kInitialWidthSpin;

    bool m_rightEnabled = true;    // ">" and ">>"
    bool m_columnsEnabled = false; // "<" and "Сформировать отчет"
    bool m_upDownEnabled = false;  // up and down
};

} // namespace ravk
