// ОКПД2 products and ОКВЭД2 activities side by side in the running window: the row the description
// grid adds for the other classifier, on the real data of both; the arguments its link gives the
// second copy, and the second copy taking a --codes list; nothing shown for the 2001 edition of
// ОКВЭД, for another classifier that is not installed or whose database does not open.
#include "app/forwardedrequests.h"
#include "app/instancelink.h"
#include "app/mainwindow.h"
#include "card/codecard.h"
#include "card/descriptiongrid.h"
#include "card/pairedclassifier.h"
#include "classifier/classifiers.h"
#include "platform/config/registry.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testinstallation.h"
#include "worklist/codeset.h"

#include <QAction>
#include <QFile>
#include <QTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

QString dataFile(const char* name)
{
    return QStringLiteral(RAVK_SHARED_DATA_DIR "/") + QString::fromLatin1(name);
}

bool haveData()
{
    return QFile::exists(dataFile("okpd2014/OKPD.csv")) &&
           QFile::exists(dataFile("okved2014/OKVED.csv")) &&
           QFile::exists(dataFile("okved2001/OKVED.csv"));
}

// The window started on `table`, the description grid shown; the second copies it would start
// are recorded, not started.
struct Window {
    MainWindow form;
    RecordingPrompter* prompts = nullptr;
    QList<QStringList> started;
    bool ok = false;

    // `tick`: the description grid's "Вид" item ticked, as a user ticks it.
    explicit Window(const QString& table, bool tick = true)
    {
        auto p = std::make_unique<RecordingPrompter>();
        prompts = p.get();
        form.setPrompter(std::move(p));
        form.setStartClassifier(table);
        form.setCopyStarter([this](const QStringList& arguments) {
            started << arguments;
            return true;
        });
        ok = form.FormCreate();
        if (!ok)
            return;
        form.resize(1000, 700);
        form.show();
        if (tick && !form.action(Cmd::ShowDescription)->isChecked())
            form.action(Cmd::ShowDescription)->trigger();
        QCoreApplication::processEvents();
    }
    WorkingList& list() { return form.session().list; }
    DescriptionGrid* grid() { return form.card()->descriptionGrid(); }
    // `code` current, as "Найти код" makes it.
    void show(const QString& code) { form.showCode(code); }
    QStringList codes()
    {
        QStringList out;
        for (int r = 0; r < list().count(); ++r)
            out << list().codeAt(r);
        return out;
    }
    // A click at the start of the text of `row`, where a row link begins.
    void clickRowText(int row)
    {
        const QRect rect = grid()->visualRect(grid()->model()->index(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 6, rect.center().y()));
    }
};

int logLines(const TestInstallation& inst, const QString& words)
{
    QFile f(inst.errorLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromUtf8(f.readAll()).count(words));
}

const QString kLogWords = QStringLiteral("Products and activities are not shown");

} // namespace

class TestPairedClassifiers : public QObject
{
    Q_OBJECT

  private slots:
    void groupCountWords_data();
    void groupCountWords();
    void bothDirectionsOnRealData();
    void secondCopyTakesTheCodes();
    void nothingWithTheOldEdition();
    void otherNotInstalledOrBroken();
    void rowShownWithoutTheTick();
};

void TestPairedClassifiers::groupCountWords_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << u("1 группировка");
    QTest::newRow("2") << 2 << u("2 группировки");
    QTest::newRow("4") << 4 << u("4 группировки");
    QTest::newRow("5") << 5 << u("5 группировок");
    QTest::newRow("10") << 10 << u("10 группировок");
    QTest::newRow("11") << 11 << u("11 группировок");
    QTest::newRow("12") << 12 << u("12 группировок");
    QTest::newRow("14") << 14 << u("14 группировок");
    QTest::newRow("21") << 21 << u("21 группировка");
    QTest::newRow("22") << 22 << u("22 группировки");
    QTest::newRow("111") << 111 << u("111 группировок");
    QTest::newRow("112") << 112 << u("112 группировок");
    QTest::newRow("101") << 101 << u("101 группировка");
    QTest::newRow("1004") << 1004 << u("1004 группировки");
}

