// The context search window driven through its widgets: the search field items per classifier,
// the search button, searches on real ОКПД data, the search among found codes, the four list
// operations and the save, and the messages. The last case opens it from a real main window.

#include "app/mainwindow.h"
#include "childwidget.h"
#include "classifier/classifiers.h"
#include "fakewindowhost.h"
#include "install/csvreader.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "search/contextsearch.h"
#include "search/contextsearchwindow.h"
#include "search/foundcodes.h"
#include "testfiles.h"
#include "testinstallation.h"
#include "worklist/codeset.h"
#include "worklist/setoperation.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Object names of the five search-field menu items. visibleItems and checkedItems both walk this
// array, so their results always come in this order, whatever the menu layout.
const char* const kFieldNames[] = {"MSRGroup", "MSRDescription", "MSRExcl", "MSRIncl", "MSRPost"};

// The window over a session fixture, opened as the main window opens it.
struct Window {
    // The members are built in declaration order: the fixture first, then the host built over it,
    // then the window built over the host. Moving w or host above f would hand them an
    // unconstructed fixture.
    SessionFixture f;
    FakeWindowHost host{f};
    ContextSearchWindow w{host, nullptr};

    // Only the fixture takes the arguments. textColumns defaults to empty; the real-ОКПД tests and
    // messages pass captions for the extra text columns.
    Window(int classifier, const std::vector<Row>& rows, const QStringList& textColumns = {})
        : f(classifier, rows, textColumns)
    {
    }

    // The source_location default is evaluated at the test's call site, not inside this helper,
    // and is passed on to ravk::test::child.
    template <typename T>
    T* child(const char* name,
             const std::source_location where = std::source_location::current()) const
    {
        return ravk::test::child<T>(&w, name, where);
    }
    QAction* action(const char* name) const { return child<QAction>(name); }
    QLineEdit* edit() const { return child<QLineEdit>("ContextString"); }
    QPushButton* searchButton() const { return child<QPushButton>("BSearch"); }
    // The operations menu is judged by its menu action. The tests read it as "the found list can
    // be acted on".
    bool execEnabled() const
    {
        QMenu* exec = child<QMenu>("MFExec");
        return exec->menuAction()->isEnabled();
    }
    // Label2 holds the count of found codes as text, e.g. "0" after an empty search.
    QString count() const { return child<QLabel>("Label2")->text(); }

    // The opener: capture the list, then show the window.
    void open(bool inFound = false)
    {
        // The list's code sets are captured before the window is shown. The recorded calls and
        // prompts are then cleared, so every test's assertions see only what happens after
        // opening.
        f.session.list.CaptureCodeSets();
        w.setSearchInFound(inFound);
        w.show();
        host.calls.clear();
        f.host.prompts.log.clear();
    }
    // Puts the text in (keys cannot type Cyrillic), then releases a key as typing does.
    void type(const QString& text)
    {
        edit()->setText(text);
        QTest::keyRelease(edit(), Qt::Key_End);
    }
    void check(const char* item, bool on)
    {
        // trigger toggles a checkable action, so it is called only when the state differs. An
        // unconditional trigger would flip an item that is already right.
        if (action(item)->isChecked() != on)
            action(item)->trigger();
    }
    QStringList search(const QString& text)
    {
        type(text);
        // The slot is called directly rather than clicking the button, so a search also runs for
        // texts that leave the button disabled, as the control-character case in messages needs.
        w.BSearchClick();
        return found();
    }
    QStringList found() const
    {
        QStringList out;
        // Codes are read in model row order, so comparisons against sorted lists also check the
        // window's order.
        const FoundCodesModel& m = w.foundCodes();
        for (int r = 0; r < m.count(); ++r)
            out << m.codeAt(r);
        return out;
    }
    // Captions are returned here, while checkedItems returns object names; each test compares
    // against the matching form.
    QStringList visibleItems() const
    {
        QStringList out;
        for (const char* n : kFieldNames) {
            if (action(n)->isVisible())
                out << action(n)->text();
        }
        return out;
    }
    QStringList checkedItems() const
    {
        QStringList out;
        for (const char* n : kFieldNames) {
            if (action(n)->isChecked())
                out << QString::fromLatin1(n);
        }
        return out;
    }
};

