/*
 * Tests ReportSettings, the state behind a report-settings window: per-classifier reset, level and
 * parameter checks, the list of available parameters and the list of chosen report columns with
 * its parallel heading and width lists, the heading and width editors, the enabled flags of its
 * buttons, and the page layout. Each test drives the object through calls named after window
 * events (BRightClick, BLeftClick, BUpClick, ReportParametersClick and so on) and then reads back
 * the lists, selected rows, focus and flags. The helpers build lists of Cyrillic names and check
 * that the three column lists stay the same length. The last test runs thousands of random actions
 * and checks the invariants after each one.
 */
#include "classifier/classifiers.h"
#include "platform/utf8.h"
#include "report/reportsettings.h"

#include <QRandomGenerator>
#include <QtTest>
#include <map>

using namespace ravk;

namespace
{

// Turns each literal into a QString with u(), because the item names are Cyrillic.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << u(n);
    return out;
}

// The three column lists hold one entry per column, in step.
bool inStep(const ReportSettings& s)
{
    // Checks lengths only; randomActionsKeepColumnsTogether checks what each entry holds.
    return s.ReportParameters().size() == s.ColumnsName().size() &&
           s.ReportParameters().size() == s.ColumnsWidth().size();
}

} // namespace

class TestReportSettings : public QObject
{
    Q_OBJECT

  private slots:
    void levelsAndParameters_data();
    void levelsAndParameters();
    void activationResetsTheChoices();
    void pageLayoutSurvivesActivation();
    void allCodesOptionLocksLevelsAndCodes();
    void toggleRebuildsParameters_data();
    void toggleRebuildsParameters();
    void moveRightStartsWithDefaults();
    void moveAllThenLeft();
    void leftUntilEmpty();
    void upAndDownWrapAround();
    void selectingAndApplying();
    void appliedHeadingIsOneLine_data();
    void appliedHeadingIsOneLine();
    void nothingSelectedChangesNothing();
    void randomActionsKeepColumnsTogether();
};

void TestReportSettings::levelsAndParameters_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("OKDP") << int(OKDP)
                          << names({"Раздел", "Подраздел", "Группа", "Класс", "Подкласс", "Вид"})
                          << QStringList();
    QTest::newRow("OKP") << int(OKP) << names({"Класс", "Подкласс", "Группа", "Подгруппа/вид"})
                         << names({"Примечание", "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"});
    QTest::newRow("OKVED") << int(OKVED)
                           << names({"Раздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид"})
                           << names({"Описание группировки", "Исключения"});
    QTest::newRow("OKOF") << int(OKOF) << names({"Раздел", "Подраздел", "Класс", "Подкласс", "Вид"})
                          << names({"Группа амортизации", "Примечание"});
    QTest::newRow("EKPS") << int(EKPS) << names({"Группа", "Класс"})
                          << names({"Описание группировки", "Исключения", "Федеральные органы"});
    QTest::newRow("OKPD") << int(OKPD)
                          << names({"Раздел", "Подраздел", "Класс", "Подкласс", "Группа",
                                    "Подгруппа", "Вид", "Категория", "Подкатегория"})
                          << names({"Группировка включает", "Группировка не включает"});
    // These classifiers have neither level nor parameter items; each row is named after the
    // classifier's table.
    for (int c : {OKDP_VD, OKONX, OKZ, OK_P, OK_D, TNVD, ENAO, TNVDR})
        QTest::newRow(classifierAt(c).tableName) << c << QStringList() << QStringList();
}

void TestReportSettings::levelsAndParameters()
{
    QFETCH(int, classifier);
    QFETCH(QStringList, levels);
    QFETCH(QStringList, parameters);
    ReportSettings s;
    // The second argument is the all-codes option, which is off here;
    // allCodesOptionLocksLevelsAndCodes covers it turned on.
    s.reset(classifier, false);
    // The levels list holds the levels first and then the parameter items, and a reset leaves
    // every one of them checked.
    QCOMPARE(s.levelsItems(), levels + parameters);
    QCOMPARE(s.levelsChecks(),
             std::vector<bool>(static_cast<size_t>(levels.size() + parameters.size()), true));
    // "Код" and "Наименование группировки" always come first, ahead of the classifier's own
    // parameters.
    QCOMPARE(s.Parameters(), names({"Код", "Наименование группировки"}) + parameters);
    // Every available parameter reads a column of the classifier's table.
    for (const QString& p : s.Parameters())
        QVERIFY2(!reportParameterColumn(classifier, p).isEmpty(), qPrintable(p));
}

