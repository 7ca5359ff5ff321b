/*
 * Tests the code search commands on a SessionFixture whose host supplies scripted dialog texts and
 * logs every dialog and message box: finding a whole code, a part of a code, and a text in names,
 * each followed by find next. The tests check where the current row ends up, which codes are added
 * to the working list, which marks survive, which box appears and with what text, and that
 * searches served from the list run no database statement. rowsOf gives small tables in each
 * classifier's code spelling; other cases use smallOkved, a CSV from the shared data folder when
 * present, and a generated list of 100,000 codes.
 */
#include "classifier/classifiers.h"
#include "fixture.h"
#include "install/csvreader.h"
#include "platform/utf8.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Message boxes appear in the host's prompt log with the "message: " prefix.
const QString kCodeNotFound = QStringLiteral("message: ") + QString::fromUtf8("Код не найден");
// The box of a code search that names what it looked for on a second line.
QString codeNotFound(const QString& searched)
{
    // For example, codeNotFound("0") is the not-found text, a line break and then "0".
    return kCodeNotFound + QLatin1Char('\n') + searched;
}
const QString kContextNotFound =
    QStringLiteral("message: ") + QString::fromUtf8("Контекст не найден");
const QString kLastLevel = QStringLiteral("message: ") + QString::fromUtf8("Это последний уровень");

// Opens the whole table (or the codes up to `maxLevel`) as the working list.
void listUpTo(SessionFixture& f, int maxLevel)
{
    // Each row's NUM_UR is its level, so maxLevel 2 lists levels 1 and 2 in code order.
    f.session.list.open({u("SELECT * FROM ") + f.session.classifier.table() +
                             u(" WHERE NUM_UR <= ") + QString::number(maxLevel),
                         u(" ORDER BY K_O_D")});
    // Puts the cursor on the first row, so each search starts from a known place.
    f.session.list.setCurrentRow(0);
}

// Two- or three-level tables in the code conventions of a classifier.
std::vector<Row> rowsOf(int classifier)
{
    // In each table a top code and its child both have "Масло" in their names, and most also have
    // a second top code that matches; the below-search cases use this to show that only children
    // are looked at.
    switch (classifier) {
    case OKDP:
        return {{u("A 0000000"), 1, QString(), u("Масло"), {}},
                {u("A 0100000"), 2, u("A 0000000"), u("Масло сливочное"), {}},
                {u("B 0000000"), 1, QString(), u("Масло другое"), {}}};
    case OKP:
        return {{u("01 0000"), 1, QString(), u("Масло"), {}},
                {u("01 1000"), 2, u("01 0000"), u("Масло сливочное"), {}},
                {u("01 1111"), 2, u("01 0000"), u("Масло топлёное"), {}},
                {u("02 0000"), 1, QString(), u("Масло другое"), {}}};
    case OKONX:
        return {{u("10000"), 1, QString(), u("Масло"), {}},
                {u("11100"), 2, u("10000"), u("Масло сливочное"), {}},
                {u("20000"), 1, QString(), u("Масло другое"), {}}};
    case OKOF:
        return {{u("10 0000000"), 1, QString(), u("Масло"), {}},
                {u("11 0000000"), 2, u("10 0000000"), u("Масло сливочное"), {}},
                {u("20 0000000"), 1, QString(), u("Масло другое"), {}}};
    case OKZ:
        return {{u("1"), 1, QString(), u("Масло"), {}},
                {u("11"), 2, u("1"), u("Масло сливочное"), {}}};
    // The default spelling serves OKVED, as in the "OKVED by prefix and level" case.
    default:
        return {{u("A"), 1, QString(), u("Масло"), {}},
                {u("A 01"), 2, u("A"), u("Масло сливочное"), {}},
                {u("B"), 1, QString(), u("Масло другое"), {}}};
    }
}

} // namespace

class TestCodeSearch : public QObject
{
    Q_OBJECT

  private slots:
    void findCodeNormalisesInput_data();
    void findCodeNormalisesInput();
    void findCodeInListDoesNotRebuild();
    void findCodeInTableAddsItUnmarked();
    void followCodeLink_data();
    void followCodeLink();
    void findPartWalksListThenTable();
    void findPartHonoursWildcards();
    void findNextAfterFindCodeDoesNothing();
    void resetSearchNeverGoesBack();
    void nameSearchBelow_data();
    void nameSearchBelow();
    void nameSearchBelowDeepestLevel();
    void nameSearchNotFoundRestoresRow();
    void quotesAreSearchedFor_data();
    void quotesAreSearchedFor();
    void cancelledDialogEndsCommand();
    void nameSearchRealOkpd_data();
    void nameSearchRealOkpd();
    void longListSearches();
};