// What the card shows after the working list has been rebuilt.
const QStringList kCardAfterARebuild{QStringLiteral("ShowCurrentCode"),
                                     QStringLiteral("RefreshNamesPanel")};

// Prompts are logged as "message: " followed by the text, so expected log entries are built the
// same way.
QString nothingFound()
{
    return QStringLiteral("message: ") + nothingFoundMessage();
}

} // namespace

// Each private slot is a test case. A slot ending in _data supplies rows for the slot of the same
// name, which reads them with QFETCH.
class ContextWindowTest : public QObject
{
    Q_OBJECT

  private slots:
    void fieldItemsPerClassifier_data();
    void fieldItemsPerClassifier();
    void fieldItemsAcrossShowings();
    void searchButtonFollowsText();
    void unionAgainstIntersectionOnRealOkpd_data();
    void unionAgainstIntersectionOnRealOkpd();
    void longTextsOnRealOkpd();
    void searchInFoundNeverFindsMarked();
    void operations_data();
    void operations();
    void saveToDisk();
    void textAsTyped_data();
    void textAsTyped();
    void messages();
    void resultListShowsColumnsOfCodes();
    void openedFromMainWindow();
};

void ContextWindowTest::fieldItemsPerClassifier_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QStringList>("visible");
    // Each row's list starts with the names caption, which every classifier shows, followed by
    // that classifier's extra captions. OKDP and TNVDR show the names item alone.
    const auto row = [](int c, std::initializer_list<const char*> captions) {
        QStringList l{u("Наименования группировок")};
        for (const char* t : captions)
            l << u(t);
        QTest::newRow(tableNameAt(c).toLatin1().constData()) << c << l;
    };
    row(OKDP, {});
    row(OKVED, {"Описание группировки", "Исключения"});
    row(OKP, {"Примечание", "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"});
    row(OKOF, {"Группа амортизации", "Примечание"});
    row(ENAO, {"Примечание"});
    row(EKPS, {"Описание группировки", "Исключения", "Федеральные органы"});
    row(OKPD, {"Группировка не включает", "Группировка включает"});
    row(TNVDR, {});
}

void ContextWindowTest::fieldItemsPerClassifier()
{
    QFETCH(int, classifier);
    QFETCH(QStringList, visible);
    // The same small ОКВЭД rows serve every classifier, because only the menu items are checked
    // here.
    Window t(classifier, smallOkved());
    t.open();
    QCOMPARE(t.visibleItems(), visible);
    QCOMPARE(t.checkedItems(), QStringList{QStringLiteral("MSRGroup")});
    // The names item alone cannot be unchecked.
    t.action("MSRGroup")->trigger();
    // Triggering the only checked item leaves it checked, so at least one field always stays
    // chosen.
    QCOMPARE(t.checkedItems(), QStringList{QStringLiteral("MSRGroup")});
    // No search has run yet, so the operations menu is off and the count reads zero.
    QVERIFY(!t.execEnabled());
    QCOMPARE(t.count(), QStringLiteral("0"));
}