void TestReportSettings::activationResetsTheChoices()
{
    ReportSettings s;
    s.reset(OKP, false);
    // Leave every choice changed, then activate again.
    s.setCodes(ReportCodes::Marked);
    // Every choice is changed before the second reset so that the test shows each one being
    // restored.
    s.setPaperFormat(PaperFormat::A3);
    s.setOrientation(PageOrientation::Landscape);
    s.LevelsClickCheck(1, false);
    s.BRightAllClick();
    s.setHeadingEdit(QStringLiteral("x"));

    // Activating again restores codes, paper, orientation, checks and both lists; with no column
    // selected the width editor shows 5 and the heading editor is empty.
    s.reset(OKP, false);
    QCOMPARE(s.codes(), ReportCodes::All);
    QCOMPARE(s.page().format, PaperFormat::A4);
    QCOMPARE(s.page().orientation, PageOrientation::Portrait);
    // OKP has four levels and four parameter items, so there are eight checks.
    QCOMPARE(s.levelsChecks(), std::vector<bool>(8, true));
    QVERIFY(s.levelsEnabled());
    QVERIFY(s.codesEnabled());
    // Six available parameters: the two common ones plus OKP's four.
    QCOMPARE(s.Parameters().size(), 6);
    QCOMPARE(s.parametersRow(), 0);
    QCOMPARE(s.focus(), ReportSettings::Focus::Parameters);
    QVERIFY(s.ReportParameters().isEmpty());
    QVERIFY(inStep(s));
    QCOMPARE(s.reportParametersRow(), -1);
    QVERIFY(s.headingEdit().isEmpty());
    QCOMPARE(s.widthSpin(), 5);
    QVERIFY(s.rightEnabled());
    QVERIFY(s.rightAllEnabled());
    QVERIFY(!s.leftEnabled());
    QVERIFY(!s.upEnabled());
    QVERIFY(!s.downEnabled());
    QVERIFY(!s.formEnabled());
    QCOMPARE(s.choices().parameters, QStringList());
}

void TestReportSettings::pageLayoutSurvivesActivation()
{
    ReportSettings s;
    // Default page layout: 10 mm margin, table border and page numbers on, page title off.
    QCOMPARE(s.page().marginMm, 10);
    QVERIFY(s.page().tableBorder);
    QVERIFY(s.page().pageNumbers);
    QVERIFY(!s.page().pageTitle);
    // The margin is clamped to 0..100 mm: 250 becomes 100 and -3 becomes 0.
    s.setMarginMm(250);
    QCOMPARE(s.page().marginMm, 100);
    s.setMarginMm(-3);
    QCOMPARE(s.page().marginMm, 0);
    s.setMarginMm(17);
    s.setTableBorder(false);
    s.setPageNumbers(false);
    s.setPageTitle(true);
    // Unlike format and orientation, margin, border, page numbers and title outlive a reset and
    // reach choices().page.
    s.reset(OKVED, false);
    QCOMPARE(s.page().marginMm, 17);
    QVERIFY(!s.page().tableBorder);
    QVERIFY(!s.page().pageNumbers);
    QVERIFY(s.page().pageTitle);
    QCOMPARE(s.choices().page.marginMm, 17);
}

void TestReportSettings::allCodesOptionLocksLevelsAndCodes()
{
    ReportSettings s;
    // With the all-codes option the levels and code choices are disabled.
    s.reset(OKPD, true);
    QVERIFY(!s.levelsEnabled());
    QVERIFY(!s.codesEnabled());
    // Setters on disabled controls are ignored: all eleven OKPD checks stay on and the codes stay
    // All.
    s.LevelsClickCheck(7, false);
    s.setCodes(ReportCodes::Unmarked);
    QCOMPARE(s.levelsChecks(), std::vector<bool>(11, true));
    QCOMPARE(s.codes(), ReportCodes::All);
    // The columns are chosen as usual.
    s.BRightClick();
    // With nothing selected by the caller, the right button moves the first available parameter,
    // "Код".
    QCOMPARE(s.ReportParameters(), names({"Код"}));
    QVERIFY(s.formEnabled());
}

