// The options dialog and the panel layout: the stored "Options" applied at the first activation,
// the dialog's state on opening and what its OK writes and applies, the order of OK's steps and
// of ApplyOptions' handlers, its help topics, the font command and the window's resize.

#include "app/mainwindow.h"
#include "app/optionsdialog.h"
#include "card/codecard.h"
#include "card/codetreemodel.h"
#include "card/descriptiongrid.h"
#include "card/hierarchygrid.h"
#include "card/namesmodel.h"
#include "card/namespanel.h"
#include "card/textviewer.h"
#include "childwidget.h"
#include "classifier/classifiers.h"
#include "platform/config/registry.h"
#include "platform/ui/helpwindow.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testinstallation.h"
#include "worklist/listgrid.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

using namespace ravk;
using namespace ravk::test;

namespace
{

// A window started up, shown and activated: the stored options are applied.
struct Window {
    MainWindow form;
    // Points at the prompter after its ownership moves into form, so it stays valid only as long
    // as form lives; the tests read its log and queue its answers through it.
    RecordingPrompter* prompts = nullptr;
    // FormCreate's result; each test checks it before relying on the window.
    bool ok = false;
    explicit Window(QSize size = QSize(1000, 700))
    {
        // The raw pointer is taken before std::move hands the prompter to the form, since the
        // unique_ptr is empty afterwards.
        auto p = std::make_unique<RecordingPrompter>();
        prompts = p.get();
        form.setPrompter(std::move(p));
        ok = form.FormCreate();
        form.resize(size);
        form.show();
        // Activation is what applies the stored options, so the window is made active and the
        // queued events are processed here; a test that reads panels() right after construction
        // depends on this.
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
    }
    CodeCard* card() const { return form.card(); }
    // hierarchy, names, description, tree: which panels show.
    QList<bool> panels() const
    {
        // The order is hierarchy, names, description, tree; the data columns and the items array
        // in viewItemsFlipTheirPanels index the panels in the same order.
        return {card()->hierarchyGrid()->isVisible(), card()->namesBox()->isVisible(),
                card()->descriptionGrid()->isVisible(), card()->treePanel()->isVisible()};
    }
};

// OK_P gets two flat codes and OKDP a two-level pair; any other table falls back to smallOkved.
std::vector<Row> rowsFor(const QString& table)
{
    if (table == QLatin1String("OK_P"))
        return {{u("11442 5 01"), 1, QString(), u("Сварщик"), {}},
                {u("11453 4 02"), 1, QString(), u("Слесарь"), {}}};
    if (table == QLatin1String("OKDP"))
        return {{u("A 0000000"), 1, QString(), u("Раздел"), {}},
                {u("A 0100000"), 2, u("A 0000000"), u("Группа"), {}}};
    return smallOkved();
}

void storeOptions(const QString& table, const QString& value)
{
    Registry registry;
    // The value is written as a string, so the tests can store decimal ("151"), hex ("0x67") and
    // non-numeric ("abc") forms and see how the start-up parses each one.
    registry.writeString(classifierKey(table), QStringLiteral("Options"), value);
    QVERIFY(registry.save());
}

std::optional<qint64> storedOptions(const QString& table)
{
    // Empty when nothing is stored, which lets a test tell "Cancel wrote nothing" apart from a
    // written zero.
    return Registry().readInteger(classifierKey(table), QStringLiteral("Options"));
}

// Records the order in which the card's four panels are shown.
class ShowRecorder : public QObject
{
  public:
    QStringList shown;

  protected:
    // Returning false lets the Show event reach the panel as usual; the recorder only notes object
    // names, so the expected lists use names such as "GroupBoxTree".
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown << watched->objectName();
        return false;
    }
};

// The main window as the dialog sees it, recording what the dialog asks.
class RecordingOptionsHost : public OptionsHost
{
  public:
    // Holds the fixture by reference: the fixture must outlive the host, and session() and
    // prompter() hand out its members.
    explicit RecordingOptionsHost(SessionFixture& f) : m_f(f) {}
    Session& session() override { return m_f.session; }
    Prompter& prompter() override { return m_f.host.prompts; }
    // Returns the public field, so a test sets what the dialog opens on by assigning to shown.
    DisplayOptions shownOptions() const override { return shown; }
    // Each override records its call instead of acting, so a test can compare the exact sequence
    // OK produces; the bool arrives in arg as an int and prints as 0 or 1.
    void setQuickNames(bool quick) override
    {
        calls << QStringLiteral("setQuickNames %1").arg(quick);
    }
    void RefreshNamesPanel() override { calls << QStringLiteral("RefreshNamesPanel"); }
    void ApplyOptions() override { calls << QStringLiteral("ApplyOptions"); }
    void ScrollNamesToCode(const QString& code) override
    {
        calls << QStringLiteral("ScrollNamesToCode ") + code;
    }