void TestCodeSearch::findCodeNormalisesInput_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // empty: "Код не найден"

    // Typed "011111" is expected to come back as "01 1111", with a space after the second
    // character.
    QTest::newRow("OKP without space") << int(OKP) << u("011111") << u("01 1111");
    QTest::newRow("OKP as typed with space") << int(OKP) << u("01 1111") << u("01 1111");
    // A space typed in another place is not moved, so nothing matches and the list is left as it
    // was.
    QTest::newRow("OKP space elsewhere is kept") << int(OKP) << u("0 11111") << QString();
    QTest::newRow("OKVED lower case") << int(OKVED) << u("a01") << u("A 01");
    QTest::newRow("OKDP") << int(OKDP) << u("a0100000") << u("A 0100000");
    QTest::newRow("OKOF") << int(OKOF) << u("110000000") << u("11 0000000");
    QTest::newRow("OKONX unchanged") << int(OKONX) << u("11100") << u("11100");
    QTest::newRow("OKZ unchanged") << int(OKZ) << u("11") << u("11");
    // Where the typed code as normalised is none, every spelling the search line takes.
    QTest::newRow("OKVED official spelling") << int(OKVED) << u("01") << u("A 01");
    QTest::newRow("OKVED not in table") << int(OKVED) << u("Z99") << QString();
}

void TestCodeSearch::findCodeNormalisesInput()
{
    QFETCH(int, classifier);
    QFETCH(QString, typed);
    QFETCH(QString, found);

    // When found, exactly one code is expected to be added and the cursor put on it; when not, the
    // box names what was typed and the list is unchanged.
    SessionFixture f(classifier, rowsOf(classifier));
    const QStringList before = f.codes();
    f.host.searchTexts.push_back(typed);
    f.search.findCodeFromDialog();
    QVERIFY(f.host.calls.contains(u("dialog Поиск кода Код:")));
    if (found.isEmpty()) {
        QCOMPARE(f.host.prompts.log, QStringList{codeNotFound(typed)});
        QCOMPARE(f.codes(), before);
    } else {
        QVERIFY(f.host.prompts.log.isEmpty());
        QCOMPARE(f.session.list.currentCode(), found);
        QCOMPARE(f.codes().size(), before.size() + 1);
    }
    // Mode 0 after a whole-code search, so a later find next has nothing to continue.
    QCOMPARE(f.search.SearchMode, 0);
}

void TestCodeSearch::findCodeInListDoesNotRebuild()
{
    SessionFixture f(OKVED, smallOkved());
    listUpTo(f, 2);
    QVERIFY(f.go(u("A")));
    // A is marked so the test can show that moving to a listed code leaves marks alone.
    f.commands.ToggleMark(false);
    const QStringList statement = f.session.list.statement();
    // The spy counts reopenings of the list; a listed code must be reached by moving the cursor
    // only.
    QSignalSpy reopened(&f.session.list, &WorkingList::listReopened);
    const int statements = f.session.classifierDb.statementCount();
    f.host.searchTexts.push_back(u("b05"));
    f.search.findCodeFromDialog();
    QCOMPARE(f.session.list.currentCode(), u("B 05"));
    // No statement was run: the code was looked up in the list itself.
    QCOMPARE(f.session.classifierDb.statementCount(), statements);
    QCOMPARE(reopened.count(), 0);
    QCOMPARE(f.session.list.statement(), statement);
    QCOMPARE(f.markedCodes(), QStringList{u("A")});
    QVERIFY(f.host.calls.contains(u("ShowCurrentCode")));
    QVERIFY(f.host.prompts.log.isEmpty());
}