void TestReportSettings::toggleRebuildsParameters_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("clears");
    QTest::addColumn<QStringList>("available");
    const QStringList common = names({"Код", "Наименование группировки"});
    // Item 4 is OKP's "Примечание", the first item after its four levels; unchecking it drops that
    // parameter from the available list.
    QTest::newRow("OKP Примечание off")
        << int(OKP) << 4 << true << common + names({"ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"});
    // Unchecking a level such as Класс leaves both lists as they were.
    QTest::newRow("OKP level Класс off") << int(OKP) << 0 << false << QStringList();
    // Unchecking Категория clears the chosen columns even though the rebuilt available list holds
    // every parameter again.
    QTest::newRow("OKPD level Категория off")
        << int(OKPD) << 7 << true
        << common + names({"Группировка включает", "Группировка не включает"});
    QTest::newRow("OKPD level Подкатегория off") << int(OKPD) << 8 << false << QStringList();
    // EKPS has two levels, so item 4 is "Федеральные органы".
    QTest::newRow("EKPS Федеральные органы off")
        << int(EKPS) << 4 << true << common + names({"Описание группировки", "Исключения"});
    // OKOF has five levels, so item 5 is "Группа амортизации".
    QTest::newRow("OKOF Группа амортизации off")
        << int(OKOF) << 5 << true << common + names({"Примечание"});
}

void TestReportSettings::toggleRebuildsParameters()
{
    QFETCH(int, classifier);
    QFETCH(int, item);
    QFETCH(bool, clears);
    QFETCH(QStringList, available);
    ReportSettings s;
    s.reset(classifier, false);
    // Two columns are moved first so that the test can see whether the toggle clears them.
    s.BRightClick();
    s.BRightClick();
    const QStringList before = s.Parameters();
    const QStringList columns = s.ReportParameters();
    QCOMPARE(columns.size(), 2);

    s.LevelsClickCheck(item, false);
    QVERIFY(!s.levelsChecks()[static_cast<size_t>(item)]);
    // An item that does not clear leaves both lists and the enabled Form button as they were.
    if (!clears) {
        QCOMPARE(s.ReportParameters(), columns);
        QCOMPARE(s.Parameters(), before);
        QVERIFY(s.formEnabled());
        return;
    }
    // A clearing toggle rebuilds the available list, empties the chosen columns, selects row 0 and
    // resets the width editor to 5.
    QCOMPARE(s.Parameters(), available);
    QCOMPARE(s.parametersRow(), 0);
    QVERIFY(s.ReportParameters().isEmpty());
    QVERIFY(inStep(s));
    QVERIFY(!s.formEnabled());
    QVERIFY(!s.leftEnabled());
    QVERIFY(s.rightEnabled());
    QCOMPARE(s.widthSpin(), 5);
    // Checking it again brings the parameter back, at its place in the list.
    s.LevelsClickCheck(item, true);
    // Rechecking gives the list availableParameterNames builds for the current checks, and its
    // size is the parameter items plus the two common ones.
    QCOMPARE(s.Parameters(), availableParameterNames(classifier, s.levelsChecks()));
    QCOMPARE(s.Parameters().size(), reportParameterItems(classifier).size() + 2);
}