    DisplayOptions shown;
    QStringList calls;

  private:
    SessionFixture& m_f;
};

} // namespace

class OptionsTest : public QObject
{
    Q_OBJECT

  private slots:
    void storedOptionsAppliedAndWrittenBack_data();
    void storedOptionsAppliedAndWrittenBack();
    void descriptionCaptionByClassifier_data();
    void descriptionCaptionByClassifier();
    void dialogAppliesAtOnceAndCancelChangesNothing();
    void okRunsInOrderAndStaysOpenWhenTheWriteFails_data();
    void okRunsInOrderAndStaysOpenWhenTheWriteFails();
    void applyOptionsShowsPanelsInOrder();
    void viewItemsFlipTheirPanels();
    void helpTopicByPage_data();
    void helpTopicByPage();
    void fontReachesTheListsButNotTheLastTwoViewers();
    void resizeRefillsOnlyTheQuickMode();
};

void OptionsTest::storedOptionsAppliedAndWrittenBack_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored"); // empty: no value
    QTest::addColumn<QList<bool>>("panels");
    QTest::addColumn<bool>("quick");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<bool>("reportAll");
    QTest::addColumn<qint64>("written"); // by OK without changes

    // What the start-up shows with no usable stored value: hierarchy and names only.
    const QList<bool> firstStart{true, true, false, false};
    const QList<bool> all{true, true, true, true};
    // Nothing stored: defaults apply, and OK writes them back as 0x27.
    QTest::newRow("first start") << u("OKVED") << QString() << firstStart << true << true << false
                                 << qint64(0x27);
    // A value that does not parse as a number is treated like no value at all.
    QTest::newRow("not a number") << u("OKVED") << u("abc") << firstStart << true << true << false
                                  << qint64(0x27);
    // 151 is 0x97 in decimal, so the stored string is parsed as a base-10 number.
    QTest::newRow("0x97") << u("OKVED") << u("151") << all << true << false << false
                          << qint64(0x97);
    // 0x97 | 0x108 is 0x19F; the bits the dialog does not hold are dropped on the way back, so OK
    // writes plain 0x97.
    QTest::newRow("0x97 with unused bits") << u("OKVED") << QString::number(0x97 | 0x108) << all
                                           << true << false << false << qint64(0x97);
    // Zero clears the quick mode and undo as well as every panel.
    QTest::newRow("everything off")
        << u("OKVED") << u("0") << QList<bool>{false, false, false, false} << false << false
        << false << qint64(0);
    // A "0x" prefix is parsed as hex; 0x67 is the default 0x27 plus 0x40, which turns reportAll
    // on.
    QTest::newRow("reports on every code")
        << u("OKVED") << u("0x67") << firstStart << true << true << true << qint64(0x67);
    // OK_P shows the stored tree, but the dialog neither offers nor writes it.
    QTest::newRow("0x97 for OK_P")
        << u("OK_P") << u("151") << all << true << false << false << qint64(0x17);
    // OKDP has no description grid: neither shown nor written.
    QTest::newRow("0x97 for OKDP") << u("OKDP") << u("151") << QList<bool>{true, true, false, true}
                                   << true << false << false << qint64(0x87);
}