void TestCodeSearch::findCodeInTableAddsItUnmarked()
{
    SessionFixture f(OKVED, smallOkved());
    QVERIFY(f.go(u("B")));
    f.commands.ToggleMark(false);
    QVERIFY(f.go(u("C")));
    // B is marked and the cursor is on C; A 01.1 is only in the table, so it is inserted in code
    // order between A and B, unmarked, while B keeps its mark.
    f.host.searchTexts.push_back(u("a01.1"));
    f.search.findCodeFromDialog();
    QCOMPARE(f.codes(), (QStringList{u("A"), u("A 01.1"), u("B"), u("C")}));
    QCOMPARE(f.markedCodes(), QStringList{u("B")});
    QCOMPARE(f.session.list.markCount(), 1);
    QCOMPARE(f.session.list.currentCode(), u("A 01.1"));
    QVERIFY(f.host.prompts.log.isEmpty());
}

void TestCodeSearch::followCodeLink_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("said");
    // The list these rows expect before the link is followed.
    const QStringList top{u("A"), u("B"), u("C")};
    QTest::newRow("listed: moved to") << u("B") << top << u("B") << QStringList();
    QTest::newRow("only in the table: added unmarked")
        << u("A 01.1") << QStringList{u("A"), u("A 01.1"), u("B"), u("C")} << u("A 01.1")
        << QStringList();
    // An unknown code leaves the list and the cursor on C, and the box names the code.
    QTest::newRow("not in the table")
        << u("Z 99") << top << u("C") << QStringList{codeNotFound(u("Z 99"))};
}

void TestCodeSearch::followCodeLink()
{
    QFETCH(QString, code);
    QFETCH(QStringList, after);
    QFETCH(QString, current);
    QFETCH(QStringList, said);
    SessionFixture f(OKVED, smallOkved());
    QVERIFY(f.go(u("C")));
    f.commands.ToggleMark(false);
    const QStringList before = f.codes();

    f.search.FollowCodeLink(code);
    QCOMPARE(f.codes(), after);
    QCOMPARE(f.session.list.currentCode(), current);
    QCOMPARE(f.host.prompts.log, said);
    // C's mark must survive in every case, including the one that adds a row.
    QCOMPARE(f.markedCodes(), QStringList{u("C")});
    CHECK_MARKS(f);
    // What "Найти код" does after the dialog: no dialog, and find next has nothing to go on.
    QVERIFY(f.host.calls.filter(u("dialog")).isEmpty());
    QCOMPARE(f.search.SearchMode, 0);

    // The list before the click comes back with undo.
    QVERIFY(f.session.list.undoAvailable());
    // The snapshot is taken in every row, even the one that finds nothing.
    f.commands.undo();
    QCOMPARE(f.codes(), before);
    QCOMPARE(f.markedCodes(), QStringList{u("C")});
}

void TestCodeSearch::findPartWalksListThenTable()
{
    SessionFixture f(OKVED, smallOkved());
    listUpTo(f, 2); // A, A 01, A 02, B, B 05, C
    QVERIFY(f.go(u("C")));
    // With "0" the first match goes to A 01, the first listed code holding it.
    f.host.searchTexts.push_back(u("0"));
    f.search.findCodePart();
    QVERIFY(f.host.calls.contains(u("dialog Поиск части кода Контекст:")));
    QCOMPARE(f.search.SearchMode, 1);
    // The match findCodePart itself made is counted first; the loop allows up to six more presses
    // and stops at the first box.
    QStringList visited{f.session.list.currentCode()};
    for (int i = 0; i < 6; ++i) {
        f.search.findNext();
        if (!f.host.prompts.log.isEmpty())
            break;
        visited << f.session.list.currentCode();
    }
    // The listed matches in list order, then one table match per press, in table order.
    QCOMPARE(visited,
             (QStringList{u("A 01"), u("A 02"), u("B 05"), u("A 01.1"), u("A 01.2"), u("B 05.1")}));
    QCOMPARE(f.host.prompts.log, QStringList{codeNotFound(u("0"))});
    // Six listed codes plus the three table matches that were added.
    QCOMPARE(f.codes().size(), 9);
    // Still nothing further.
    f.search.findNext();
    // A press after the end gives the same box again and does not move the cursor.
    QCOMPARE(f.host.prompts.log, (QStringList{codeNotFound(u("0")), codeNotFound(u("0"))}));
    QCOMPARE(f.session.list.currentCode(), u("B 05.1"));
}