void TestPairedClassifiers::groupCountWords()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(groupCountText(count), text);
}

void TestPairedClassifiers::bothDirectionsOnRealData()
{
    if (!haveData())
        QSKIP("the real classifier data is not there");
    const std::vector<Row> okpd = rowsFromCsv(dataFile("okpd2014/OKPD.csv"));
    TestInstallation inst(u("OKPD"), okpd, {u("Include"), u("Exclude")});
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(inst.addClassifier(u("OKVED"), rowsFromCsv(dataFile("okved2014/OKVED.csv")),
                               {u("GROUP_NAME"), u("ISKL")}));

    {
        // A product: its activity, code and name, as a link to it in ОКВЭД2.
        Window w(u("OKPD"));
        QVERIFY(w.ok);
        w.show(u("01.11.11.110"));
        QCOMPARE(w.list().currentCode(), u("01.11.11.110"));
        QCOMPARE(w.grid()->rowCount(), 3);
        QCOMPARE(w.grid()->text(2, 0), u("Вид деятельности (ОКВЭД2)"));
        QVERIFY2(w.grid()->text(2, 1).startsWith(u("A 01.11 Выращивание зерновых")),
                 qPrintable(w.grid()->text(2, 1)));
        QVERIFY(w.grid()->isRowLink(2));
        w.clickRowText(2);
        QCOMPARE(w.started, (QList<QStringList>{{u("-c"), u("OKVED"), u("--code"), u("A 01.11")}}));

        // Under 19.30 ОКВЭД2 has no group 19.30: the subclass.
        w.show(u("19.30.1"));
        QVERIFY2(w.grid()->text(2, 1).startsWith(u("C 19.3 ")), qPrintable(w.grid()->text(2, 1)));
        // Above the group level: the row stays, with nothing in it.
        w.show(u("01.1"));
        QCOMPARE(w.list().currentCode(), u("01.1"));
        QCOMPARE(w.grid()->text(2, 1), QString());
        QVERIFY(!w.grid()->isRowLink(2));
        w.clickRowText(2);
        QCOMPARE(w.started.size(), 1);
        QVERIFY(w.prompts->log.isEmpty());
    }
    {
        // An activity: how many products, as a link to their list in ОКПД2.
        Window w(u("OKVED"));
        QVERIFY(w.ok);
        QStringList expected;
        for (const Row& r : okpd) {
            if (r.level >= 5 && r.code.startsWith(u("01.11")))
                expected << r.code;
        }
        expected.sort();
        w.show(u("A 01.11.1"));
        QCOMPARE(w.list().currentCode(), u("A 01.11.1"));
        QCOMPARE(w.grid()->text(2, 0), u("Продукция (ОКПД2)"));
        QCOMPARE(w.grid()->text(2, 1), groupCountText(int(expected.size())));
        QVERIFY(w.grid()->isRowLink(2));
        w.clickRowText(2);
        QCOMPARE(w.started.size(), 1);
        const QStringList args = w.started.first();
        QCOMPARE(args.mid(0, 3), (QStringList{u("-c"), u("OKPD"), u("--codes")}));
        QVERIFY(args.value(3).startsWith(inst.workFolder()));
        QFile file(args.value(3));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 expected);

        // A group ОКПД2 does not use: no products, no link.
        w.show(u("C 19.31"));
        QCOMPARE(w.grid()->text(2, 1), u("нет группировок"));
        QVERIFY(!w.grid()->isRowLink(2));
        // A subclass is above the group level.
        w.show(u("A 01.1"));
        QCOMPARE(w.grid()->text(2, 1), QString());
        QVERIFY(w.prompts->log.isEmpty());
    }
    QCOMPARE(logLines(inst, kLogWords), 0);
}