void OptionsTest::storedOptionsAppliedAndWrittenBack()
{
    QFETCH(QString, table);
    QFETCH(QString, stored);
    QFETCH(QList<bool>, panels);
    QFETCH(bool, quick);
    QFETCH(bool, undo);
    QFETCH(bool, reportAll);
    QFETCH(qint64, written);

    TestInstallation inst(table, rowsFor(table));
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    // Storing only a non-empty value lets the first row start with the key absent.
    if (!stored.isEmpty())
        storeOptions(table, stored);
    // Built after the store is written, since the options are read at the window's first
    // activation.
    Window w;
    QVERIFY(w.ok);
    QCOMPARE(w.panels(), panels);
    Session& s = w.form.session();
    QCOMPARE(s.QuickNames, quick);
    QCOMPARE(w.card()->namesPanel()->quickMode(), quick);
    QCOMPARE(s.UndoEnabled, undo);
    QCOMPARE(s.ReportAllCodes, reportAll);
    // The ticks of the "Вид" items match the panels; a shown tree is built.
    QCOMPARE(w.form.action(Cmd::ShowHierarchy)->isChecked(), panels[0]);
    QCOMPARE(w.form.action(Cmd::ShowNames)->isChecked(), panels[1]);
    QCOMPARE(w.form.action(Cmd::ShowCodeTree)->isChecked(), panels[3]);
    QCOMPARE(w.card()->codeTree()->rowCount() > 0, panels[3]);

    // The dialog is built on the same form and opens on what the form currently shows; the two
    // radio buttons must always be opposite.
    OptionsDialog dialog(w.form, &w.form);
    const bool okdp = table == QLatin1String("OKDP");
    const bool okpdtr = table == QLatin1String("OK_P");
    QCOMPARE(child<QRadioButton>(&dialog, "RBGrQuick")->isChecked(), quick);
    QCOMPARE(child<QRadioButton>(&dialog, "RBGrSlow")->isChecked(), !quick);
    QCOMPARE(child<QCheckBox>(&dialog, "CBHierarchy")->isChecked(), panels[0]);
    QCOMPARE(child<QCheckBox>(&dialog, "CBNames")->isChecked(), panels[1]);
    // OKDP hides the description box; its caption is always taken from the "Вид" item.
    QCOMPARE(child<QCheckBox>(&dialog, "CBDescription")->isHidden(), okdp);
    QCOMPARE(child<QCheckBox>(&dialog, "CBDescription")->text(),
             w.form.action(Cmd::ShowDescription)->text());
    // Checked states are compared only for the boxes the dialog shows.
    if (!okdp)
        QCOMPARE(child<QCheckBox>(&dialog, "CBDescription")->isChecked(), panels[2]);
    QCOMPARE(child<QCheckBox>(&dialog, "CBTree")->isHidden(), okpdtr);
    if (!okpdtr)
        QCOMPARE(child<QCheckBox>(&dialog, "CBTree")->isChecked(), panels[3]);
    QCOMPARE(child<QCheckBox>(&dialog, "CBUndo")->isChecked(), undo);
    QCOMPARE(child<QCheckBox>(&dialog, "CBReportAll")->isChecked(), reportAll);

    // OK with nothing changed normalises the stored value to the written column: bad strings
    // become the defaults, and stray or unsupported bits are dropped.
    child<QPushButton>(&dialog, "BOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(storedOptions(table), std::optional<qint64>(written));
}

void OptionsTest::descriptionCaptionByClassifier_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("caption");
    QTest::newRow("OKP") << u("OKP") << u("Примечания");
    QTest::newRow("OKOF") << u("OKOF") << u("Группа амортизации");
    QTest::newRow("OKVED") << u("OKVED") << u("Описание группировки. Исключения");
}

// The "Вид" menu's description item and the dialog's box are named after what the classifier's
// description holds.
void OptionsTest::descriptionCaptionByClassifier()
{
    QFETCH(QString, table);
    QFETCH(QString, caption);
    TestInstallation inst(table, rowsFor(table));
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    QVERIFY(w.ok);
    // Both the caption and the visibility of the menu item are checked; the dialog's box must
    // repeat the same caption.
    QCOMPARE(w.form.action(Cmd::ShowDescription)->text(), caption);
    QVERIFY(w.form.action(Cmd::ShowDescription)->isVisible());
    OptionsDialog dialog(w.form, &w.form);
    QCOMPARE(child<QCheckBox>(&dialog, "CBDescription")->text(), caption);
}

