// The report settings window driven through its widgets: the reset when it is opened and the
// set-up kept while it stays open, the column moves with their wrap-arounds, the choices the
// option to report every code disables, and "Сформировать отчет" writing a workbook into the
// work folder and telling where it is.

#include "catalog/userfolder.h"
#include "classifier/classifiers.h"
#include "fakewindowhost.h"
#include "fixture.h"
#include "platform/ui/helpwindow.h"
#include "platform/utf8.h"
#include "report/reportgenerator.h"
#include "report/reportsettingswindow.h"
#include "report/workbookopen.h"
#include "scopedenv.h"
#include "testfiles.h"
#include "xlsxfile.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using namespace ravk;
using namespace ravk::test;

namespace
{

QStringList entries(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QList<bool> checks(const QListWidget* list)
{
    QList<bool> out;
    for (int i = 0; i < list->count(); ++i)
        out << (list->item(i)->checkState() == Qt::Checked);
    return out;
}

// The caption of the checked radio button of a group box.
QString checkedCaption(const QGroupBox* box)
{
    for (const QRadioButton* b : box->findChildren<QRadioButton*>()) {
        if (b->isChecked())
            return b->text();
    }
    return QString();
}

QRadioButton* radio(const QGroupBox* box, const QString& caption)
{
    for (QRadioButton* b : box->findChildren<QRadioButton*>()) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

// A click on entry `row` of a list, as the mouse does it.
void clickEntry(QListWidget* list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void doubleClickEntry(QListWidget* list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// Types a text one key event per character (key clicks cannot type Cyrillic).
void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// A small OKVED table with its two report columns.
std::vector<Row> okvedRows()
{
    return {
        {u("A"), 1, QString(), u("Сельское хозяйство"), {u("Растения и животные"), u("Лес")}},
        {u("A 01"), 2, u("A"), u("-Растениеводство"), {u("Посевы"), QString()}},
        {u("B"), 1, QString(), u("Добыча"), {QString(), u("Уголь\tи нефть")}},
        {u("C"), 1, QString(), u("Обработка"), {u("Производство"), QString()}},
    };
}

// The user's folders of a test: the settings file and the documents folder, in a temporary folder.
struct UserFolders {
    QTemporaryDir home;
    ScopedEnv env;
    UserFolders()
    {
        env.set("RAVK_CONFIG_DIR", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        env.set("XDG_DOCUMENTS_DIR", QFile::encodeName(home.filePath(QStringLiteral("documents"))));
    }
};

// The window over a session on the table above, shown and activated, with its widgets.
struct Window {
    UserFolders folders;
    SessionFixture f{OKVED, okvedRows(), {QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")}};
    FakeWindowHost host{f};
    ReportSettingsWindow w{host, nullptr};
    QStringList opened;
    bool opens = true;       // the desktop opens a file it is given
    bool folderOpens = true; // and a folder

    // The desktop is replaced: it has a program for workbooks and opens what it is given.
    Window()
    {
        w.setFileOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return QFileInfo(url.toLocalFile()).isDir() ? folderOpens : opens;
        });
        w.setProgramCheck([] { return true; });
    }
    // Where the reports go: "RAVK" in the user's documents folder.
    QDir reports() const { return QDir(UserFolder::programFolder()); }
    template <class T> T* get(const char* name) const
    {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    QListWidget* list(const char* name) const { return get<QListWidget>(name); }
    QAbstractButton* button(const char* name) const { return get<QAbstractButton>(name); }
    bool show()
    {
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }
    void activate()
    {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&w, &e);
    }
};

} // namespace

class TestReportWindow : public QObject
{
    Q_OBJECT

  private slots:
    void opensWithEveryControl();
    void setupKeptUntilReopened();
    void columnMovesAndWrapArounds();
    void headingsAndWidthsApplied();
    void reportAllCodesDisablesChoices();
    void formButtonWritesWorkbookAndCloses();
    void nothingOpensTheWorkbook_data();
    void nothingOpensTheWorkbook();
    void desktopAskedThroughXdgMime_data();
    void desktopAskedThroughXdgMime();
    void windowStaysOpenWhenNothingIsWritten_data();
    void windowStaysOpenWhenNothingIsWritten();
    void helpOpensTheTopic();
};

void TestReportWindow::opensWithEveryControl()
{
    Window t;
    QVERIFY(t.show());
    QCOMPARE(t.w.windowTitle(), u("Формирование отчета"));
    QVERIFY(t.w.isModal());
    // Fixed size.
    QCOMPARE(t.w.minimumSize(), t.w.maximumSize());

    QCOMPARE(entries(t.list("Levels")), reportLevelsList(OKVED));
    QCOMPARE(checks(t.list("Levels")), QList<bool>(8, true));
    QCOMPARE(t.get<QGroupBox>("LevelsBox")->title(), u("Уровни, выводимые в отчет"));
    const auto* codes = t.get<QGroupBox>("RGCodes");
    QCOMPARE(codes->findChildren<QRadioButton*>().size(), 3);
    QCOMPARE(checkedCaption(codes), u("   Все"));
    QVERIFY(radio(codes, u("   Отмеченные")) && radio(codes, u("   Неотмеченные")));
    const auto* type = t.get<QGroupBox>("RGType");
    QVERIFY(!type->isVisible());
    QCOMPARE(checkedCaption(type), u("MS Excel"));
    QCOMPARE(checkedCaption(t.get<QGroupBox>("RGFormat")), u("А4"));
    QVERIFY(radio(t.get<QGroupBox>("RGFormat"), u("А3")));
    QCOMPARE(checkedCaption(t.get<QGroupBox>("RGOrientation")), u(" Portrait"));
    QVERIFY(radio(t.get<QGroupBox>("RGOrientation"), u(" Landscape")));
    QCOMPARE(t.get<QSpinBox>("RxSpinEdit2")->value(), 10);
    QCOMPARE(t.get<QSpinBox>("RxSpinEdit2")->maximum(), 100);
    QVERIFY(t.get<QCheckBox>("TableBorder")->isChecked());
    QVERIFY(t.get<QCheckBox>("PageNumbers")->isChecked());
    QVERIFY(!t.get<QCheckBox>("PageTitle")->isChecked());
    QCOMPARE(t.get<QCheckBox>("PageTitle")->text(), u("Шапка на каждой странице"));

    QCOMPARE(entries(t.list("Parameters")),
             (QStringList{u("Код"), u("Наименование группировки"), u("Описание группировки"),
                          u("Исключения")}));
    QCOMPARE(t.list("Parameters")->currentRow(), 0);
    QVERIFY(t.list("Parameters")->hasFocus());
    for (const char* name : {"ReportParameters", "ColumnsName", "ColumnsWidth"})
        QCOMPARE(t.list(name)->count(), 0);
    QCOMPARE(t.get<QSpinBox>("RxSpinEdit1")->value(), 5);
    QCOMPARE(t.get<QSpinBox>("RxSpinEdit1")->minimum(), 4);
    QCOMPARE(t.get<QSpinBox>("RxSpinEdit1")->maximum(), 200);
    QVERIFY(t.get<QLineEdit>("frComboEdit1")->text().isEmpty());
    QVERIFY(t.get<QAction>("frComboEdit1Button"));

    QCOMPARE(t.button("BRight")->text(), QStringLiteral(">"));
    QCOMPARE(t.button("BLeft")->text(), QStringLiteral("<"));
    QCOMPARE(t.button("BRightAll")->text(), QStringLiteral(">>"));
    QVERIFY(t.button("BRightAll")->font().bold());
    QVERIFY(!t.button("BUp")->icon().isNull() && !t.button("BDown")->icon().isNull());
    QCOMPARE(t.button("FormButton")->text(), u("Сформировать отчет"));
    QCOMPARE(t.button("BHelp")->text(), u("Помощь"));
    QVERIFY(t.button("BRight")->isEnabled() && t.button("BRightAll")->isEnabled());
    QVERIFY(t.button("BHelp")->isEnabled());
    for (const char* name : {"BLeft", "BUp", "BDown", "FormButton"})
        QVERIFY2(!t.button(name)->isEnabled(), name);
    QCOMPARE(t.w.ReportRowCount(), 0);
}

// What the user set up stays while the window is open, whatever takes the focus in between:
// another window, the help, the window's own message "Отчет пустой..." that asks to check those
// very settings. Opening the window again starts afresh; the margin and the three check boxes
// keep their values even then.
void TestReportWindow::setupKeptUntilReopened()
{
    Window t;
    t.f.session.list.CaptureCodeSets();
    const QString help = t.f.dir.filePath(QStringLiteral("help.html"));
    QVERIFY(test::writeBytes(help, "<html><body><h2 id=\"topic4\">Report</h2></body></html>"));
    t.f.session.HelpPath = help;
    QVERIFY(t.show());
    QTest::mouseClick(t.button("BRightAll"), Qt::LeftButton);
    radio(t.get<QGroupBox>("RGCodes"), u("   Отмеченные"))->click();
    radio(t.get<QGroupBox>("RGFormat"), u("А3"))->click();
    radio(t.get<QGroupBox>("RGOrientation"), u(" Landscape"))->click();
    t.list("Levels")->item(2)->setCheckState(Qt::Unchecked); // "Подкласс"
    t.get<QSpinBox>("RxSpinEdit2")->setValue(25);
    t.get<QCheckBox>("PageTitle")->click();
    t.get<QCheckBox>("TableBorder")->click();
    clickEntry(t.list("ColumnsName"), 1);
    t.get<QLineEdit>("frComboEdit1")->selectAll();
    typeText(t.get<QLineEdit>("frComboEdit1"), u("Имя"));
    t.get<QSpinBox>("RxSpinEdit1")->setValue(70);
    t.get<QAction>("frComboEdit1Button")->trigger();
    const ReportChoices chosen = t.w.settings().choices();
    const QStringList shownNames = entries(t.list("ColumnsName"));
    QCOMPARE(chosen.codes, ReportCodes::Marked);
    QCOMPARE(chosen.page.format, PaperFormat::A3);
    QCOMPARE(shownNames.at(1), u("Имя"));
    QCOMPARE(chosen.widths.at(1), QStringLiteral("70"));
    const auto unchanged = [&] {
        const ReportChoices now = t.w.settings().choices();
        return now.codes == chosen.codes && now.checks == chosen.checks &&
               now.parameters == chosen.parameters && now.headings == chosen.headings &&
               now.widths == chosen.widths && now.page.format == chosen.page.format &&
               now.page.orientation == chosen.page.orientation &&
               entries(t.list("ColumnsName")) == shownNames &&
               checkedCaption(t.get<QGroupBox>("RGCodes")) == u("   Отмеченные") &&
               t.list("Levels")->item(2)->checkState() == Qt::Unchecked &&
               t.button("FormButton")->isEnabled();
    };

    // A real activation: another window takes the focus, then this one gets it back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    t.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w));
    QVERIFY(unchanged());

    // The help opens and closes.
    QTest::mouseClick(t.button("BHelp"), Qt::LeftButton);
    HelpWindow::instance(&t.w)->close();
    t.activate();
    QVERIFY(unchanged());

    // No marked code: the report is empty, the message closes and the window is active again.
    QTest::mouseClick(t.button("FormButton"), Qt::LeftButton);
    QCOMPARE(t.f.host.prompts.log, QStringList{QStringLiteral("message: ") + emptyReportText()});
    QVERIFY(t.w.isVisible());
    t.activate();
    QVERIFY(unchanged());

    // Opened again by the program, after the classifier changed: it starts afresh with the
    // classifier's levels; the margin and the check boxes keep what the user set.
    t.w.hide();
    t.f.session.classifier = OKZ;
    QVERIFY(t.show());
    QCOMPARE(t.list("Levels")->count(), 0);
    QCOMPARE(checkedCaption(t.get<QGroupBox>("RGCodes")), u("   Все"));
    QCOMPARE(checkedCaption(t.get<QGroupBox>("RGFormat")), u("А4"));
    QCOMPARE(checkedCaption(t.get<QGroupBox>("RGOrientation")), u(" Portrait"));
    QCOMPARE(entries(t.list("Parameters")), (QStringList{u("Код"), u("Наименование группировки")}));
    QCOMPARE(t.list("ReportParameters")->count(), 0);
    QCOMPARE(t.list("ColumnsName")->count(), 0);
    QVERIFY(!t.button("FormButton")->isEnabled());
    QVERIFY(t.button("BRight")->isEnabled());
    QCOMPARE(t.get<QSpinBox>("RxSpinEdit2")->value(), 25);
    QVERIFY(t.get<QCheckBox>("PageTitle")->isChecked());
    QVERIFY(!t.get<QCheckBox>("TableBorder")->isChecked());
    QCOMPARE(t.w.settings().page().marginMm, 25);

    // And on OKVED again, all levels checked.
    t.w.hide();
    t.f.session.classifier = OKVED;
    QVERIFY(t.show());
    QCOMPARE(checks(t.list("Levels")), QList<bool>(8, true));
    QCOMPARE(t.list("Parameters")->count(), 4);
}

void TestReportWindow::columnMovesAndWrapArounds()
{
    Window t;
    QVERIFY(t.show());
    QListWidget* params = t.list("Parameters");
    QListWidget* report = t.list("ReportParameters");
    QListWidget* names = t.list("ColumnsName");
    QListWidget* widths = t.list("ColumnsWidth");

    // ">" on the second entry, then on the first.
    clickEntry(params, 1);
    QTest::mouseClick(t.button("BRight"), Qt::LeftButton);
    QTest::mouseClick(t.button("BRight"), Qt::LeftButton);
    QCOMPARE(entries(report), (QStringList{u("Наименование группировки"), u("Код")}));
    QCOMPARE(entries(names), entries(report));
    QCOMPARE(entries(widths), (QStringList{QStringLiteral("50"), QStringLiteral("20")}));
    QCOMPARE(entries(params), (QStringList{u("Описание группировки"), u("Исключения")}));
    QCOMPARE(params->currentRow(), 0);
    QVERIFY(params->hasFocus());
    for (const char* name : {"BLeft", "BUp", "BDown", "FormButton"})
        QVERIFY2(t.button(name)->isEnabled(), name);

    // ">>" moves the rest and disables itself and ">".
    QTest::mouseClick(t.button("BRightAll"), Qt::LeftButton);
    QCOMPARE(report->count(), 4);
    QCOMPARE(params->count(), 0);
    QVERIFY(!t.button("BRight")->isEnabled() && !t.button("BRightAll")->isEnabled());
    QVERIFY(report->hasFocus());
    QCOMPARE(report->currentRow(), 0);
    QCOMPARE(names->currentRow(), 0);
    QCOMPARE(widths->currentRow(), 0);

    // Up on the first column: it goes to the end of all three lists, the first stays selected.
    QTest::mouseClick(t.button("BUp"), Qt::LeftButton);
    const QStringList rotated{u("Код"), u("Описание группировки"), u("Исключения"),
                              u("Наименование группировки")};
    QCOMPARE(entries(report), rotated);
    QCOMPARE(entries(names), rotated);
    QCOMPARE(entries(widths), (QStringList{QStringLiteral("20"), QStringLiteral("50"),
                                           QStringLiteral("50"), QStringLiteral("50")}));
    QCOMPARE(report->currentRow(), 0);
    // Down on the last: it goes to the top, the last stays selected.
    clickEntry(report, 3);
    QTest::mouseClick(t.button("BDown"), Qt::LeftButton);
    QCOMPARE(entries(report), (QStringList{u("Наименование группировки"), u("Код"),
                                           u("Описание группировки"), u("Исключения")}));
    QCOMPARE(report->currentRow(), 3);
    QCOMPARE(names->currentRow(), 3);
    // Down in the middle follows the entry.
    clickEntry(report, 1);
    QTest::mouseClick(t.button("BDown"), Qt::LeftButton);
    QCOMPARE(report->item(2)->text(), u("Код"));
    QCOMPARE(widths->item(2)->text(), QStringLiteral("20"));
    QCOMPARE(report->currentRow(), 2);

    // A click on a heading disables up and down; a click on the report parameter (even the one
    // selected) gives them back.
    clickEntry(names, 0);
    QVERIFY(!t.button("BUp")->isEnabled() && !t.button("BDown")->isEnabled());
    QCOMPARE(widths->currentRow(), 0);
    QCOMPARE(report->currentRow(), 2);
    clickEntry(report, 2);
    QVERIFY(t.button("BUp")->isEnabled() && t.button("BDown")->isEnabled());

    // "<" puts the selected column at the end of the available list and selects the first.
    clickEntry(report, 0);
    QTest::mouseClick(t.button("BLeft"), Qt::LeftButton);
    QCOMPARE(entries(params), (QStringList{u("Наименование группировки")}));
    QCOMPARE(entries(report), (QStringList{u("Описание группировки"), u("Код"), u("Исключения")}));
    QCOMPARE(entries(names), entries(report));
    QCOMPARE(report->currentRow(), 0);
    QVERIFY(t.button("BRight")->isEnabled() && t.button("BRightAll")->isEnabled());
    // Emptying the report side disables what needs a column.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(t.button("BLeft"), Qt::LeftButton);
    QCOMPARE(report->count(), 0);
    QCOMPARE(params->count(), 4);
    for (const char* name : {"BLeft", "BUp", "BDown", "FormButton"})
        QVERIFY2(!t.button(name)->isEnabled(), name);
    QVERIFY(params->hasFocus());

    // Unchecking a parameter item empties the report side and drops the parameter.
    QTest::mouseClick(t.button("BRightAll"), Qt::LeftButton);
    t.list("Levels")->item(7)->setCheckState(Qt::Unchecked); // "Исключения"
    QCOMPARE(report->count(), 0);
    QCOMPARE(entries(params),
             (QStringList{u("Код"), u("Наименование группировки"), u("Описание группировки")}));
    // A level item changes no column.
    QTest::mouseClick(t.button("BRight"), Qt::LeftButton);
    t.list("Levels")->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(entries(report), (QStringList{u("Код")}));
}

void TestReportWindow::headingsAndWidthsApplied()
{
    Window t;
    QVERIFY(t.show());
    QTest::mouseClick(t.button("BRightAll"), Qt::LeftButton);
    QListWidget* names = t.list("ColumnsName");
    QListWidget* widths = t.list("ColumnsWidth");
    auto* edit = t.get<QLineEdit>("frComboEdit1");
    auto* spin = t.get<QSpinBox>("RxSpinEdit1");
    // The editors show the selected column.
    clickEntry(t.list("ReportParameters"), 1);
    QCOMPARE(edit->text(), u("Наименование группировки"));
    QCOMPARE(spin->value(), 50);

    // A width selected, a new heading and width applied with the button.
    clickEntry(widths, 0);
    QCOMPARE(edit->text(), u("Код"));
    QCOMPARE(spin->value(), 20);
    edit->selectAll();
    typeText(edit, u("Код ОКВЭД"));
    spin->setValue(12);
    t.get<QAction>("frComboEdit1Button")->trigger();
    QCOMPARE(names->item(0)->text(), u("Код ОКВЭД"));
    QCOMPARE(widths->item(0)->text(), QStringLiteral("12"));
    QCOMPARE(t.list("ReportParameters")->item(0)->text(), u("Код"));

    // A double-click on a heading loads it and leaves up and down as they were.
    clickEntry(t.list("ReportParameters"), 2);
    QVERIFY(t.button("BUp")->isEnabled());
    doubleClickEntry(names, 3);
    QCOMPARE(edit->text(), u("Исключения"));
    QCOMPARE(widths->currentRow(), 3);
    // Enter in the editor applies as the button does, and presses no button of the dialog.
    edit->selectAll();
    typeText(edit, u("Искл."));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(names->item(3)->text(), u("Искл."));
    QVERIFY(t.w.isVisible());
    QVERIFY(t.reports().entryList(QDir::Files).isEmpty());

    // The choices a generation reads are those shown.
    const ReportChoices c = t.w.settings().choices();
    QCOMPARE(c.headings, entries(names));
    QCOMPARE(c.widths, entries(widths));
}

void TestReportWindow::reportAllCodesDisablesChoices()
{
    Window t;
    t.f.session.ReportAllCodes = true;
    QVERIFY(t.show());
    QVERIFY(!t.list("Levels")->isEnabled());
    QVERIFY(!t.get<QGroupBox>("RGCodes")->isEnabled());
    QCOMPARE(checks(t.list("Levels")), QList<bool>(8, true));
    QCOMPARE(checkedCaption(t.get<QGroupBox>("RGCodes")), u("   Все"));
    // Columns still move.
    QTest::mouseClick(t.button("BRight"), Qt::LeftButton);
    QVERIFY(t.button("FormButton")->isEnabled());

    // The option is read when the window is opened.
    t.f.session.ReportAllCodes = false;
    t.activate();
    QVERIFY(!t.list("Levels")->isEnabled());
    t.w.hide();
    QVERIFY(t.show());
    QVERIFY(t.list("Levels")->isEnabled());
    QVERIFY(t.get<QGroupBox>("RGCodes")->isEnabled());
}

void TestReportWindow::formButtonWritesWorkbookAndCloses()
{
    Window t;
    // The marked codes of level 1, the code and the renamed name column.
    showList(t.f, codes({"A", "A 01", "B", "C"}), codes({"A", "A 01", "C"}));
    t.f.session.list.CaptureCodeSets();
    QVERIFY(t.show());
    radio(t.get<QGroupBox>("RGCodes"), u("   Отмеченные"))->click();
    for (int i = 1; i < 6; ++i)
        t.list("Levels")->item(i)->setCheckState(Qt::Unchecked);
    clickEntry(t.list("Parameters"), 1);
    QTest::mouseClick(t.button("BRight"), Qt::LeftButton);
    QTest::mouseClick(t.button("BRight"), Qt::LeftButton);
    clickEntry(t.list("ColumnsName"), 0);
    t.get<QLineEdit>("frComboEdit1")->selectAll();
    typeText(t.get<QLineEdit>("frComboEdit1"), u("Наименование"));
    t.get<QAction>("frComboEdit1Button")->trigger();
    radio(t.get<QGroupBox>("RGOrientation"), u(" Landscape"))->click();

    QTest::mouseClick(t.button("FormButton"), Qt::LeftButton);
    QVERIFY(!t.w.isVisible());
    QCOMPARE(t.w.result(), int(QDialog::Accepted));
    QCOMPARE(t.f.host.prompts.log, QStringList());
    QCOMPARE(t.w.ReportRowCount(), 2);
    // In the user's documents folder, in "RAVK" made for it; the program's work folder gets none.
    const QStringList files = t.reports().entryList({QStringLiteral("*.xlsx")});
    QCOMPARE(files.size(), 1);
    QVERIFY(files.first().startsWith(QStringLiteral("OKVED_")));
    QVERIFY(QDir(t.f.session.WorkFolder).entryList({QStringLiteral("*.xlsx")}).isEmpty());
    const QString path = t.reports().filePath(files.first());
    QCOMPARE(t.opened, QStringList{path});
    // The status bar says where the file is.
    QCOMPARE(t.f.host.waitTexts.filter(u("Отчет записан")),
             QStringList{u("Отчет записан: ") + QDir::toNativeSeparators(path)});

    const XlsxSheet s = readXlsx(path);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.text(), u("Наименование\tКод\r\nСельское хозяйство\tA\r\nОбработка\tC\r\n"));
    QCOMPARE(s.orientation, QStringLiteral("landscape"));
}

// The workbook is written but nothing will open it (the desktop has no program for it, or its
// opener fails): the window has closed, the status bar and a message name the file, and the
// message's button opens its folder.
// When the folder cannot be opened either (the desktop has no program for folders), the user is
// told so with the folder's path to copy.
void TestReportWindow::nothingOpensTheWorkbook_data()
{
    QTest::addColumn<bool>("hasProgram");
    QTest::addColumn<bool>("openFolder");
    QTest::addColumn<bool>("folderOpens");
    QTest::newRow("no program, folder opened") << false << true << true;
    QTest::newRow("no program, message closed") << false << false << true;
    QTest::newRow("the opener fails") << true << true << true;
    QTest::newRow("no program, the folder does not open") << false << true << false;
}

void TestReportWindow::nothingOpensTheWorkbook()
{
    QFETCH(bool, hasProgram);
    QFETCH(bool, openFolder);
    QFETCH(bool, folderOpens);
    Window t;
    t.w.setProgramCheck([hasProgram] { return hasProgram; });
    t.opens = false;
    t.folderOpens = folderOpens;
    t.f.host.prompts.answers = {openFolder ? Prompter::Answer::Yes : Prompter::Answer::No};
    QVERIFY(t.show());
    QTest::mouseClick(t.button("BRightAll"), Qt::LeftButton);
    QTest::mouseClick(t.button("FormButton"), Qt::LeftButton);
    QVERIFY(!t.w.isVisible());
    const QStringList files = t.reports().entryList({QStringLiteral("*.xlsx")});
    QCOMPARE(files.size(), 1);
    const QString path = t.reports().filePath(files.first());
    QStringList told{QStringLiteral("offer: ") + reportNotOpenedText() + QStringLiteral(" | ") +
                     QDir::toNativeSeparators(path) + u(" | [Открыть папку]")};
    if (openFolder && !folderOpens)
        told << u("error: Открыть папку не удалось: на компьютере не назначена программа для "
                  "просмотра папок. Путь к папке можно скопировать отсюда: | ") +
                    QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    QCOMPARE(t.f.host.prompts.log, told);
    QCOMPARE(t.f.host.waitTexts.filter(u("Отчет записан")), QStringList{reportWrittenText(path)});
    QStringList expected;
    if (hasProgram)
        expected << path;
    if (openFolder)
        expected << QFileInfo(path).absolutePath();
    QCOMPARE(t.opened, expected);
    QCOMPARE(t.w.ReportRowCount(), 3);
}

// The window's own question to the desktop, answered by a stand-in xdg-mime put first on PATH:
// a named program opens the file; no answer gets the message instead.
void TestReportWindow::desktopAskedThroughXdgMime_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("a program for workbooks") << QByteArray("sheets.desktop") << true;
    QTest::newRow("no program") << QByteArray() << false;
}

void TestReportWindow::desktopAskedThroughXdgMime()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, opened);
    Window t;
    // The real question, not the fixture's stand-in.
    t.w.setProgramCheck(&desktopOpensWorkbooks);
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString asked = bin.filePath(QStringLiteral("asked"));
    const QString script = bin.filePath(QStringLiteral("xdg-mime"));
    QVERIFY(test::writeBytes(script, "#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(asked) +
                                         "'\necho '" + answer + "'\n"));
    QVERIFY(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);

    QVERIFY(t.show());
    QTest::mouseClick(t.button("BRightAll"), Qt::LeftButton);
    QTest::mouseClick(t.button("FormButton"), Qt::LeftButton);
    QVERIFY(!t.w.isVisible());
    QCOMPARE(test::readBytes(asked).trimmed(),
             QByteArray("query default application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    const QStringList files = t.reports().entryList({QStringLiteral("*.xlsx")});
    QCOMPARE(files.size(), 1);
    const QString path = t.reports().filePath(files.first());
    if (opened) {
        QCOMPARE(t.opened, QStringList{path});
        QCOMPARE(t.f.host.prompts.log, QStringList());
    } else {
        QCOMPARE(t.opened, QStringList{QFileInfo(path).absolutePath()});
        QCOMPARE(t.f.host.prompts.log.size(), 1);
        QVERIFY(t.f.host.prompts.log[0].startsWith(QStringLiteral("offer: ")));
    }
}

void TestReportWindow::windowStaysOpenWhenNothingIsWritten_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("rowCount");
    QTest::newRow("no marked code")
        << true << false << u("message: Отчет пустой... Проверьте Ваши установки.") << 0;
    QTest::newRow("no folder for reports") << false << true << u("error: Папка для отчетов «") << 3;
}

void TestReportWindow::windowStaysOpenWhenNothingIsWritten()
{
    QFETCH(bool, marked);
    QFETCH(bool, missingFolder);
    QFETCH(QString, told);
    QFETCH(int, rowCount);
    Window t;
    t.f.session.list.CaptureCodeSets();
    // A file stands where the documents folder should be: no folder can be made there.
    if (missingFolder)
        QVERIFY(test::writeBytes(UserFolder::documentsFolder(), "not a folder"));
    QVERIFY(t.show());
    if (marked)
        radio(t.get<QGroupBox>("RGCodes"), u("   Отмеченные"))->click();
    QTest::mouseClick(t.button("BRightAll"), Qt::LeftButton);
    QTest::mouseClick(t.button("FormButton"), Qt::LeftButton);
    QVERIFY(t.w.isVisible());
    QCOMPARE(t.f.host.prompts.log.size(), 1);
    QVERIFY2(t.f.host.prompts.log.first().startsWith(told),
             qPrintable(t.f.host.prompts.log.first()));
    QVERIFY(t.opened.isEmpty());
    QCOMPARE(t.w.ReportRowCount(), rowCount);
    QVERIFY(QDir(t.f.dir.path()).entryList({QStringLiteral("*.xlsx")}).isEmpty());
}

void TestReportWindow::helpOpensTheTopic()
{
    Window t;
    const QString help = t.f.dir.filePath(QStringLiteral("help.html"));
    QFile file(help);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body><h1>Contents</h1><h2 id=\"topic4\">Report</h2><p>Text</p>"
               "</body></html>");
    file.close();
    t.f.session.HelpPath = help;
    QVERIFY(t.show());
    QTest::mouseClick(t.button("BHelp"), Qt::LeftButton);
    HelpWindow* h = HelpWindow::instance(&t.w);
    QVERIFY(h->isVisible());
    QCOMPARE(h->browser()->source().fragment(), QStringLiteral("topic4"));
    QCOMPARE(t.f.host.prompts.log, QStringList());
    h->close();
}

QTEST_MAIN(TestReportWindow)
#include "tst_reportwindow.moc"