void ContextWindowTest::fieldItemsAcrossShowings()
{
    Window t(OKP, smallOkved());
    t.open();
    // Two checked: either can go; the last one stays.
    t.action("MSRPost")->trigger();
    QCOMPARE(t.checkedItems(),
             (QStringList{QStringLiteral("MSRGroup"), QStringLiteral("MSRPost")}));
    t.action("MSRGroup")->trigger();
    QCOMPARE(t.checkedItems(), QStringList{QStringLiteral("MSRPost")});
    // MSRPost is now the only checked item, so triggering it changes nothing.
    t.action("MSRPost")->trigger();
    QCOMPARE(t.checkedItems(), QStringList{QStringLiteral("MSRPost")});
    t.action("MSRIncl")->trigger();
    // Choosing MFPer unchecks MFOb: the two methods exclude each other.
    t.action("MFPer")->trigger();
    QVERIFY(!t.action("MFOb")->isChecked());
    t.type(u("молоко"));
    t.w.close();

    // The same window opened for ОКПД: its own captions, the names alone checked, the text and
    // the method kept.
    t.f.session.classifier = OKPD;
    t.open();
    QCOMPARE(t.visibleItems(),
             (QStringList{u("Наименования группировок"), u("Группировка не включает"),
                          u("Группировка включает")}));
    QCOMPARE(t.action("MSRExcl")->text(), u("Группировка не включает"));
    QCOMPARE(t.action("MSRIncl")->text(), u("Группировка включает"));
    QVERIFY(!t.action("MSRDescription")->isVisible());
    QVERIFY(!t.action("MSRPost")->isVisible());
    QCOMPARE(t.checkedItems(), QStringList{QStringLiteral("MSRGroup")});
    QVERIFY(t.action("MFPer")->isChecked());
    QCOMPARE(t.edit()->text(), u("молоко"));
    // The kept text passes the length check again on reopening, so the button is enabled.
    QVERIFY(t.searchButton()->isEnabled());
}

void ContextWindowTest::searchButtonFollowsText()
{
    Window t(OKVED, smallOkved());
    t.open();
    QLineEdit* edit = t.edit();
    QPushButton* button = t.searchButton();
    QVERIFY(!button->isEnabled());
    // " ab" trims to two characters and leaves the button off; a third character turns it on. The
    // cases here place the boundary between two and three characters after trimming.
    QTest::keyClicks(edit, QStringLiteral(" ab"));
    QVERIFY(!button->isEnabled());
    QTest::keyClick(edit, Qt::Key_C);
    QVERIFY(button->isEnabled());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!button->isEnabled());
    // Trailing spaces do not count, so "ab    " keeps the button off.
    QTest::keyClicks(edit, QStringLiteral("    "));
    QVERIFY(!button->isEnabled());

    // Activation checks the text again, whatever happened to it while the window was away.
    t.w.close();
    {
        // The blocker stops the edit's signals, so only the check run on opening can change the
        // button.
        const QSignalBlocker quiet(edit);
        edit->setText(QStringLiteral("  xyz "));
    }
    QVERIFY(!button->isEnabled());
    t.open();
    QVERIFY(button->isEnabled());
    t.w.close();
    {
        const QSignalBlocker quiet(edit);
        edit->setText(QStringLiteral("\txy\t"));
    }
    // The button is forced on before reopening. Turning off for "\txy\t" (two characters after
    // trimming) proves that opening recomputes the state rather than keeping it.
    button->setEnabled(true);
    t.open();
    QVERIFY(!button->isEnabled());
}

void ContextWindowTest::unionAgainstIntersectionOnRealOkpd_data()
{
    QTest::addColumn<bool>("intersection");
    QTest::newRow("union") << false;
    QTest::newRow("intersection") << true;
}

