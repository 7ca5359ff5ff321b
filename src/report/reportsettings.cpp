/*
 * Holds, per classifier, the captions of the level items and the parameter items, each parameter
 * paired with its table column. These feed the settings' check list, whose slots are the level
 * items followed by the parameter items. ReportSettings keeps the state of the report settings
 * dialog: the checks, the code choice and page setup, the list of parameters still available, and
 * the report columns. The columns are three parallel lists (parameter, heading, width), and every
 * move or removal changes all three together so that one index names one column in each. choices()
 * copies the result out for the report generation.
 */
#include "reportsettings.h"

#include "classifier/classifiers.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ravk
{

namespace
{

struct ParameterItem {
    QString name;
    QString column;
};

struct ReportTable {
    QStringList levels;
    std::vector<ParameterItem> parameters;
};

const ReportTable& reportTable(int classifier)
{
    // Built once on first call and indexed by the classifier constants. A classifier without an
    // entry here keeps empty lists.
    static const std::array<ReportTable, kClassifierCount> tables = [] {
        std::array<ReportTable, kClassifierCount> t;
        t[OKDP] = {{u("Раздел"), u("Подраздел"), u("Группа"), u("Класс"), u("Подкласс"), u("Вид")},
                   {}};
        t[OKP] = {{u("Класс"), u("Подкласс"), u("Группа"), u("Подгруппа/вид")},
                  {{u("Примечание"), u("NB1")},
                   {u("ПП РФ N 908"), u("NB2")},
                   {u("ПП РФ N 19"), u("NB3")},
                   {u("ПП РФ N 766"), u("NB4")}}};
        t[OKVED] = {{u("Раздел"), u("Класс"), u("Подкласс"), u("Группа"), u("Подгруппа"), u("Вид")},
                    {{u("Описание группировки"), u("GROUP_NAME")}, {u("Исключения"), u("ISKL")}}};
        t[OKOF] = {{u("Раздел"), u("Подраздел"), u("Класс"), u("Подкласс"), u("Вид")},
                   {{u("Группа амортизации"), u("AMRT")}, {u("Примечание"), u("PRIM")}}};
        t[EKPS] = {{u("Группа"), u("Класс")},
                   {{u("Описание группировки"), u("INCLUDE")},
                    {u("Исключения"), u("EXCLUDE")},
                    {u("Федеральные органы"), u("NB")}}};
        t[OKPD] = {{u("Раздел"), u("Подраздел"), u("Класс"), u("Подкласс"), u("Группа"),
                    u("Подгруппа"), u("Вид"), u("Категория"), u("Подкатегория")},
                   {{u("Группировка включает"), u("Include")},
                    {u("Группировка не включает"), u("Exclude")}}};
        return t;
    }();
    // Out-of-range classifiers get this empty table, so callers see no levels and no parameters.
    static const ReportTable none;
    if (classifier < 0 || classifier >= kClassifierCount)
        return none;
    return tables[static_cast<size_t>(classifier)];
}

// The position of a row after one of the three column lists lost or gained entries.
int clampRow(int row, qsizetype count)
{
    // A row index that no longer fits the list becomes -1, meaning no selection. For example, row
    // 3 with a count of 3 gives -1.
    return row >= 0 && row < count ? row : -1;
}

} // namespace

QStringList reportCodesCaptions()
{
    return {u("   Все"), u("   Отмеченные"), u("   Неотмеченные")};
}

QStringList paperFormatCaptions()
{
    return {u("А3"), u("А4")};
}

QStringList orientationCaptions()
{
    return {u(" Portrait"), u(" Landscape")};
}

const QStringList& reportLevelItems(int classifier)
{
    return reportTable(classifier).levels;
}

const QStringList& reportParameterItems(int classifier)
{
    // Parameter names in table order, built once from reportTable.
    static const std::array<QStringList, kClassifierCount> names = [] {
        std::array<QStringList, kClassifierCount> t;
        for (int i = 0; i < kClassifierCount; ++i) {
            for (const ParameterItem& p : reportTable(i).parameters)
                t[static_cast<size_t>(i)] << p.name;
        }
        return t;
    }();
    static const QStringList none;
    if (classifier < 0 || classifier >= kClassifierCount)
        return none;
    return names[static_cast<size_t>(classifier)];
}

QStringList reportLevelsList(int classifier)
{
    // Levels first, then parameters; this order fixes the check slots. OKP gives 4 levels and 4
    // parameters, with "Примечание" at slot 4.
    return reportLevelItems(classifier) + reportParameterItems(classifier);
}

QString codeParameter()
{
    return u("Код");
}

QString nameParameter()
{
    return u("Наименование группировки");
}

QString reportParameterColumn(int classifier, const QString& parameter)
{
    if (parameter == codeParameter())
        return QStringLiteral("K_O_D");
    if (parameter == nameParameter())
        return QStringLiteral("INTERPRET");
    for (const ParameterItem& p : reportTable(classifier).parameters) {
        if (p.name == parameter)
            return p.column;
    }
    return QString();
}

QStringList availableParameterNames(int classifier, const std::vector<bool>& checks)
{
    QStringList names{codeParameter(), nameParameter()};
    // Parameter slots start after the level slots.
    const size_t first = static_cast<size_t>(reportLevelItems(classifier).size());
    const QStringList& items = reportParameterItems(classifier);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const size_t at = first + static_cast<size_t>(i);
        if (at < checks.size() && checks[at])
            names << items[i];
    }
    return names;
}