void TestReportSettings::moveRightStartsWithDefaults()
{
    ReportSettings s;
    s.reset(OKVED, false);
    // Row 1 of OKVED's available list is "Наименование группировки".
    s.selectParameter(1);
    s.BRightClick();
    QCOMPARE(s.ReportParameters(), names({"Наименование группировки"}));
    QCOMPARE(s.ColumnsName(), names({"Наименование группировки"}));
    // Widths are kept as text; the name column defaults to 50.
    QCOMPARE(s.ColumnsWidth(), QStringList{QStringLiteral("50")});
    // The moved parameter leaves the available list and that list's selection goes back to row 0.
    QCOMPARE(s.Parameters(), names({"Код", "Описание группировки", "Исключения"}));
    QCOMPARE(s.parametersRow(), 0);
    QCOMPARE(s.focus(), ReportSettings::Focus::Parameters);
    // The new first report column is selected as if clicked.
    QCOMPARE(s.reportParametersRow(), 0);
    QCOMPARE(s.columnsNameRow(), 0);
    QCOMPARE(s.columnsWidthRow(), 0);
    // The editors show the selected column: width 50 and its heading.
    QCOMPARE(s.widthSpin(), 50);
    QCOMPARE(s.headingEdit(), u("Наименование группировки"));
    QVERIFY(s.leftEnabled() && s.upEnabled() && s.downEnabled() && s.formEnabled());

    s.BRightClick(); // "Код", now first in the available list
    QCOMPARE(s.ColumnsName(), names({"Наименование группировки", "Код"}));
    // "Код" defaults to width 20.
    QCOMPARE(s.ColumnsWidth(), (QStringList{QStringLiteral("50"), QStringLiteral("20")}));
    s.BRightClick();
    QVERIFY(s.rightEnabled());
    s.BRightClick();
    // Once every parameter is moved, the available row becomes -1 and both right buttons are
    // disabled.
    QVERIFY(s.Parameters().isEmpty());
    QCOMPARE(s.parametersRow(), -1);
    QVERIFY(!s.rightEnabled());
    QVERIFY(!s.rightAllEnabled());
    // OKVED's two own parameters default to width 50 each.
    QCOMPARE(s.ColumnsWidth(), (QStringList{QStringLiteral("50"), QStringLiteral("20"),
                                            QStringLiteral("50"), QStringLiteral("50")}));
}

void TestReportSettings::moveAllThenLeft()
{
    ReportSettings s;
    s.reset(OKP, false);
    // Right-all moves the parameters in their listed order and puts the focus and row 0 on the
    // report columns.
    s.BRightAllClick();
    const QStringList all = names({"Код", "Наименование группировки", "Примечание", "ПП РФ N 908",
                                   "ПП РФ N 19", "ПП РФ N 766"});
    QCOMPARE(s.ReportParameters(), all);
    QCOMPARE(s.ColumnsName(), all);
    QVERIFY(s.Parameters().isEmpty());
    QCOMPARE(s.focus(), ReportSettings::Focus::ReportParameters);
    QCOMPARE(s.reportParametersRow(), 0);
    QVERIFY(!s.rightEnabled() && !s.rightAllEnabled());
    QVERIFY(s.leftEnabled() && s.formEnabled() && s.upEnabled());

    s.BLeftClick(); // the first column, "Код"
    QCOMPARE(s.Parameters(), names({"Код"}));
    QCOMPARE(s.ReportParameters(), all.mid(1));
    QCOMPARE(s.ColumnsName(), all.mid(1));
    // Width 20 left together with "Код", so the five remaining columns all show 50.
    QCOMPARE(s.ColumnsWidth(), QStringList(5, QStringLiteral("50")));
    QVERIFY(s.rightEnabled() && s.rightAllEnabled());
    // The selection stays at row 0, now "Наименование группировки", and the heading editor loads
    // that column.
    QCOMPARE(s.reportParametersRow(), 0);
    QCOMPARE(s.headingEdit(), u("Наименование группировки"));

    // A parameter taken back goes to the end of the available list, not to its old place.
    s.ReportParametersClick(2);
    // Row 2 is "ПП РФ N 908", which is appended after "Код".
    s.BLeftClick();
    QCOMPARE(s.Parameters(), names({"Код", "ПП РФ N 908"}));
    // After a removal from the middle the selection goes back to row 0.
    QCOMPARE(s.reportParametersRow(), 0);
}

void TestReportSettings::leftUntilEmpty()
{
    ReportSettings s;
    s.reset(OKZ, false);
    s.BRightAllClick();
    // OKZ has only the two common parameters; row 1 is "Наименование группировки", so it goes back
    // first and "Код" follows.
    s.ReportParametersClick(1);
    s.BLeftClick();
    s.BLeftClick();
    // With nothing left, the editors reset (width 5, empty heading) and the focus returns to the
    // available list at row 0.
    QVERIFY(s.ReportParameters().isEmpty());
    QVERIFY(inStep(s));
    QCOMPARE(s.Parameters(), names({"Наименование группировки", "Код"}));
    QCOMPARE(s.parametersRow(), 0);
    QCOMPARE(s.focus(), ReportSettings::Focus::Parameters);
    QVERIFY(!s.leftEnabled() && !s.upEnabled() && !s.downEnabled() && !s.formEnabled());
    QVERIFY(s.rightEnabled());
    QCOMPARE(s.widthSpin(), 5);
    QVERIFY(s.headingEdit().isEmpty());
}