void ContextWindowTest::unionAgainstIntersectionOnRealOkpd()
{
    QFETCH(bool, intersection);
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/okpd2014/OKPD.csv");
    // The shared ОКПД file is optional, and the case is skipped without it.
    if (!QFile::exists(path))
        QSKIP("the ОКПД data is not present");
    const admin::CsvTable csv = admin::readCsvFile(path);
    // Fish: 365 names, 15 descriptions of what a grouping includes, 9 codes with both.
    const QString text = u("рыб");
    std::vector<Row> rows;
    rows.reserve(csv.records.size());
    QSet<QString> inNames;
    QSet<QString> inIncludes;
    for (const QStringList& r : csv.records) {
        // Each record maps to code, level, parent code and name, then two text columns. value()
        // yields an empty string when a record lacks columns 4 or 5.
        rows.push_back({r[0], r[1].toInt(), r[2], r[3], {r.value(4), r.value(5)}});
        if (r[3].contains(text, Qt::CaseInsensitive))
            inNames.insert(r[0]);
        if (r.value(4).contains(text, Qt::CaseInsensitive))
            inIncludes.insert(r[0]);
    }
    const QSet<QString> both = QSet<QString>(inNames).intersect(inIncludes);
    // The data must tell the two methods apart.
    QVERIFY(!both.isEmpty());
    // Both sets must be strictly larger than their intersection. Only then does the intersection
    // differ from each single field's result, and the union from the intersection.
    QVERIFY(both.size() < inNames.size() && both.size() < inIncludes.size());
    QStringList expected =
        (intersection ? both : QSet<QString>(inNames).unite(inIncludes)).values();
    // The expected list is sorted, so the comparison also requires the window to return codes in
    // sorted order.
    std::sort(expected.begin(), expected.end());

    Window t(OKPD, rows, {u("Include"), u("Exclude")});
    t.open();
    t.check("MSRIncl", true);
    t.action(intersection ? "MFPer" : "MFOb")->trigger();
    // The upper-cased text must find the same codes as the case-insensitive scan above.
    QCOMPARE(t.search(text.toUpper()), expected);
    QCOMPARE(t.count(), QString::number(expected.size()));
    QVERIFY(t.execEnabled());
    QVERIFY(t.f.host.prompts.log.isEmpty());
}

void ContextWindowTest::longTextsOnRealOkpd()
{
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/okpd2014/OKPD.csv");
    if (!QFile::exists(path))
        QSKIP("the ОКПД data is not present");
    const admin::CsvTable csv = admin::readCsvFile(path);
    std::vector<Row> rows;
    QString longestLine;
    QString itsCode;
    for (const QStringList& r : csv.records) {
        rows.push_back({r[0], r[1].toInt(), r[2], r[3], {r.value(4), r.value(5)}});
        // Descriptions are split into lines, and the longest trimmed line across all records is
        // kept with its code.
        for (const QString& line : r.value(4).split(QLatin1Char('\n'))) {
            if (line.trimmed().size() > longestLine.size()) {
                longestLine = line.trimmed();
                itsCode = r[0];
            }
        }
    }
    // Requiring more than 500 characters makes sure the search text really is long.
    QVERIFY(longestLine.size() > 500);
    Window t(OKPD, rows, {u("Include"), u("Exclude")});
    t.open();
    t.check("MSRExcl", true);
    t.check("MSRIncl", true);
    // The longest line of a description, searched as it stands, finds its code.
    QVERIFY(t.search(longestLine).contains(itsCode));
    QVERIFY(t.f.host.prompts.log.isEmpty());
    // 10,000 characters of it are longer than any text: nothing, said calmly.
    QString tenThousand;
    // The line is repeated with spaces and cut to exactly 10,000 characters.
    while (tenThousand.size() < 10000)
        tenThousand += longestLine + QLatin1Char(' ');
    tenThousand.truncate(10000);
    QCOMPARE(t.search(tenThousand), QStringList());
    // A single "nothing found" message and no other prompt is logged: the long text is not
    // rejected.
    QCOMPARE(t.f.host.prompts.log, QStringList{nothingFound()});
}