QString defaultColumnWidth(const QString& parameter)
{
    // Widths are kept as text, as in the column width list.
    return parameter == codeParameter() ? QStringLiteral("20") : QStringLiteral("50");
}

QString oneLineHeading(const QString& heading)
{
    QString out = heading;
    // CR LF pairs are replaced first so a pair yields one blank, not two: "A\r\nB" becomes "A B".
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : out) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out;
}

bool clearsReportColumns(const QString& itemText)
{
    static const QStringList names{u("Описание группировки"),
                                   u("Группировка не включает"),
                                   u("Группировка включает"),
                                   u("Исключения"),
                                   u("Примечание"),
                                   u("ПП РФ N 908"),
                                   u("ПП РФ N 19"),
                                   u("ПП РФ N 766"),
                                   u("Категория"),
                                   u("Федеральные органы"),
                                   u("Группа амортизации")};
    // Toggling an item with one of these texts rebuilds the parameter and column lists; toggling
    // any other item only changes its check.
    return names.contains(itemText);
}

// ---------------------------------------------------------------- the settings

ReportSettings::ReportSettings()
{
    reset(0, false);
}

void ReportSettings::reset(int classifier, bool reportAllCodes)
{
    m_classifier = classifier;
    m_levels = reportLevelsList(classifier);
    // Every level and parameter starts checked.
    m_checks.assign(static_cast<size_t>(m_levels.size()), true);
    m_codes = ReportCodes::All;
    m_page.orientation = PageOrientation::Portrait;
    m_page.format = PaperFormat::A4;
    m_focus = Focus::Parameters;
    clearColumns();
    fillParameters();
    // With reportAllCodes set, LevelsClickCheck and setCodes do nothing until the next reset.
    m_choicesEnabled = !reportAllCodes;
}

void ReportSettings::LevelsClickCheck(int item, bool checked)
{
    if (!m_choicesEnabled || item < 0 || item >= m_levels.size())
        return;
    m_checks[static_cast<size_t>(item)] = checked;
    // Example: unchecking "Примечание" for OKP drops every report column and refills the available
    // list without that parameter.
    if (!clearsReportColumns(m_levels[item]))
        return;
    clearColumns();
    fillParameters();
}

void ReportSettings::setCodes(ReportCodes codes)
{
    if (m_choicesEnabled)
        m_codes = codes;
}

void ReportSettings::setMarginMm(int mm)
{
    // Out-of-range margins are pulled to the nearest limit instead of being rejected.
    m_page.marginMm = std::clamp(mm, kMinMarginMm, kMaxMarginMm);
}

void ReportSettings::setWidthSpin(int width)
{
    m_widthSpin = std::clamp(width, kMinColumnWidth, kMaxColumnWidth);
}

void ReportSettings::selectParameter(int row)
{
    m_parametersRow = clampRow(row, m_parameters.size());
}

void ReportSettings::clearColumns()
{
    m_columnsName.clear();
    m_parameters.clear();
    m_reportParameters.clear();
    m_columnsWidth.clear();
    // Every selection is cleared together, so no row index can point past the emptied lists.
    m_parametersRow = m_reportRow = m_nameRow = m_widthRow = -1;
    m_headingEdit.clear();
    m_columnsEnabled = false;
    m_upDownEnabled = false;
    m_rightEnabled = true;
    m_widthSpin = kInitialWidthSpin;
}

void ReportSettings::fillParameters()
{
    m_parameters = availableParameterNames(m_classifier, m_checks);
    // Selects the first available parameter when there is one.
    m_parametersRow = m_parameters.isEmpty() ? -1 : 0;
}

void ReportSettings::appendColumn(const QString& parameter)
{
    // The three lists always grow together, which keeps their indexes in step.
    m_reportParameters << parameter;
    m_columnsName << parameter;
    m_columnsWidth << defaultColumnWidth(parameter);
}

void ReportSettings::loadEditors(int row)
{
    // A width text that is not a number gives 0, which the spin clamp raises to kMinColumnWidth.
    setWidthSpin(m_columnsWidth[row].toInt());
    m_headingEdit = m_columnsName[row];
}

void ReportSettings::BRightClick()
{
    // Moves the selected parameter into the columns. The selection then goes back to the first
    // remaining parameter.
    if (m_parametersRow >= 0) {
        appendColumn(m_parameters[m_parametersRow]);
        m_parameters.removeAt(m_parametersRow);
    }
    m_focus = Focus::Parameters;
    m_parametersRow = m_parameters.isEmpty() ? -1 : 0;
    // Selects column 0, if there is one, and loads its heading and width into the editors.
    ReportParametersClick(0);
    // A report without columns is never offered for generation.
    if (!m_reportParameters.isEmpty()) {
        m_columnsEnabled = true;
        m_upDownEnabled = true;
    }
    if (m_parameters.isEmpty())
        m_rightEnabled = false;
}