void TestReportSettings::upAndDownWrapAround()
{
    ReportSettings s;
    s.reset(OKVED, false);
    s.BRightAllClick();
    const QStringList start =
        names({"Код", "Наименование группировки", "Описание группировки", "Исключения"});
    // Give each column its own heading and width, to see that they travel with it.
    for (int i = 0; i < start.size(); ++i) {
        // Selecting a row, filling both editors and applying gives each column heading Hi and
        // width 10 + i.
        s.ReportParametersClick(i);
        s.setHeadingEdit(QStringLiteral("H%1").arg(i));
        s.setWidthSpin(10 + i);
        s.frComboEdit1ButtonClick();
    }
    QCOMPARE(s.ColumnsName(), (QStringList{QStringLiteral("H0"), QStringLiteral("H1"),
                                           QStringLiteral("H2"), QStringLiteral("H3")}));
    QCOMPARE(s.ColumnsWidth(), (QStringList{QStringLiteral("10"), QStringLiteral("11"),
                                            QStringLiteral("12"), QStringLiteral("13")}));

    // Up on the first column: it goes to the end, the selection stays on the first position.
    s.ReportParametersClick(0);
    // Up on the first column rotates all three lists together, so the editors now show the new
    // first column, H1 with width 11.
    s.BUpClick();
    QCOMPARE(s.ReportParameters(), (QStringList{start[1], start[2], start[3], start[0]}));
    QCOMPARE(s.ColumnsName(), (QStringList{QStringLiteral("H1"), QStringLiteral("H2"),
                                           QStringLiteral("H3"), QStringLiteral("H0")}));
    QCOMPARE(s.ColumnsWidth(), (QStringList{QStringLiteral("11"), QStringLiteral("12"),
                                            QStringLiteral("13"), QStringLiteral("10")}));
    QCOMPARE(s.reportParametersRow(), 0);
    QCOMPARE(s.headingEdit(), QStringLiteral("H1"));
    QCOMPARE(s.widthSpin(), 11);

    // Down on the last: it goes to the top, the selection stays on the last position.
    s.ReportParametersClick(3);
    // Down on the last column rotates back to the start order while the selection stays at row 3.
    s.BDownClick();
    QCOMPARE(s.ReportParameters(), start);
    QCOMPARE(s.ColumnsWidth(), (QStringList{QStringLiteral("10"), QStringLiteral("11"),
                                            QStringLiteral("12"), QStringLiteral("13")}));
    QCOMPARE(s.reportParametersRow(), 3);
    QCOMPARE(s.headingEdit(), QStringLiteral("H3"));

    // In the middle: one step, and the selection follows the column.
    s.ReportParametersClick(1);
    // Away from the ends a move is one swap with the neighbour, and the selection follows the
    // column from row 1 to row 2.
    s.BDownClick();
    QCOMPARE(s.ReportParameters(), (QStringList{start[0], start[2], start[1], start[3]}));
    QCOMPARE(s.reportParametersRow(), 2);
    s.BUpClick();
    QCOMPARE(s.ReportParameters(), start);
    QCOMPARE(s.reportParametersRow(), 1);
    // The heading list's selection follows the report list.
    QCOMPARE(s.columnsNameRow(), 1);
    QCOMPARE(s.focus(), ReportSettings::Focus::ReportParameters);
    // choices() reports the headings and parameters in their current order.
    QCOMPARE(s.choices().headings, s.ColumnsName());
    QCOMPARE(s.choices().parameters, start);
}