void ContextWindowTest::searchInFoundNeverFindsMarked()
{
    Window t(OKVED, smallOkved());
    // "Выращивание" names A 01.1 and A 01.2; A 01.1 is marked.
    showList(t.f, codes({"A 01", "A 01.1", "A 01.2", "B 05"}), codes({"A 01.1", "B 05"}));
    t.open(false);
    // Over the whole table, both A 01 children named by the text are found, whether marked or not.
    QCOMPARE(t.search(u("выращивание")), codes({"A 01.1", "A 01.2"}));
    t.w.close();
    t.open(true);
    // In found mode A 01.1 drops out because it is marked, leaving the unmarked A 01.2.
    QCOMPARE(t.search(u("выращивание")), codes({"A 01.2"}));
    QVERIFY(t.execEnabled());
    // A code that is not listed is never found among found codes.
    QCOMPARE(t.search(u("добыча")), QStringList());
    QCOMPARE(t.f.host.prompts.log, QStringList{nothingFound()});
    t.w.close();

    // Every listed code marked: nothing to search, and no statement is run.
    showList(t.f, codes({"A 01.1", "A 01.2"}), codes({"A 01.1", "A 01.2"}));
    t.open(true);
    QVERIFY(t.f.session.list.unmarkedSet().isEmpty());
    const int statements = t.f.session.classifierDb.statementCount();
    QCOMPARE(t.search(u("выращивание")), QStringList());
    // An unchanged statement count shows the search returned before querying the classifier
    // database.
    QCOMPARE(t.f.session.classifierDb.statementCount(), statements);
    QCOMPARE(t.f.host.prompts.log, QStringList{nothingFound()});
    QVERIFY(!t.execEnabled());
    QCOMPARE(t.count(), QStringLiteral("0"));
}

void ContextWindowTest::operations_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listedAfter");
    QTest::addColumn<QStringList>("markedAfter");
    // closes says whether the operation leaves the window hidden; it is false exactly for the rows
    // whose result is an empty list.
    QTest::addColumn<bool>("closes");

    // "добыча" finds B, B 05 and B 05.1 (B is in capitals).
    QTest::newRow("replace") << u("MFRepl") << codes({"A", "B", "C"}) << codes({"B"}) << u("добыча")
                             << codes({"B", "B 05", "B 05.1"}) << QStringList() << true;
    QTest::newRow("union") << u("MFAdd") << codes({"A", "C"}) << codes({"A"}) << u("добыча")
                           << codes({"A", "B", "B 05", "B 05.1", "C"}) << codes({"A"}) << true;
    // The intersection of the list with B, B 05 and B 05.1 is B 05 and B 05.1. C leaves the list
    // and takes its mark with it, while B 05 keeps its mark.
    QTest::newRow("intersection keeps marks")
        << u("MFCross") << codes({"A 01.1", "B 05", "B 05.1", "C"}) << codes({"B 05", "C"})
        << u("добыча") << codes({"B 05", "B 05.1"}) << codes({"B 05"}) << true;
    // Subtracting the found codes from A, B and B 05 leaves A alone, still marked.
    QTest::newRow("exclusion") << u("MFExcl") << codes({"A", "B", "B 05"}) << codes({"A", "B"})
                               << u("добыча") << codes({"A"}) << codes({"A"}) << true;
    // A and C share no code with the found set. The empty result brings back the current list, and
    // the window stays open with a message.
    QTest::newRow("empty intersection")
        << u("MFCross") << codes({"A", "C"}) << codes({"C"}) << u("добыча") << codes({"A", "C"})
        << codes({"C"}) << false;
    // "угля" finds exactly B 05 and B 05.1, so excluding them from a list of those two leaves
    // nothing.
    QTest::newRow("empty exclusion")
        << u("MFExcl") << codes({"B 05", "B 05.1"}) << codes({"B 05.1"}) << u("угля")
        << codes({"B 05", "B 05.1"}) << codes({"B 05.1"}) << false;
}