void OptionsTest::dialogAppliesAtOnceAndCancelChangesNothing()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    Session& s = w.form.session();
    {
        // Scoped so the cancelled dialog is destroyed before the second one is opened on the same
        // form.
        OptionsDialog dialog(w.form, &w.form);
        child<QRadioButton>(&dialog, "RBGrSlow")->setChecked(true);
        child<QCheckBox>(&dialog, "CBHierarchy")->setChecked(false);
        child<QCheckBox>(&dialog, "CBDescription")->setChecked(true);
        child<QCheckBox>(&dialog, "CBTree")->setChecked(true);
        child<QCheckBox>(&dialog, "CBUndo")->setChecked(false);
        child<QCheckBox>(&dialog, "CBReportAll")->setChecked(true);
        child<QPushButton>(&dialog, "BCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // Cancel leaves the key absent, not rewritten with the unchanged defaults.
    QVERIFY(!storedOptions(u("OKVED")).has_value());
    QCOMPARE(w.panels(), (QList<bool>{true, true, false, false}));
    QVERIFY(s.QuickNames && s.UndoEnabled && !s.ReportAllCodes);

    // Another row is made current first, so the final checks can show that the refilled full-mode
    // panel lands on that code rather than on the first line.
    w.form.session().list.setCurrentRow(1);
    OptionsDialog dialog(w.form, &w.form);
    child<QRadioButton>(&dialog, "RBGrSlow")->setChecked(true);
    child<QCheckBox>(&dialog, "CBHierarchy")->setChecked(false);
    child<QCheckBox>(&dialog, "CBDescription")->setChecked(true);
    child<QCheckBox>(&dialog, "CBTree")->setChecked(true);
    child<QCheckBox>(&dialog, "CBUndo")->setChecked(false);
    child<QCheckBox>(&dialog, "CBReportAll")->setChecked(true);
    child<QPushButton>(&dialog, "BOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // 0x04 | 0x10 | 0x40 | 0x80 is 0xD4: the quick bit 0x01 is absent for the slow mode, and
    // hierarchy and undo are left out because they were unticked.
    QCOMPARE(storedOptions(u("OKVED")), std::optional<qint64>(0x04 | 0x10 | 0x40 | 0x80));
    QCOMPARE(w.panels(), (QList<bool>{false, true, true, true}));
    // OK builds the tree at once, not only at the next start.
    QCOMPARE(w.card()->codeTree()->rowCount(), 3);
    QVERIFY(!s.QuickNames);
    // In the full mode the names panel keeps its vertical scroll bar always on.
    QCOMPARE(w.card()->namesPanel()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!s.UndoEnabled);
    QVERIFY(s.ReportAllCodes);
    // The full mode lists every code, and the panel stands at the current code.
    QCOMPARE(w.card()->namesPanel()->namesModel()->lineCount(), 6);
    // codeLine returns a negative value when the code is not in the model, hence the check before
    // comparing rows.
    const int line =
        w.card()->namesPanel()->namesModel()->codeLine(w.form.session().list.currentCode());
    QVERIFY(line >= 0);
    QCOMPARE(w.card()->namesPanel()->currentIndex().row(), line);
}

void OptionsTest::okRunsInOrderAndStaysOpenWhenTheWriteFails_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("written") << true;
    QTest::newRow("registry cannot be written") << false;
}

void OptionsTest::okRunsInOrderAndStaysOpenWhenTheWriteFails()
{
    QFETCH(bool, writable);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldConfig = qgetenv("RAVK_CONFIG_DIR");
    const QString oldCwd = QDir::currentPath();
    // Restores the environment and working directory on every exit, including an early return from
    // a failed QVERIFY, so later tests see the usual store.
    const auto restore = qScopeGuard([&] {
        qputenv("RAVK_CONFIG_DIR", oldConfig);
        QDir::setCurrent(oldCwd);
    });
    // Both the config directory and the working directory point at the temporary folder, which is
    // also where Error.log is read from below.
    qputenv("RAVK_CONFIG_DIR", QFile::encodeName(dir.path()));
    QDir::setCurrent(dir.path());
    // A folder where the store should be: it can be neither read nor written.
    if (!writable)
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("registry.ini")));

    SessionFixture f(OKVED, smallOkved());
    // Makes B current, so OK's last step has a code to scroll the names panel to.
    QVERIFY(f.go(u("B")));
    RecordingOptionsHost host(f);
    // The dialog is built on the recording host, so OK's calls are recorded instead of acting on a
    // real window.
    OptionsDialog dialog(host);
    dialog.show();
    child<QRadioButton>(&dialog, "RBGrSlow")->setChecked(true);
    child<QPushButton>(&dialog, "BOK")->click();
    if (writable) {
        // Order of OK: the quick mode is set and the names panel refilled before the store is
        // written; ApplyOptions and the scroll come only after a successful write.
        QCOMPARE(host.calls, (QStringList{u("setQuickNames 0"), u("RefreshNamesPanel"),
                                          u("ApplyOptions"), u("ScrollNamesToCode B")}));
        // 0x26 is the first-start default 0x27 with the quick bit 0x01 cleared by choosing the
        // slow mode.
        QCOMPARE(Registry().readInteger(classifierKey(u("OKVED")), u("Options")),
                 std::optional<qint64>(0x26));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    } else {
        // When the write fails, the first two steps have already run, the dialog stays open, and
        // the error goes to Error.log with the classifier named rather than to a prompt.
        QCOMPARE(host.calls, (QStringList{u("setQuickNames 0"), u("RefreshNamesPanel")}));
        QVERIFY(dialog.isVisible());
        QFile log(dir.filePath(QStringLiteral("Error.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(u("OKVED")));
        QVERIFY(f.host.prompts.log.isEmpty());
    }
}

void OptionsTest::applyOptionsShowsPanelsInOrder()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    // Every panel starts hidden, so each Show event recorded afterwards is one that ApplyOptions
    // causes.
    storeOptions(u("OKVED"), u("0"));
    Window w;
    QCOMPARE(w.panels(), (QList<bool>{false, false, false, false}));
    ShowRecorder recorder;
    // The filters are installed in a different order from the expected one, so the recorded order
    // comes from ApplyOptions itself.
    for (QWidget* panel : {static_cast<QWidget*>(w.card()->treePanel()),
                           static_cast<QWidget*>(w.card()->hierarchyGrid()),
                           static_cast<QWidget*>(w.card()->namesBox()),
                           static_cast<QWidget*>(w.card()->descriptionGrid())})
        panel->installEventFilter(&recorder);
    // The store is changed under the running window: ApplyOptions re-reads it instead of reusing
    // what it read at start-up.
    storeOptions(u("OKVED"), u("0x97"));
    w.form.ApplyOptions();
    QCOMPARE(recorder.shown,
             (QStringList{u("GroupBoxTree"), u("StringGrid1"), u("GroupBox2"), u("StringGrid2")}));
    QCOMPARE(w.panels(), (QList<bool>{true, true, true, true}));
    // Applied again, the shown tree is built afresh: every node collapsed.
    CodeTreeModel* tree = w.card()->codeTree();
    // Expanding A raises its row count from the collapsed value; a second ApplyOptions must bring
    // it back to that value.
    tree->TreeView1Expanded(tree->findCode(u("A")));
    QCOMPARE(tree->rowCount(tree->findCode(u("A"))), 2);
    w.form.ApplyOptions();
    QCOMPARE(tree->rowCount(tree->findCode(u("A"))), 1);
}

// A click on a "Вид" item shows or hides its panel and flips its tick once.
void OptionsTest::viewItemsFlipTheirPanels()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    const QList<bool> start{true, true, false, false};
    QCOMPARE(w.panels(), start);
    // Same order as panels(), so items[i] flips panels()[i].
    const Cmd items[] = {Cmd::ShowHierarchy, Cmd::ShowNames, Cmd::ShowDescription,
                         Cmd::ShowCodeTree};
    // Each item is triggered twice: the first trigger flips only its own panel and tick, the
    // second restores the start before the next item is tried.
    for (int i = 0; i < 4; ++i) {
        QAction* item = w.form.action(items[i]);
        item->trigger();
        QList<bool> flipped = start;
        flipped[i] = !start[i];
        QCOMPARE(w.panels(), flipped);
        QCOMPARE(item->isChecked(), flipped[i]);
        item->trigger();
        QCOMPARE(w.panels(), start);
        QCOMPARE(item->isChecked(), start[i]);
    }
}