void ReportSettings::BRightAllClick()
{
    // as_const keeps the loop from detaching the list while it is read.
    for (const QString& p : std::as_const(m_parameters))
        appendColumn(p);
    m_parameters.clear();
    m_parametersRow = -1;
    if (!m_reportParameters.isEmpty()) {
        m_columnsEnabled = true;
        m_upDownEnabled = true;
    }
    m_focus = Focus::ReportParameters;
    ReportParametersClick(0);
    m_rightEnabled = false;
}

void ReportSettings::BLeftClick()
{
    m_rightEnabled = true;
    const int p = m_reportRow;
    // The chosen column returns to the end of the available list, leaving all three column lists.
    if (validColumn(p)) {
        m_parameters << m_reportParameters[p];
        m_columnsName.removeAt(p);
        m_columnsWidth.removeAt(p);
        m_reportParameters.removeAt(p);
        m_reportRow = m_nameRow = m_widthRow = -1;
    }
    // With columns left, the first column becomes selected. Otherwise the column controls are
    // disabled and the editors reset.
    if (!m_reportParameters.isEmpty()) {
        m_focus = Focus::ReportParameters;
        ReportParametersClick(0);
        return;
    }
    m_columnsEnabled = false;
    m_upDownEnabled = false;
    m_focus = Focus::Parameters;
    m_parametersRow = m_parameters.isEmpty() ? -1 : 0;
    m_widthSpin = kInitialWidthSpin;
    m_headingEdit.clear();
}

void ReportSettings::selectColumn(int row, bool fromParameters)
{
    // Only a click in the report parameter list moves m_reportRow; the name and width lists share
    // the other two selection rows.
    if (fromParameters)
        m_reportRow = row;
    m_nameRow = row;
    m_widthRow = row;
    loadEditors(row);
}

void ReportSettings::ReportParametersClick(int row)
{
    if (!validColumn(row))
        return;
    m_upDownEnabled = true;
    selectColumn(row, true);
}

void ReportSettings::ColumnsNameClick(int row)
{
    if (!validColumn(row))
        return;
    m_upDownEnabled = false;
    selectColumn(row, false);
}

void ReportSettings::ColumnsWidthClick(int row)
{
    ColumnsNameClick(row);
}

void ReportSettings::ColumnsNameDblClick(int row)
{
    if (validColumn(row))
        selectColumn(row, false);
}

void ReportSettings::ColumnsWidthDblClick(int row)
{
    ColumnsNameDblClick(row);
}

void ReportSettings::frComboEdit1ButtonClick()
{
    // The name list's selection takes precedence over the width list's.
    const int row = validColumn(m_nameRow) ? m_nameRow : m_widthRow;
    if (!validColumn(row))
        return;
    // Applies the editors to the column: the heading is made one line and the width is taken from
    // the spin.
    m_columnsName[row] = oneLineHeading(m_headingEdit);
    m_columnsWidth[row] = QString::number(m_widthSpin);
}

void ReportSettings::BUpClick()
{
    if (m_reportParameters.isEmpty())
        return;
    m_focus = Focus::ReportParameters;
    const int p = m_reportRow;
    if (!validColumn(p))
        return;
    // All three lists move alike. The top column wraps to the bottom: [A,B,C] with p=0 becomes
    // [B,C,A], and row 0 is selected afterwards.
    for (QStringList* list : {&m_columnsName, &m_columnsWidth, &m_reportParameters}) {
        if (p == 0)
            list->move(0, list->size() - 1);
        else
            list->swapItemsAt(p - 1, p);
    }
    ReportParametersClick(p == 0 ? 0 : p - 1);
}

void ReportSettings::BDownClick()
{
    if (m_reportParameters.isEmpty())
        return;
    m_focus = Focus::ReportParameters;
    const int p = m_reportRow;
    if (!validColumn(p))
        return;
    const int last = static_cast<int>(m_reportParameters.size()) - 1;
    // The bottom column wraps to the top: [A,B,C] with p=2 becomes [C,A,B], and row 2 stays
    // selected.
    for (QStringList* list : {&m_columnsName, &m_columnsWidth, &m_reportParameters}) {
        if (p == last)
            list->move(last, 0);
        else
            list->swapItemsAt(p, p + 1);
    }
    ReportParametersClick(p == last ? last : p + 1);
}

ReportChoices ReportSettings::choices() const
{
    // A snapshot by value, so later edits of the settings leave a running generation's choices
    // unchanged.
    ReportChoices c;
    c.classifier = m_classifier;
    c.checks = m_checks;
    c.codes = m_codes;
    c.parameters = m_reportParameters;
    c.headings = m_columnsName;
    c.widths = m_columnsWidth;
    c.page = m_page;
    return c;
}

} // namespace ravk