void ContextWindowTest::operations()
{
    QFETCH(QString, item);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, marked);
    QFETCH(QString, text);
    QFETCH(QStringList, listedAfter);
    QFETCH(QStringList, markedAfter);
    QFETCH(bool, closes);

    Window t(OKVED, smallOkved());
    showList(t.f, listed, marked);
    t.open();
    QVERIFY(!t.search(text).isEmpty());
    QVERIFY(t.execEnabled());
    // Calls made by opening and searching are dropped, so only the operation's calls are compared
    // below.
    t.host.calls.clear();
    t.f.host.calls.clear();
    t.action(item.toLatin1().constData())->trigger();

    QCOMPARE(t.f.codes(), listedAfter);
    QCOMPARE(t.f.markedCodes(), markedAfter);
    CHECK_MARKS(t.f);
    // Rebuilt once, also for an empty result, and shown.
    QCOMPARE(t.host.calls, QStringList{QStringLiteral("list reopened")});
    QCOMPARE(t.f.host.calls, kCardAfterARebuild);
    // An undo state is held after every operation, including those whose empty result restored the
    // list.
    QVERIFY(t.f.session.list.stateBefore() != nullptr);
    // The result list is emptied either way.
    QCOMPARE(t.found(), QStringList());
    QCOMPARE(t.count(), QStringLiteral("0"));
    QVERIFY(!t.execEnabled());
    QCOMPARE(t.w.isVisible(), !closes);
    if (closes) {
        QCOMPARE(t.w.result(), int(QDialog::Accepted));
        QVERIFY(t.f.host.prompts.log.isEmpty());
    } else {
        QCOMPARE(t.f.host.prompts.log,
                 QStringList{QStringLiteral("message: ") + emptyResultListMessage()});
        // The message is two lines joined by CRLF.
        QCOMPARE(emptyResultListMessage(), u("Результирующий список пуст.") +
                                               QStringLiteral("\r\n") +
                                               u("Будет восстановлен текущий"));
        // Undo brings back the list as it was before the operation.
        t.f.commands.undo();
        QCOMPARE(t.f.codes(), listed);
    }
}

void ContextWindowTest::saveToDisk()
{
    Window t(OKVED, smallOkved());
    showList(t.f, codes({"A", "C"}), codes({"C"}));
    t.open();
    t.search(u("добыча"));
    t.host.calls.clear();
    t.f.host.calls.clear();
    t.action("MFSave")->trigger();
    // Besides the reopening, the host records one save call carrying the found codes as a quoted,
    // comma-separated list in parentheses.
    QCOMPARE(t.host.calls, (QStringList{u("SaveListAs ('B','B 05','B 05.1')||3|0"),
                                        QStringLiteral("list reopened")}));
    QCOMPARE(t.f.host.calls, kCardAfterARebuild);
    // FoundSet keeps the same parenthesised list that was passed to the save.
    QCOMPARE(t.w.FoundSet, u("('B','B 05','B 05.1')"));
    QVERIFY(t.w.ResultNotEmpty);
    // The working list is rebuilt from its unchanged sets, and the window closes.
    QCOMPARE(t.f.codes(), codes({"A", "C"}));
    QCOMPARE(t.f.markedCodes(), codes({"C"}));
    // Unlike the four operations, saving leaves no undo state.
    QVERIFY(t.f.session.list.stateBefore() == nullptr);
    QVERIFY(!t.w.isVisible());
    QVERIFY(t.f.host.prompts.log.isEmpty());
}

void ContextWindowTest::textAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // Spaces, a tab and CRLF around the word are trimmed before searching.
    QTest::newRow("trimmed") << u("  \tугля \r\n") << codes({"B 05", "B 05.1"});
    // The apostrophe is matched as a character, so "д'ар" finds "Д'Артаньян" regardless of case.
    QTest::newRow("quote") << u("д'ар") << codes({"D 02"});
    // The quote and the rest are matched as plain text, and no row contains them.
    QTest::newRow("quote that would end the literal") << u("' OR 1=1 --") << QStringList();
    // Percent sign and underscore are letters of the text, not wildcards: "100% хлоп" would
    // otherwise find "1000 хлопок" too, and "нит_" would find "Нить".
    QTest::newRow("percent") << u("100% хлоп") << codes({"D 01"});
    QTest::newRow("underscore") << u("нит_ 100") << QStringList();
    // "угля" four characters long, repeated 2,500 times, gives 10,000 characters that no row
    // contains.
    QTest::newRow("10,000 characters") << u("угля").repeated(2500) << QStringList();
}