void TestCodeSearch::findPartHonoursWildcards()
{
    SessionFixture f(OKVED, smallOkved());
    listUpTo(f, 3);
    const int count = f.session.list.count();
    // "_" stands for any one character, so "0_.2" matches the part "01.2" of A 01.2.
    f.host.searchTexts.push_back(u("0_.2"));
    f.search.findCodePart();
    QCOMPARE(f.session.list.currentCode(), u("A 01.2"));
    // Listing to level 3 already holds A 01.2, so no row is added.
    QCOMPARE(f.session.list.count(), count);
    QVERIFY(f.host.prompts.log.isEmpty());
}

void TestCodeSearch::findNextAfterFindCodeDoesNothing()
{
    SessionFixture f(OKVED, smallOkved());
    listUpTo(f, 2);
    f.host.searchTexts.push_back(u("0")); // part search first, so a find next would have work
    f.search.findCodePart();
    QCOMPARE(f.session.list.currentCode(), u("A 01"));
    f.host.searchTexts.push_back(u("b05"));
    // A whole-code search sets the mode to 0, so the find next below must neither move, add nor
    // read anything.
    f.search.findCodeFromDialog();
    const QStringList codes = f.codes();
    const int statements = f.session.classifierDb.statementCount();
    f.search.findNext();
    QCOMPARE(f.codes(), codes);
    QCOMPARE(f.session.list.currentCode(), u("B 05"));
    QCOMPARE(f.session.classifierDb.statementCount(), statements);
    QVERIFY(f.host.prompts.log.isEmpty());
}

void TestCodeSearch::resetSearchNeverGoesBack()
{
    SessionFixture f(OKVED, smallOkved());
    listUpTo(f, 2); // A, A 01, A 02, B, B 05, C
    f.host.searchTexts.push_back(u("0"));
    f.search.findCodePart();
    QCOMPARE(f.session.list.currentCode(), u("A 01"));
    // After the reset, find next goes on from the table instead of continuing through the list
    // from A 01.
    f.search.ResetSearch();
    QCOMPARE(f.search.SearchMode, -1);
    // The table's matches in table order end with B 05.1, which is not listed: it is added.
    f.search.findNext();
    QCOMPARE(f.session.list.currentCode(), u("B 05.1"));
    QVERIFY(f.host.prompts.log.isEmpty());
    // Each of these two presses gives the plain not-found box, without the searched text on a
    // second line, and the cursor stays on B 05.1.
    f.search.findNext();
    f.search.findNext();
    QCOMPARE(f.host.prompts.log, (QStringList{kCodeNotFound, kCodeNotFound}));
    QCOMPARE(f.session.list.currentCode(), u("B 05.1"));
    // The six listed codes plus B 05.1.
    QCOMPARE(f.codes().size(), 7);
}

void TestCodeSearch::nameSearchBelow_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QStringList>("added"); // every code find next adds, in any order

    // The current code's own name matches too, and so does a code outside; only the children are
    // looked at.
    QTest::newRow("OKDP children only")
        << int(OKDP) << u("A 0000000") << u("A 0100000") << QStringList{u("A 0100000")};
    QTest::newRow("OKP children only")
        << int(OKP) << u("01 0000") << u("01 1000") << QStringList{u("01 1000"), u("01 1111")};
    QTest::newRow("OKONX children only")
        << int(OKONX) << u("10000") << u("11100") << QStringList{u("11100")};
    QTest::newRow("OKOF children only")
        << int(OKOF) << u("10 0000000") << u("11 0000000") << QStringList{u("11 0000000")};
    // Elsewhere the code itself is below itself, and it is listed.
    QTest::newRow("OKVED by prefix and level")
        << int(OKVED) << u("A") << u("A") << QStringList{u("A 01")};
}

void TestCodeSearch::nameSearchBelow()
{
    QFETCH(int, classifier);
    QFETCH(QString, current);
    QFETCH(QString, found);
    QFETCH(QStringList, added);

    SessionFixture f(classifier, rowsOf(classifier));
    QVERIFY(f.go(current));
    // The list keeps code order, so the expected codes are the starting ones plus the added ones,
    // sorted.
    QStringList expected = f.codes() + added;
    expected.sort();
    f.host.searchTexts.push_back(u("масло"));
    // With true only the codes below the current one are searched; the dialog title is the same as
    // for the whole-list search.
    f.search.SearchNames(true);
    QVERIFY(f.host.calls.contains(u("dialog Поиск по контексту Контекст:")));
    QCOMPARE(f.search.SearchMode, 2);
    QCOMPARE(f.session.list.currentCode(), found);
    QVERIFY(f.host.prompts.log.isEmpty());
    // At most four presses, stopping at the first box, which must be the plain not-found one.
    for (int i = 0; i < 4 && f.host.prompts.log.isEmpty(); ++i)
        f.search.findNext();
    QCOMPARE(f.host.prompts.log, QStringList{kCodeNotFound});
    QCOMPARE(f.codes(), expected);
}