void TestReportSettings::selectingAndApplying()
{
    ReportSettings s;
    s.reset(OKOF, false);
    s.BRightAllClick();
    QVERIFY(s.upEnabled());
    // A heading click loads the editors and disables up and down; the report list keeps its
    // selection.
    s.ColumnsNameClick(2);
    // The report list keeps row 0 while the width list follows the heading click to row 2.
    QVERIFY(!s.upEnabled() && !s.downEnabled());
    QCOMPARE(s.reportParametersRow(), 0);
    QCOMPARE(s.columnsWidthRow(), 2);
    QCOMPARE(s.headingEdit(), u("Группа амортизации"));
    QCOMPARE(s.widthSpin(), 50);
    s.setHeadingEdit(u("Амортизация"));
    s.setWidthSpin(12);
    // Applying changes only column 2's heading and width; its parameter name stays.
    s.frComboEdit1ButtonClick();
    QCOMPARE(s.ColumnsName()[2], u("Амортизация"));
    QCOMPARE(s.ColumnsWidth()[2], QStringLiteral("12"));
    QCOMPARE(s.ReportParameters()[2], u("Группа амортизации"));
    // Up and down did nothing while disabled in the window; a double click leaves them so.
    s.ColumnsWidthDblClick(1);
    QVERIFY(!s.upEnabled());
    // A double click on a width row selects the same heading row.
    QCOMPARE(s.columnsNameRow(), 1);
    s.ReportParametersClick(3);
    QVERIFY(s.upEnabled());
    // A double click on a heading loads its editors ("Код", width 20) but keeps up enabled and the
    // report selection at row 3.
    s.ColumnsNameDblClick(0);
    QVERIFY(s.upEnabled());
    QCOMPARE(s.reportParametersRow(), 3);
    QCOMPARE(s.headingEdit(), u("Код"));
    QCOMPARE(s.widthSpin(), 20);
    // The width spin keeps to its range.
    s.setWidthSpin(900);
    // The width editor is clamped to 4..200.
    QCOMPARE(s.widthSpin(), 200);
    s.setWidthSpin(1);
    QCOMPARE(s.widthSpin(), 4);
}

void TestReportSettings::appliedHeadingIsOneLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("heading");
    QTest::newRow("plain") << u("Код ОКОФ") << u("Код ОКОФ");
    QTest::newRow("TAB") << u("Код\tОКОФ") << u("Код ОКОФ");
    QTest::newRow("CR LF") << u("Код\r\nОКОФ") << u("Код ОКОФ");
    QTest::newRow("lone LF") << u("Код\nОКОФ") << u("Код ОКОФ");
    QTest::newRow("lone CR") << u("Код\rОКОФ") << u("Код ОКОФ");
    // LF then CR is not a pair, so each gives its own blank; CR LF gives only one.
    QTest::newRow("LF CR is two breaks") << u("Код\n\rОКОФ") << u("Код  ОКОФ");
    // Only TABs and line breaks are replaced; the blanks already there are kept.
    QTest::newRow("several, blanks kept") << u(" a\t\tb \r\n") << u(" a  b  ");
}

// A heading pasted with a TAB or line breaks becomes one line, so that it stays in its cell.
void TestReportSettings::appliedHeadingIsOneLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, heading);
    // The same replacement applies when the edited heading is applied to a column.
    QCOMPARE(oneLineHeading(typed), heading);
    ReportSettings s;
    s.reset(OKOF, false);
    s.BRightAllClick();
    s.ColumnsNameClick(0);
    s.setHeadingEdit(typed);
    s.frComboEdit1ButtonClick();
    QCOMPARE(s.ColumnsName()[0], heading);
    QCOMPARE(s.choices().headings[0], heading);
}

void TestReportSettings::nothingSelectedChangesNothing()
{
    ReportSettings s;
    s.reset(OKVED, false);
    // With no column chosen, apply, up, down and left change nothing.
    s.frComboEdit1ButtonClick();
    s.BUpClick();
    s.BDownClick();
    s.BLeftClick();
    QVERIFY(s.ReportParameters().isEmpty());
    QCOMPARE(s.Parameters().size(), 4);
    // With no available row selected, right moves nothing and Form stays disabled.
    s.selectParameter(-1);
    s.BRightClick();
    QVERIFY(s.ReportParameters().isEmpty());
    QVERIFY(!s.formEnabled());
    // This click moves "Код", the first available parameter.
    s.BRightClick();
    // Out-of-range rows (5 and -1) and an item index of 42 are ignored, leaving the selection at
    // row 0.
    s.ReportParametersClick(5);
    s.ColumnsNameClick(-1);
    s.LevelsClickCheck(42, false);
    QCOMPARE(s.ReportParameters(), names({"Код"}));
    QCOMPARE(s.reportParametersRow(), 0);
    QVERIFY(s.upEnabled());
}