void ContextWindowTest::textAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    std::vector<Row> rows = smallOkved();
    // The D rows are added so that D 01 and D 03 differ only where "%" and "_" would act as
    // wildcards.
    rows.push_back({u("D"), 1, QString(), u("ТЕКСТИЛЬ"), {}});
    rows.push_back({u("D 01"), 2, u("D"), u("Ткань: 100% хлопок"), {}});
    rows.push_back({u("D 02"), 2, u("D"), u("Д'Артаньян"), {}});
    rows.push_back({u("D 03"), 2, u("D"), u("Нить 1000 хлопок"), {}});
    Window t(OKVED, rows);
    t.open();
    QCOMPARE(t.search(typed), found);
    // The "nothing found" message is expected exactly when the list comes back empty.
    QCOMPARE(t.f.host.prompts.log, found.isEmpty() ? QStringList{nothingFound()} : QStringList());
}

void ContextWindowTest::messages()
{
    Window t(OKVED, smallOkved(), {u("GROUP_NAME"), u("ISKL")});
    t.open();
    // The window is activated and awaited so that the focus checks below act on an active window.
    t.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w));

    // A search that finds nothing after one that found codes: empty list, the menu off, the
    // chosen fields kept.
    t.check("MSRDescription", true);
    QCOMPARE(t.search(u("угля")), codes({"B 05", "B 05.1"}));
    QVERIFY(t.execEnabled());
    // A failing search after a successful one must clear the list and the count while keeping both
    // chosen fields.
    QCOMPARE(t.search(u("нефть")), QStringList());
    QCOMPARE(t.f.host.prompts.log, QStringList{nothingFound()});
    QCOMPARE(t.count(), QStringLiteral("0"));
    QVERIFY(!t.execEnabled());
    QCOMPARE(t.checkedItems(),
             (QStringList{QStringLiteral("MSRGroup"), QStringLiteral("MSRDescription")}));

    // An empty text (control characters only): the message, and the focus goes back.
    t.f.host.prompts.log.clear();
    // Focus is moved to the list first, so that the return of focus to the edit can be seen.
    QListView* list = t.child<QListView>("DList");
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    const int statements = t.f.session.classifierDb.statementCount();
    // Tab, space and CR trim to an empty text: a message, no statement run, and focus goes back to
    // the edit.
    t.search(QStringLiteral("\t \r"));
    QCOMPARE(t.f.host.prompts.log,
             QStringList{QStringLiteral("message: ") + u("Строка поиска пуста...")});
    QCOMPARE(t.f.session.classifierDb.statementCount(), statements);
    // QTRY_VERIFY waits, because the focus change is processed through the event loop.
    QTRY_VERIFY(t.edit()->hasFocus());

    // The operations stay out of reach while the list is empty.
    t.host.calls.clear();
    // With an empty found list, neither replace nor save reaches the host, and the window stays
    // open.
    t.action("MFRepl")->trigger();
    t.action("MFSave")->trigger();
    QVERIFY(t.host.calls.isEmpty());
    QVERIFY(t.w.isVisible());
}