void OptionsTest::helpTopicByPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("anchor");
    // The first two pages share one help topic; only the third has its own.
    QTest::newRow("names") << 0 << u("topic5");
    QTest::newRow("panels") << 1 << u("topic5");
    QTest::newRow("speed") << 2 << u("topic6");
}

void OptionsTest::helpTopicByPage()
{
    QFETCH(int, page);
    QFETCH(QString, anchor);
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w;
    OptionsDialog dialog(w.form, &w.form);
    dialog.show();
    // The page is chosen before Help is clicked, because the anchor follows the current page.
    child<QTabWidget>(&dialog, "PageControl1")->setCurrentIndex(page);
    QPushButton* help = child<QPushButton>(&dialog, "BHelp");
    QCOMPARE(help->text(), u("&Help"));
    help->click();
    HelpWindow* window = HelpWindow::instance(&dialog);
    QVERIFY(window->isVisible());
    QCOMPARE(window->browser()->source().fragment(), anchor);
    // Help opens the session's help file; the empty log shows no error was prompted.
    QCOMPARE(window->currentFile(), w.form.session().HelpPath);
    QVERIFY(w.prompts->log.isEmpty());
    window->close();
}

void OptionsTest::fontReachesTheListsButNotTheLastTwoViewers()
{
    TestInstallation inst(u("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(15);
    QFont viewerDefault;
    {
        Window w;
        CodeCard* card = w.card();
        const auto viewerFont = [card](int i) {
            return card->viewer(i)->findChild<QTextEdit*>(QStringLiteral("Memo1"))->font();
        };
        // Viewer 3's font, taken before any change, is the baseline for viewers 3 and 4.
        viewerDefault = viewerFont(3);
        // The list grid's row height is kept to show later that rows grow with the larger font.
        const int rowHeight = w.form.listGrid()->verticalHeader()->defaultSectionSize();

        // Cancelled: nothing changes.
        w.form.action(Cmd::Font)->trigger();
        // The font dialog is asked once, on the starting font; with no font queued in the prompter
        // nothing is chosen.
        QCOMPARE(w.prompts->log, QStringList{u("font: MS Sans Serif 8")});
        QVERIFY(w.form.listGrid()->font() != chosen);

        // The queued font is the prompter's answer to the next font request.
        w.prompts->fonts.push_back(chosen);
        w.form.action(Cmd::Font)->trigger();
        QCOMPARE(w.form.listGrid()->font(), chosen);
        QCOMPARE(card->hierarchyGrid()->font(), chosen);
        QCOMPARE(card->descriptionGrid()->font(), chosen);
        QCOMPARE(card->namesPanel()->font(), chosen);
        // Viewers 0 to 2 take the chosen font; viewers 3 and 4 keep their own.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(viewerFont(i), chosen);
        for (int i = 3; i < 5; ++i)
            QCOMPARE(viewerFont(i), viewerDefault);
        // The list grid's rows take the new font's height; the names panel was refilled.
        QVERIFY(w.form.listGrid()->verticalHeader()->defaultSectionSize() > rowHeight);
        // The names panel was refilled with the new font: its line height equals the chosen font's
        // height, 15 points here.
        QCOMPARE(card->namesPanel()->lineHeight(), QFontMetrics(chosen).height());
        // The dialog opens next on its last choice.
        w.form.action(Cmd::Font)->trigger();
        QCOMPARE(w.prompts->log.last(), u("font: DejaVu Serif 15"));
        QCOMPARE(w.form.listGrid()->font(), chosen);
        // Answers the prompt raised on closing so that close() returns true and the next window
        // starts fresh.
        w.prompts->answers.push_back(Prompter::Answer::No);
        QVERIFY(w.form.close());
    }
    // The font is not stored: the next start has the default fonts.
    Window again;
    // A new window after the first one is destroyed: the chosen font is not stored.
    QVERIFY(again.form.listGrid()->font() != chosen);
    QVERIFY(again.card()->namesPanel()->font() != chosen);
    QCOMPARE(again.prompts->log, QStringList());
    again.form.action(Cmd::Font)->trigger();
    // The dialog opens on the starting font again, not on the last choice of the previous run.
    QCOMPARE(again.prompts->log, QStringList{u("font: MS Sans Serif 8")});
}

void OptionsTest::resizeRefillsOnlyTheQuickMode()
{
    std::vector<Row> rows = smallOkved();
    // Sixty flat codes D00 to D59, padded to two digits, make the list longer than the window can
    // show, so the quick mode's line count depends on the height.
    for (int i = 0; i < 60; ++i)
        rows.push_back(Row{QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')),
                           1,
                           QString(),
                           QStringLiteral("name %1").arg(i),
                           {}});
    TestInstallation inst(u("OKVED"), rows);
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    // A short window, so the first fill shows fewer lines than the taller size will.
    Window w(QSize(1000, 500));
    NamesModel* names = w.card()->namesPanel()->namesModel();
    const int shortLines = names->lineCount();
    QVERIFY(shortLines > 0);
    // Quick mode: a taller window shows more codes.
    w.form.resize(1000, 900);
    QCoreApplication::processEvents();
    QVERIFY(names->lineCount() > shortLines);

    // Full mode: a resize leaves the list on its row and the panel as it was filled.
    w.form.setQuickNames(false);
    w.form.RefreshNamesPanel();
    w.form.session().list.setCurrentRow(20);
    // In the full mode a resize keeps the list on row 20 and does not refill the panel.
    w.form.resize(1000, 600);
    QCoreApplication::processEvents();
    QCOMPARE(w.form.session().list.currentRow(), 20);
    // The full mode holds two lines for each code in the list, whatever the window's height.
    QCOMPARE(names->lineCount(), 2 * w.form.session().list.count());
}

QTEST_MAIN(OptionsTest)
#include "tst_options.moc"