void TestPairedClassifiers::secondCopyTakesTheCodes()
{
    // What the second copy is given: the first run's list file, handed over by a later run.
    TestInstallation inst(u("OKPD"), {{u("A"), 1, QString(), u("ПРОДУКЦИЯ"), {}},
                                      {u("01"), 3, u("A"), u("Продукция"), {}},
                                      {u("01.1"), 4, u("01"), u("Культуры"), {}},
                                      {u("01.11"), 5, u("01.1"), u("Зерновые"), {}},
                                      {u("01.11.1"), 6, u("01.11"), u("Пшеница"), {}},
                                      {u("01.12"), 5, u("01.1"), u("Рис"), {}}});
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    Window w(u("OKPD"));
    QVERIFY(w.ok);
    const QStringList before = w.codes();
    PairedRow row;
    row.table = u("OKPD");
    row.codes = QStringList{u("01.11"), u("01.11.1")};
    QString error;
    const QStringList args = pairedCopyArguments(row, inst.workFolder(), &error);
    QVERIFY2(!args.isEmpty(), qPrintable(error));

    ForwardedRequests requests(w.form);
    requests.setReady();
    requests.addForwarded({args, QStringLiteral("/")});
    QTRY_COMPARE(requests.pending(), 0);
    QCOMPARE(w.codes(), row.codes);
    // The list it had is a step of undo.
    QVERIFY(w.form.action(Cmd::Undo)->isEnabled());
    w.form.action(Cmd::Undo)->trigger();
    QCOMPARE(w.codes(), before);
    QVERIFY(w.prompts->log.isEmpty());

    // A file of codes this classifier does not have leaves the list as it was.
    row.codes = QStringList{u("A 01.11"), u("99.99")};
    const QStringList foreign = pairedCopyArguments(row, inst.workFolder(), &error);
    requests.addForwarded({foreign, QStringLiteral("/")});
    QTRY_COMPARE(requests.pending(), 0);
    QCOMPARE(w.codes(), before);
    QCOMPARE(w.prompts->log.size(), 1);
    QVERIFY2(w.prompts->log.first().contains(u("нет кодов классификатора")),
             qPrintable(w.prompts->log.first()));
}

void TestPairedClassifiers::nothingWithTheOldEdition()
{
    if (!haveData())
        QSKIP("the real classifier data is not there");
    TestInstallation inst(u("OKPD"), rowsFromCsv(dataFile("okpd2014/OKPD.csv")),
                          {u("Include"), u("Exclude")});
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    QVERIFY(inst.addClassifier(u("OKVED"), rowsFromCsv(dataFile("okved2001/OKVED.csv")),
                               {u("GROUP_NAME"), u("ISKL")}));
    {
        Window w(u("OKPD"));
        QVERIFY(w.ok);
        for (const QString& code : {u("01.11.11.110"), u("01.11"), u("62.01.11.000")}) {
            w.show(code);
            QCOMPARE(w.list().currentCode(), code);
            QCOMPARE(w.grid()->rowCount(), 2);
            QVERIFY(!w.form.card()->pairedRow());
        }
        QVERIFY(w.prompts->log.isEmpty());
    }
    {
        Window w(u("OKVED"));
        QVERIFY(w.ok);
        w.show(u("A 01.11"));
        QCOMPARE(w.list().currentCode(), u("A 01.11"));
        QCOMPARE(w.grid()->rowCount(), 2);
    }
    // Once per run, saying why.
    QCOMPARE(logLines(inst, kLogWords), 2);
    QCOMPARE(logLines(inst, u("are not editions of one system")), 2);
}

void TestPairedClassifiers::otherNotInstalledOrBroken()
{
    const std::vector<Row> rows{{u("A"), 1, QString(), u("ПРОДУКЦИЯ"), {}},
                                {u("01"), 3, u("A"), u("Продукция"), {}},
                                {u("01.1"), 4, u("01"), u("Культуры"), {}},
                                {u("01.11"), 5, u("01.1"), u("Зерновые"), {}}};
    TestInstallation inst(u("OKPD"), rows);
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    {
        // Not installed: nothing shown, nothing said.
        Window w(u("OKPD"));
        QVERIFY(w.ok);
        w.show(u("01.11"));
        QCOMPARE(w.list().currentCode(), u("01.11"));
        QCOMPARE(w.grid()->rowCount(), 2);
        QVERIFY(w.prompts->log.isEmpty());
    }
    QCOMPARE(logLines(inst, kLogWords), 0);

    // Installed, but its database is gone: nothing shown, the log says why once.
    QVERIFY(inst.addClassifier(u("OKVED"), {{u("A"), 1, QString(), u("СЕЛЬСКОЕ ХОЗЯЙСТВО"), {}},
                                            {u("A 01.11"), 4, u("A"), u("Зерновые"), {}}}));
    QVERIFY(QFile::remove(Registry().readString(classifierKey(u("OKVED")), u("Path"))));
    {
        Window w(u("OKPD"));
        QVERIFY(w.ok);
        w.show(u("01.11"));
        w.show(u("01.1"));
        w.show(u("01.11"));
        QCOMPARE(w.list().currentCode(), u("01.11"));
        QCOMPARE(w.grid()->rowCount(), 2);
        QVERIFY(w.prompts->log.isEmpty());
    }
    QCOMPARE(logLines(inst, kLogWords), 1);
    QCOMPARE(logLines(inst, u("OKVED cannot be opened")), 1);
}