void TestReportSettings::randomActionsKeepColumnsTogether()
{
    // Whatever the user does, each column keeps its own heading and width, and every parameter
    // stands exactly once on one side or the other.
    QRandomGenerator random(20261213);
    // The generator's fixed seed makes every run repeat the same 5000 actions.
    ReportSettings s;
    s.reset(OKP, false);
    const QStringList all = s.Parameters();
    // Holds the heading and width last applied to each chosen parameter.
    std::map<QString, std::pair<QString, QString>> own; // parameter -> heading, width
    int applied = 0;
    for (int step = 0; step < 5000; ++step) {
        const int n = static_cast<int>(s.ReportParameters().size());
        // Rows run from -1 to n inclusive, so both out-of-range rows get tried as well.
        const int row = static_cast<int>(random.bounded(-1, n + 1));
        // Nine cases, 0 to 8; case 8 goes to default.
        switch (random.bounded(9)) {
        case 0:
            s.selectParameter(static_cast<int>(random.bounded(-1, int(s.Parameters().size()))));
            s.BRightClick();
            break;
        case 1:
            // Right-all only once in four, so the chosen list is not filled too often.
            if (random.bounded(4) == 0)
                s.BRightAllClick();
            break;
        case 2:
            s.BLeftClick();
            break;
        case 3:
            s.BUpClick();
            break;
        case 4:
            s.BDownClick();
            break;
        case 5:
            s.ReportParametersClick(row);
            break;
        case 6:
            // Either selects a row in the heading list or double-clicks one in the width list.
            random.bounded(2) ? s.ColumnsNameClick(row) : s.ColumnsWidthDblClick(row);
            break;
        case 7: {
            s.setHeadingEdit(QStringLiteral("H%1").arg(++applied));
            // Width 4 + applied % 190 stays in 4..193, inside the editor's range, so no clamp
            // alters the value recorded.
            s.setWidthSpin(4 + applied % 190);
            // The target row is taken before applying, from the heading selection or else the
            // width selection.
            const int at = s.columnsNameRow() >= 0 ? s.columnsNameRow() : s.columnsWidthRow();
            s.frComboEdit1ButtonClick();
            // The recorded values are read back from the editors, as the column should now hold
            // them.
            if (at >= 0)
                own[s.ReportParameters()[at]] = {s.headingEdit(), QString::number(s.widthSpin())};
            break;
        }
        default:
            // Levels are only ever rechecked, once in twenty, and only items 0 to 7.
            if (random.bounded(20) == 0)
                s.LevelsClickCheck(static_cast<int>(random.bounded(8)), true);
            break;
        }
        QVERIFY(inStep(s));
        // Moving a parameter back to the available side forgets its heading and width.
        for (const QString& p : s.Parameters())
            own.erase(p);
        // A column never edited must show its parameter name and default width.
        for (qsizetype i = 0; i < s.ReportParameters().size(); ++i) {
            const QString& p = s.ReportParameters()[i];
            const auto it = own.find(p);
            const QString heading = it == own.end() ? p : it->second.first;
            const QString width = it == own.end() ? defaultColumnWidth(p) : it->second.second;
            QCOMPARE(s.ColumnsName()[i], heading);
            QCOMPARE(s.ColumnsWidth()[i], width);
        }
        // Sorted together, both lists must equal the starting parameters, so each parameter sits
        // on exactly one side.
        QStringList both = s.Parameters() + s.ReportParameters();
        both.sort();
        QStringList expected = all;
        expected.sort();
        QCOMPARE(both, expected);
        QCOMPARE(s.formEnabled(), !s.ReportParameters().isEmpty());
        QCOMPARE(s.leftEnabled(), !s.ReportParameters().isEmpty());
        if (!s.Parameters().isEmpty())
            QVERIFY(s.rightEnabled());
    }
    // Makes sure enough edits were applied for the heading and width checks to mean something.
    QVERIFY(applied > 100);
}

QTEST_GUILESS_MAIN(TestReportSettings)
#include "tst_reportsettings.moc"