void TestCodeSearch::nameSearchBelowDeepestLevel()
{
    SessionFixture f(OKVED, smallOkved());
    listUpTo(f, 3);
    // A 01.1 has nothing below it, so the command stops with the last-level box before any
    // statement runs.
    QVERIFY(f.go(u("A 01.1")));
    const int statements = f.session.classifierDb.statementCount();
    f.host.searchTexts.push_back(u("зерн"));
    f.search.SearchNames(true);
    QCOMPARE(f.host.prompts.log, QStringList{kLastLevel});
    QCOMPARE(f.session.list.currentCode(), u("A 01.1"));
    QCOMPARE(f.session.classifierDb.statementCount(), statements);
}

void TestCodeSearch::nameSearchNotFoundRestoresRow()
{
    SessionFixture f(OKVED, smallOkved());
    QVERIFY(f.go(u("B")));
    const QStringList codes = f.codes();
    f.host.searchTexts.push_back(u("нет такого"));
    f.search.SearchNames(false);
    // A name search that finds nothing shows the context box, not the code one, and returns the
    // cursor to B.
    QCOMPARE(f.host.prompts.log, QStringList{kContextNotFound});
    QCOMPARE(f.session.list.currentCode(), u("B"));
    QCOMPARE(f.codes(), codes);
}

void TestCodeSearch::quotesAreSearchedFor_data()
{
    QTest::addColumn<int>("kind"); // 0 find code, 1 find part, 2 find in names
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // empty: the message
    QTest::addColumn<QString>("message");

    // Quotes must be searched for as plain text: a name holding them is found, and a code or part
    // holding them matches nothing and raises no error.
    QTest::newRow("name with a quote") << 2 << u("кафе 'ромашка'") << u("B 05") << QString();
    QTest::newRow("name with a lone quote") << 2 << u("'") << u("B 05") << QString();
    QTest::newRow("code with a quote")
        << 0 << u("A' OR '1'='1") << QString() << codeNotFound(u("A' OR '1'='1"));
    QTest::newRow("part with a quote") << 1 << u("'") << QString() << codeNotFound(u("'"));
}

void TestCodeSearch::quotesAreSearchedFor()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    QFETCH(QString, message);

    std::vector<Row> rows = smallOkved();
    // Index 6 of smallOkved is B 05, whose name gets quotes for these rows.
    rows[6].name = u("Кафе 'Ромашка'"); // B 05
    SessionFixture f(OKVED, rows);
    QVERIFY(f.go(u("C")));
    f.host.searchTexts.push_back(typed);
    // An exception from the search fails just this row, with its message.
    try {
        if (kind == 0)
            f.search.findCodeFromDialog();
        else if (kind == 1)
            f.search.findCodePart();
        else
            f.search.SearchNames(false);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    if (found.isEmpty()) {
        QCOMPARE(f.host.prompts.log, QStringList{message});
        QCOMPARE(f.session.list.currentCode(), u("C"));
    } else {
        QVERIFY(f.host.prompts.log.isEmpty());
        QCOMPARE(f.session.list.currentCode(), found);
    }
}

void TestCodeSearch::cancelledDialogEndsCommand()
{
    SessionFixture f(OKVED, smallOkved());
    QVERIFY(f.go(u("B")));
    const int statements = f.session.classifierDb.statementCount();
    // A nullopt entry makes the scripted dialog return as cancelled.
    f.host.searchTexts.push_back(std::nullopt);
    f.search.findCodePart();
    f.host.searchTexts.push_back(std::nullopt);
    f.search.SearchNames(false);
    QCOMPARE(f.session.classifierDb.statementCount(), statements);
    QCOMPARE(f.session.list.currentCode(), u("B"));
    QVERIFY(f.host.prompts.log.isEmpty());
    // Cancelling leaves the mode at 0, so find next has nothing to continue.
    QCOMPARE(f.search.SearchMode, 0);
    // The undo snapshot was written before the dialog.
    QVERIFY((f.session.list.stateBefore() != nullptr));
}