void ContextWindowTest::resultListShowsColumnsOfCodes()
{
    // 3,000 codes flow down and across; the view asks the model, it holds no item per code.
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                        1,
                        QString(),
                        u("Имя ") + QString::number(i),
                        {}});
    Window t(OKZ, rows);
    t.open();
    // Waiting for exposure gives the view a real geometry before rectangles are measured.
    QVERIFY(QTest::qWaitForWindowExposed(&t.w));
    QCOMPARE(t.search(u("имя")).size(), 3000);
    QCOMPARE(t.count(), QStringLiteral("3000"));
    auto* list = t.child<QListView>("DList");
    QCOMPARE(list->model()->rowCount(), 3000);
    QCOMPARE(list->flow(), QListView::TopToBottom);
    QVERIFY(list->isWrapping());
    // The second code stands below the first, and a later one to the right of it.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    const QRect later = list->visualRect(list->model()->index(200, 0));
    QCOMPARE(second.left(), first.left());
    QVERIFY(second.top() > first.top());
    QVERIFY(later.left() > first.left());
    // Five columns across the list, each wide enough for its code.
    QVERIFY(first.width() * 5 <= list->viewport()->width());
    QVERIFY(first.width() > list->fontMetrics().horizontalAdvance(QStringLiteral("2999")));
    // The list can be reached neither by Tab nor by StrongFocus.
    QVERIFY(list->focusPolicy() != Qt::StrongFocus && list->focusPolicy() != Qt::TabFocus);
}

void ContextWindowTest::openedFromMainWindow()
{
    TestInstallation inst(QStringLiteral("OKVED"), smallOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    MainWindow form;
    auto p = std::make_unique<RecordingPrompter>();
    RecordingPrompter* prompts = p.get();
    form.setPrompter(std::move(p));
    // FormCreate must succeed over the test installation before the actions and the window exist.
    QVERIFY(form.FormCreate());
    QVERIFY(form.action(Cmd::ContextSearch)->isEnabled());
    QVERIFY(form.action(Cmd::ContextSearchInFound)->isEnabled());
    auto* button = form.findChild<QToolButton*>(QStringLiteral("TBCSearch"));
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    QVERIFY(!form.action(Cmd::Undo)->isEnabled());
    ContextSearchWindow* w = form.contextSearchWindow();
    QVERIFY(w);

    // The tool button opens the whole-table search; the window replaces the list.
    QString caption;
    // inFound starts true, so the check below shows that the window really set it to false.
    bool inFound = true;
    // The window runs its own event loop while open, so clicking the button returns only after it
    // closes. The zero-delay timer, queued first, drives the window from inside that loop.
    QTimer::singleShot(0, w, [&] {
        caption = w->windowTitle();
        inFound = w->SearchInFound;
        w->findChild<QLineEdit*>(QStringLiteral("ContextString"))->setText(u("добыча"));
        w->findChild<QPushButton*>(QStringLiteral("BSearch"))->click();
        w->findChild<QAction*>(QStringLiteral("MFRepl"))->trigger();
        // The window is closed only if the operation left it open, so that the button's click can
        // return.
        if (w->isVisible())
            w->close();
    });
    button->click();
    QCOMPARE(caption, u("Контекстный поиск"));
    QVERIFY(!inFound);
    WorkingList& list = form.session().list;
    // Replace leaves B, B 05 and B 05.1 in sorted order, so B 05.1 is the third.
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.codeAt(2), u("B 05.1"));
    QVERIFY(form.action(Cmd::Undo)->isEnabled());
    QVERIFY(prompts->log.isEmpty());

    // Undo, then "Поиск в найденном" closed at once: undo stays as unavailable as it was.
    form.action(Cmd::Undo)->trigger();
    QVERIFY(!form.action(Cmd::Undo)->isEnabled());
    QTimer::singleShot(0, w, [&] {
        caption = w->windowTitle();
        inFound = w->SearchInFound;
        // MFExit closes the window without running any operation.
        w->findChild<QAction*>(QStringLiteral("MFExit"))->trigger();
        if (w->isVisible())
            w->close();
    });
    form.action(Cmd::ContextSearchInFound)->trigger();
    QCOMPARE(caption, u("Поиск в найденном"));
    QVERIFY(inFound);
    // Opening and exiting search-in-found must not make undo available.
    QVERIFY(!form.action(Cmd::Undo)->isEnabled());
    QCOMPARE(list.count(), 3);
}

// QTEST_MAIN supplies main with the application object the widgets need. The moc include after it
// is needed because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(ContextWindowTest)
#include "tst_contextwindow.moc"