// The description grid's item is off by default: the other classifier's row is shown all the
// same, alone, the grid one row high; ticked, the classifier's own rows come above it.
void TestPairedClassifiers::rowShownWithoutTheTick()
{
    TestInstallation inst(u("OKPD"), {{u("A"), 1, QString(), u("ПРОДУКЦИЯ"), {}},
                                      {u("01"), 3, u("A"), u("Продукция"), {}},
                                      {u("01.1"), 4, u("01"), u("Культуры"), {}},
                                      {u("01.11"), 5, u("01.1"), u("Зерновые"), {}}});
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    {
        // Without the other classifier: the grid stays hidden until it is ticked.
        Window w(u("OKPD"), false);
        QVERIFY(w.ok);
        w.show(u("01.11"));
        QVERIFY(!w.grid()->isVisible());
    }
    QVERIFY(inst.addClassifier(u("OKVED"), {{u("A"), 1, QString(), u("СЕЛЬСКОЕ ХОЗЯЙСТВО"), {}},
                                            {u("A 01"), 2, u("A"), u("Растениеводство"), {}},
                                            {u("A 01.1"), 3, u("A 01"), u("Культуры"), {}},
                                            {u("A 01.11"), 4, u("A 01.1"), u("Зерновые"), {}}}));
    Window w(u("OKPD"), false);
    QVERIFY(w.ok);
    QAction* item = w.form.action(Cmd::ShowDescription);
    QVERIFY(!item->isChecked());
    const auto onlyThePairedRow = [&] {
        QVERIFY(w.grid()->isVisible());
        QCOMPARE(w.grid()->rowCount(), 3);
        QVERIFY(w.grid()->isRowHidden(0));
        QVERIFY(w.grid()->isRowHidden(1));
        QVERIFY(!w.grid()->isRowHidden(2));
        QCOMPARE(w.grid()->layoutHeight(), w.grid()->rowHeight(2) + 5);
    };
    w.show(u("01.11"));
    QCOMPARE(w.list().currentCode(), u("01.11"));
    onlyThePairedRow();
    QCOMPARE(w.grid()->text(2, 0), u("Вид деятельности (ОКВЭД2)"));
    QCOMPARE(w.grid()->text(2, 1), u("A 01.11 Зерновые"));
    QVERIFY(w.grid()->isRowLink(2));
    w.clickRowText(2);
    QCOMPARE(w.started, (QList<QStringList>{{u("-c"), u("OKVED"), u("--code"), u("A 01.11")}}));

    // Ticked: the product's own rows above it, the grid sized to all three.
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(!w.grid()->isRowHidden(0));
    QVERIFY(!w.grid()->isRowHidden(1));
    QCOMPARE(w.grid()->layoutHeight(),
             cardLayout(OKPD).descriptionHeight + w.grid()->rowHeight(2) + 1);
    // Off again: the row alone.
    item->trigger();
    onlyThePairedRow();
    // It follows the current code while the item is off.
    w.show(u("01.1"));
    QCOMPARE(w.list().currentCode(), u("01.1"));
    QCOMPARE(w.grid()->text(2, 1), QString());
    onlyThePairedRow();
    QVERIFY(w.prompts->log.isEmpty());
}

QTEST_MAIN(TestPairedClassifiers)
#include "tst_pairedclassifiers.moc"