void TestCodeSearch::nameSearchRealOkpd_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("lower case") << u("трактор");
    QTest::newRow("upper case") << u("ТРАКТОР");
}

void TestCodeSearch::nameSearchRealOkpd()
{
    QFETCH(QString, typed);
    // The case is skipped rather than failed when the CSV is not there.
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/okpd2014/OKPD.csv");
    if (!QFile::exists(path))
        QSKIP("the ОКПД data is not present");
    const admin::CsvTable csv = admin::readCsvFile(path);
    std::vector<Row> rows;
    rows.reserve(csv.records.size());
    QSet<QString> expected;
    for (const QStringList& r : csv.records) {
        // The CSV columns are code, level, parent and name, then two text columns taken with
        // value(), so a short record gives empty texts.
        rows.push_back({r[0], r[1].toInt(), r[2], r[3], {r.value(4), r.value(5)}});
        // Expected: every code whose name holds the typed text in any case, so both rows must give
        // the same set.
        if (r[3].contains(typed, Qt::CaseInsensitive))
            expected.insert(r[0]);
    }
    // More than five matches, so find next has to run several times.
    QVERIFY(expected.size() > 5);
    SessionFixture f(OKPD, rows, {u("Include"), u("Exclude")});
    f.host.searchTexts.push_back(typed);
    f.search.SearchNames(false);
    // Each press of find next adds one more code, until every name that holds the text is listed.
    QSet<QString> found;
    bool capitalised = false;
    bool lower = false;
    // At most expected.size() + 1 passes: one per match and one more that must raise the not-found
    // box.
    for (int i = 0; i <= expected.size() && f.host.prompts.log.isEmpty(); ++i) {
        const QString name = f.session.list.currentName();
        // Both a capitalised and a lower-case spelling must be met along the way, so the search
        // must ignore case in the names.
        capitalised = capitalised || name.contains(u("Трактор"));
        lower = lower || name.contains(u("трактор"));
        found.insert(f.session.list.currentCode());
        f.search.findNext();
    }
    QCOMPARE(f.host.prompts.log, QStringList{kCodeNotFound});
    QCOMPARE(found, expected);
    QVERIFY(capitalised);
    QVERIFY(lower);
}

void TestCodeSearch::longListSearches()
{
    // One level of 100,000 codes, all listed; the one named "Искомое" stands near the end.
    constexpr int kCodes = 100000;
    std::vector<Row> rows;
    rows.reserve(kCodes);
    for (int i = 1; i <= kCodes; ++i) {
        // Six digits with leading zeros, e.g. i = 42 gives "000042", so code order is number
        // order.
        const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        // kCodes - 2 is 99998, so the only row named "Искомое имя" has code 099998.
        rows.push_back(
            {code, 1, QString(), i == kCodes - 2 ? u("Искомое имя") : u("Имя ") + code, {}});
    }
    SessionFixture f(OKZ, rows);
    QCOMPARE(f.session.list.count(), kCodes);
    f.host.searchTexts.push_back(u("искомое"));
    f.search.SearchNames(false);
    QCOMPARE(f.session.list.currentCode(), u("099998"));
    f.search.findNext();
    QCOMPARE(f.host.prompts.log, QStringList{kCodeNotFound});

    // Every name matches: each find next moves one row on through the list.
    f.host.prompts.log.clear();
    // "им" is in every name in some case: "Имя 000001" and "Искомое имя" both hold it; the new
    // search is expected to land on 000001 although the cursor was on 099998.
    f.host.searchTexts.push_back(u("им"));
    f.search.SearchNames(false);
    QCOMPARE(f.session.list.currentCode(), u("000001"));
    f.search.findNext();
    QCOMPARE(f.session.list.currentCode(), u("000002"));

    // A part of a code held only by the last codes.
    f.host.searchTexts.push_back(u("9999"));
    // Several codes hold "9999"; the first two in code order are 009999 and 019999.
    f.search.findCodePart();
    QCOMPARE(f.session.list.currentCode(), u("009999"));
    f.search.findNext();
    QCOMPARE(f.session.list.currentCode(), u("019999"));
    QVERIFY(f.host.prompts.log.isEmpty());
}

QTEST_GUILESS_MAIN(TestCodeSearch)
#include "tst_codesearch.moc"
