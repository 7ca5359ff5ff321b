/*
 * Checks the catalogue module without any window: building file paths and the in-folder check,
 * refusing files that are not catalogues, listing by keyword and kind, registering rows as inserts
 * or updates, copying, moving and deleting rows, quoting of awkward names, and the messages and
 * rollback when writes are refused. Before each test, init creates a fresh catalogue in a
 * temporary folder and opens it on m_db; cleanup closes it and removes the folder. Rows are
 * compared as pipe-joined strings: text builds one from a row value, and allRows reads the table
 * directly, so fields the module sets itself (trimmed comment, date, time) are checked against
 * what was really stored. The two fixed timestamps are passed to the registration functions so the
 * date and time columns can be predicted.
 */
#include "catalog/catalogue.h"
#include "classifier/connection.h"
#include "install/installation.h"
#include "platform/utf8.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace ravk;

namespace
{

// Passed explicitly to the register functions, so the expected CreateDate and CreateTime come from
// catalogueDate and catalogueTime of a known instant.
const QDateTime kSaved(QDate(2024, 3, 5), QTime(9, 7, 3));
const QDateTime kLater(QDate(2025, 11, 28), QTime(21, 45, 59));

// All ten fields in the same order as the SELECT in allRows, so text(row) can be compared with a
// line read back from the table.
QString text(const CatalogueRow& r)
{
    return QStringList{r.Keyword,
                       r.Name,
                       r.Ext,
                       r.Path,
                       r.CreateDate,
                       r.CreateTime,
                       r.Comment,
                       QString::number(r.CodeNum),
                       QString::number(r.SelCodeNum),
                       r.Type}
        .join(QLatin1Char('|'));
}

// Defaults give an lst file of type List with an empty comment, zero counts, and empty date and
// time.
CatalogueRow listRow(const QString& keyword, const QString& path, const QString& name,
                     const QString& comment = QString(), int codes = 0, int marked = 0)
{
    CatalogueRow r;
    r.Keyword = keyword;
    r.Name = name;
    r.Ext = QStringLiteral("lst");
    r.Path = path;
    r.Comment = comment;
    r.CodeNum = codes;
    r.SelCodeNum = marked;
    r.Type = QStringLiteral("List");
    return r;
}

// Every row of the table, in its order, whatever the keyword and type.
QStringList allRows(const Database& db)
{
    // Reads the table itself instead of going through catalogueListing, so rows that a listing
    // would filter out (other keywords or kinds, names leading out of their folder) still show up.
    Statement st(db, QStringLiteral("SELECT Keyword, Name, Ext, Path, CreateDate, CreateTime, "
                                    "Comment, CodeNum, SelCodeNum, Type FROM Catalogue"));
    QStringList rows;
    while (st.step()) {
        QStringList cells;
        // Ten cells, one for each selected column.
        for (int c = 0; c < 10; ++c)
            cells << st.value(c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void filePath_data();
    void filePath();
    void listingLeavesOutRowsOutsideTheirFolder();
    void openRefusesWhatIsNoCatalogue_data();
    void openRefusesWhatIsNoCatalogue();
    void listingByKeywordAndType();
    void registerInsertsThenUpdates();
    void registerCopy();
    void moveRow();
    void deleteRow();
    void awkwardNames_data();
    void awkwardNames();
    void writeFailuresCarryTheirMessage();
    void failedMoveChangesNothing();
    void failedLookupIsNotAWriteFailure();

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    Database m_db;
};

void TestCatalogue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("Catalog.db"));
    admin::createCatalogue(m_file);
    openCatalogue(m_db, m_file);
}

void TestCatalogue::cleanup()
{
    m_db.close();
    m_dir.reset();
}

void TestCatalogue::filePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("inItsFolder"); // the name stays in the row's folder

    QTest::newRow("folder") << u("/home/u/lists") << u("okved") << u("lst")
                            << u("/home/u/lists/okved.lst") << true;
    QTest::newRow("folder ending with a slash")
        << u("/home/u/lists/") << u("okved") << u("lst") << u("/home/u/lists/okved.lst") << true;
    QTest::newRow("root") << u("/") << u("a") << u("rtf") << u("/a.rtf") << true;
    QTest::newRow("no row") << QString() << QString() << QString() << QString() << true;
    QTest::newRow("no extension") << u("/tmp") << u("список") << QString() << u("/tmp/список")
                                  << true;
    QTest::newRow("dots and blanks in the name")
        << u("/tmp/my lists") << u("a.b c") << u("lst") << u("/tmp/my lists/a.b c.lst") << true;
    QTest::newRow("two dots inside a name")
        << u("/tmp") << u("v1..2") << u("lst") << u("/tmp/v1..2.lst") << true;
    // An empty name with an extension gives ".lst", which still counts as a file in its folder.
    QTest::newRow("hidden file") << u("/tmp") << QString() << u("lst") << u("/tmp/.lst") << true;
    QTest::newRow("quote in folder and name")
        << u("/tmp/it's") << u("o'k") << u("lst") << u("/tmp/it's/o'k.lst") << true;
    // From here on the path is still built exactly as given; only namesFileInItsFolder rejects
    // these, whether through a separator, a backslash, ".", "..", or nothing at all after the
    // folder.
    QTest::newRow("up and out") << u("/tmp/l") << u("../victim") << QString()
                                << u("/tmp/l/../victim") << false;
    QTest::newRow("into a subfolder")
        << u("/tmp/l") << u("sub/x") << u("lst") << u("/tmp/l/sub/x.lst") << false;
    QTest::newRow("a backslash") << u("/tmp/l") << u("..\\victim") << u("lst")
                                 << u("/tmp/l/..\\victim.lst") << false;
    QTest::newRow("a separator in the extension")
        << u("/tmp/l") << u("x") << u("lst/../../v") << u("/tmp/l/x.lst/../../v") << false;
    QTest::newRow("the folder above")
        << u("/tmp/l") << u("..") << QString() << u("/tmp/l/..") << false;
    QTest::newRow("the folder itself")
        << u("/tmp/l") << u(".") << QString() << u("/tmp/l/.") << false;
    QTest::newRow("no name, no extension")
        << u("/tmp/l") << QString() << QString() << u("/tmp/l/") << false;
}

void TestCatalogue::filePath()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QFETCH(QString, expected);

    QFETCH(bool, inItsFolder);

    // Both overloads, three strings and a row, must give the same path.
    QCOMPARE(CatalogueFilePath(path, name, ext), expected);
    CatalogueRow row;
    row.Path = path;
    row.Name = name;
    row.Ext = ext;
    QCOMPARE(CatalogueFilePath(row), expected);
    QCOMPARE(namesFileInItsFolder(row), inItsFolder);
}

// The listing leaves out the rows whose name leads out of their folder, and logs them.
void TestCatalogue::listingLeavesOutRowsOutsideTheirFolder()
{
    test::TemporaryCurrentDir cwd; // the error log lands there
    QVERIFY(cwd.isValid());
    // The middle row points outside /a. The listing must skip it and keep the other two in
    // insertion order.
    insertCatalogueRow(m_db, listRow(u("OKVED"), u("/a"), u("x")));
    insertCatalogueRow(m_db, listRow(u("OKVED"), u("/a"), u("../victim")));
    insertCatalogueRow(m_db, listRow(u("OKVED"), u("/a"), u("y")));
    const std::vector<CatalogueRow> rows = catalogueListing(m_db, u("OKVED"), CatalogueKind::List);
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].Name, u("x"));
    QCOMPARE(rows[1].Name, u("y"));
    // The row itself stays in the table.
    QCOMPARE(allRows(m_db).size(), 3);
    // Exactly one log entry for the one rejected row.
    QCOMPARE(test::readBytes(u("Error.log")).count("names no file of its folder"), 1);
}

void TestCatalogue::openRefusesWhatIsNoCatalogue_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "-" for no file at all
    QTest::addColumn<bool>("database");    // an empty database without the table

    // Four cases: a zero-byte file, no file, 4096 bytes that are not a database, and a real
    // database holding a different table.
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("no such file") << QByteArray("-") << false;
    QTest::newRow("not a database") << QByteArray(4096, 'x') << false;
    QTest::newRow("a database without the table") << QByteArray() << true;
}

// Only a file that holds the table is a catalogue; anything else is refused as a missing one, and
// the connection is left closed.
void TestCatalogue::openRefusesWhatIsNoCatalogue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, database);

    const QString file = m_dir->filePath(u("Other.db"));
    if (database) {
        Database db;
        db.open(file, Database::Mode::Create);
        db.exec(u("CREATE TABLE Other (x TEXT)"));
    } else if (bytes != "-") {
        QVERIFY(test::writeBytes(file, bytes));
    }
    Database db;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, openCatalogue(db, file));
    QVERIFY(!db.isOpen());
    if (bytes.isEmpty() && !database)
        QCOMPARE(QFileInfo(file).size(), 0);
}

void TestCatalogue::listingByKeywordAndType()
{
    // Rows of two classifiers and both kinds, interleaved; the listing keeps the table's order.
    CatalogueRow l1 = listRow(u("OKVED"), u("/d"), u("b"), u("второй"), 10, 2);
    CatalogueRow r1 = listRow(u("OKVED"), u("/d"), u("rep"));
    r1.Ext = u("rtf");
    r1.Type = u("Report");
    r1.CodeNum = 7;
    CatalogueRow other = listRow(u("OKPD"), u("/d"), u("b"));
    CatalogueRow l2 = listRow(u("OKVED"), u("/e"), u("a"), u("первый"), 3, 0);
    l2.CreateDate = catalogueDate(kSaved);
    l2.CreateTime = catalogueTime(kSaved);
    for (const CatalogueRow& r : {l1, r1, other, l2})
        insertCatalogueRow(m_db, r);

    const std::vector<CatalogueRow> lists = catalogueListing(m_db, u("OKVED"), CatalogueKind::List);
    QCOMPARE(lists.size(), size_t(2));
    QCOMPARE(text(lists[0]), text(l1));
    QCOMPARE(text(lists[1]), text(l2));

    const std::vector<CatalogueRow> reports =
        catalogueListing(m_db, u("OKVED"), CatalogueKind::Report);
    QCOMPARE(reports.size(), size_t(1));
    QCOMPARE(text(reports[0]), text(r1));

    // OKP is a prefix of OKPD but matches nothing, so the keyword is not matched by prefix.
    QVERIFY(catalogueListing(m_db, u("OKP"), CatalogueKind::List).empty());
    // The keyword is compared whole, not as a pattern or without regard to case.
    QVERIFY(catalogueListing(m_db, u("OKVE%"), CatalogueKind::List).empty());
    QVERIFY(catalogueListing(m_db, u("okved"), CatalogueKind::List).empty());
}

void TestCatalogue::registerInsertsThenUpdates()
{
    const CatalogueRow first =
        listRow(u("OKVED"), u("/lists"), u("okved"), u("  сельское "), 12, 4);
    QCOMPARE(registerCatalogueEntry(m_db, first, kSaved), CatalogueChange::Inserted);
    QVERIFY(catalogueRowExists(m_db, u("OKVED"), u("/lists"), u("okved"), u("lst")));

    CatalogueRow expected = first;
    expected.Comment = u("сельское");
    expected.CreateDate = catalogueDate(kSaved);
    expected.CreateTime = catalogueTime(kSaved);
    QCOMPARE(allRows(m_db), QStringList{text(expected)});

    // Saved again: date, time and comment change; the counts and the type stay.
    CatalogueRow again = first;
    again.Comment = u("\tновый комментарий ");
    again.CodeNum = 99;
    again.SelCodeNum = 98;
    again.Type = u("Report");
    // Same keyword, folder, name and extension, so the existing row is updated. Counts 99/98 and
    // type Report are ignored, and the tab and blanks are trimmed from the comment.
    QCOMPARE(registerCatalogueEntry(m_db, again, kLater), CatalogueChange::Updated);
    expected.Comment = u("новый комментарий");
    expected.CreateDate = catalogueDate(kLater);
    expected.CreateTime = catalogueTime(kLater);
    QCOMPARE(allRows(m_db), QStringList{text(expected)});

    // The same file while another classifier is current has a row of its own; so has the same
    // name in another folder or with another extension.
    CatalogueRow okpd = first;
    okpd.Keyword = u("OKPD");
    QCOMPARE(registerCatalogueEntry(m_db, okpd, kSaved), CatalogueChange::Inserted);
    CatalogueRow elsewhere = first;
    elsewhere.Path = u("/lists/old");
    QCOMPARE(registerCatalogueEntry(m_db, elsewhere, kSaved), CatalogueChange::Inserted);
    CatalogueRow txt = first;
    txt.Ext = u("txt");
    QCOMPARE(registerCatalogueEntry(m_db, txt, kSaved), CatalogueChange::Inserted);
    // Each row differs from the first in one part of that four-part key, so each one inserts, and
    // the original stays first.
    QCOMPARE(allRows(m_db).size(), 4);
    QCOMPARE(allRows(m_db).first(), text(expected));
}

void TestCatalogue::registerCopy()
{
    CatalogueRow row = listRow(u("OKVED"), u("/a"), u("x"), u("как есть  "), 5, 1);
    row.CreateDate = catalogueDate(kSaved);
    row.CreateTime = catalogueTime(kSaved);
    insertCatalogueRow(m_db, row);

    // The copy keeps the comment exactly as stored, trailing blanks included, and only the folder,
    // date and time change.
    QCOMPARE(registerCatalogueCopy(m_db, row, u("/b"), kLater), CatalogueChange::Inserted);
    CatalogueRow copy = row;
    copy.Path = u("/b");
    copy.CreateDate = catalogueDate(kLater);
    copy.CreateTime = catalogueTime(kLater);
    QCOMPARE(allRows(m_db), (QStringList{text(row), text(copy)}));

    // Another list copied over that file: no second row, and the one there now describes the
    // copied list (comment, counts, type and date), not the file it replaced.
    CatalogueRow other = listRow(u("OKVED"), u("/c"), u("x"), u("другой"), 9, 4);
    other.Type = u("Report");
    insertCatalogueRow(m_db, other);
    // /b already has a row for x.lst, so that row is updated in place (second position) with the
    // other list's comment, counts 9/4, type and date.
    QCOMPARE(registerCatalogueCopy(m_db, other, u("/b"), kSaved), CatalogueChange::Updated);
    CatalogueRow replaced = other;
    replaced.Path = u("/b");
    replaced.CreateDate = catalogueDate(kSaved);
    replaced.CreateTime = catalogueTime(kSaved);
    QCOMPARE(allRows(m_db), (QStringList{text(row), text(replaced), text(other)}));
}

void TestCatalogue::moveRow()
{
    const CatalogueRow moved = listRow(u("OKVED"), u("/a"), u("x"), u("перенесенный"), 5, 1);
    const CatalogueRow stale = listRow(u("OKVED"), u("/b"), u("x"), u("старый"), 2, 0);
    const CatalogueRow otherClassifier = listRow(u("OKPD"), u("/a"), u("x"), u("чужой"), 1, 0);
    for (const CatalogueRow& r : {moved, stale, otherClassifier})
        insertCatalogueRow(m_db, r);

    // Only the folder changes. The /b row with the same name and the OKPD row in /a are untouched.
    moveCatalogueRow(m_db, u("OKVED"), u("x"), u("lst"), u("/a"), u("/c"));
    CatalogueRow atC = moved;
    atC.Path = u("/c");
    QCOMPARE(allRows(m_db), (QStringList{text(atC), text(stale), text(otherClassifier)}));

    // Into a folder that has a row for the file: the moved file replaced that file, so one row
    // remains and it describes the moved file.
    moveCatalogueRow(m_db, u("OKVED"), u("x"), u("lst"), u("/c"), u("/b"));
    CatalogueRow atB = moved;
    atB.Path = u("/b");
    QCOMPARE(allRows(m_db), (QStringList{text(atB), text(otherClassifier)}));

    // To the folder it is in: the row stays.
    moveCatalogueRow(m_db, u("OKVED"), u("x"), u("lst"), u("/b"), u("/b"));
    QCOMPARE(allRows(m_db), (QStringList{text(atB), text(otherClassifier)}));
}

void TestCatalogue::deleteRow()
{
    const CatalogueRow a = listRow(u("OKVED"), u("/a"), u("x"));
    const CatalogueRow b = listRow(u("OKVED"), u("/b"), u("x"));
    const CatalogueRow c = listRow(u("OKPD"), u("/a"), u("x"));
    for (const CatalogueRow& r : {a, b, c})
        insertCatalogueRow(m_db, r);
    // Only the row matching keyword, name, extension and folder goes. The same file in /b and
    // under OKPD stay.
    deleteCatalogueRow(m_db, u("OKVED"), u("x"), u("lst"), u("/a"));
    QCOMPARE(allRows(m_db), (QStringList{text(b), text(c)}));
    // A row that is not there: nothing happens.
    deleteCatalogueRow(m_db, u("OKVED"), u("x"), u("lst"), u("/a"));
    QCOMPARE(allRows(m_db).size(), 2);
}

void TestCatalogue::awkwardNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");

    // Cases: single and double quotes, a name carrying statement text, and the pattern characters
    // % and _.
    QTest::newRow("quote in folder") << u("/home/o'brien/lists") << u("okved");
    QTest::newRow("quote in name") << u("/lists") << u("it's mine");
    QTest::newRow("double quotes") << u("/\"q\"") << u("\"x\"");
    QTest::newRow("statement in name") << u("/lists") << u("x'; DROP TABLE Catalogue; --");
    QTest::newRow("pattern characters") << u("/l%") << u("_");
}

// Names that would break statements built by pasting text: every statement treats them as
// plain values.
void TestCatalogue::awkwardNames()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    // The destination folder holds a quote as well.
    const QString target = folder + u("/sub'dir");
    // Same name under /plain. Any statement that matched by pattern or broke out of its quoting
    // would touch this row, and at the end it must be the only one left.
    insertCatalogueRow(m_db, listRow(u("OKVED"), u("/plain"), name)); // a neighbour to keep

    const CatalogueRow row = listRow(u("OKVED"), folder, name, u("c"), 3, 1);
    QCOMPARE(registerCatalogueEntry(m_db, row, kSaved), CatalogueChange::Inserted);
    QVERIFY(catalogueRowExists(m_db, u("OKVED"), folder, name, u("lst")));
    QCOMPARE(registerCatalogueEntry(m_db, row, kLater), CatalogueChange::Updated);
    // The second registration updated rather than inserted, so the listing holds just this row and
    // the neighbour.
    QCOMPARE(catalogueListing(m_db, u("OKVED"), CatalogueKind::List).size(), size_t(2));

    // Copying twice into the same folder inserts once and then updates, and the delete removes
    // that copy.
    QCOMPARE(registerCatalogueCopy(m_db, row, target, kLater), CatalogueChange::Inserted);
    QCOMPARE(registerCatalogueCopy(m_db, row, target, kLater), CatalogueChange::Updated);
    deleteCatalogueRow(m_db, u("OKVED"), name, u("lst"), target);
    QVERIFY(!catalogueRowExists(m_db, u("OKVED"), target, name, u("lst")));

    // The destination is free again, so the move only changes the folder of the row.
    moveCatalogueRow(m_db, u("OKVED"), name, u("lst"), folder, target);
    QVERIFY(!catalogueRowExists(m_db, u("OKVED"), folder, name, u("lst")));
    QVERIFY(catalogueRowExists(m_db, u("OKVED"), target, name, u("lst")));

    deleteCatalogueRow(m_db, u("OKVED"), name, u("lst"), target);
    const std::vector<CatalogueRow> left = catalogueListing(m_db, u("OKVED"), CatalogueKind::List);
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left[0].Path, u("/plain"));
}

void TestCatalogue::writeFailuresCarryTheirMessage()
{
    insertCatalogueRow(m_db, listRow(u("OKVED"), u("/a"), u("x")));
    m_db.close();
    Database readOnly;
    readOnly.open(m_file, Database::Mode::ReadOnly);

    // Returns the error's user message, or "no failure" when the call succeeds; an exception of
    // any other type escapes and fails the test function.
    const auto messageOf = [](auto work) {
        try {
            work();
        } catch (const CatalogueWriteError& e) {
            return e.userMessage();
        }
        return u("no failure");
    };
    // Lookups still work on the read-only file, which is how registration picks insert or update.
    // "y" has no row, so it gets the insert message. So does the copy of x into /b, where no row
    // exists yet.
    QCOMPARE(messageOf([&] { insertCatalogueRow(readOnly, listRow(u("OKVED"), u("/a"), u("y"))); }),
             u("Добавить запись в каталог не удалось :("));
    QCOMPARE(
        messageOf([&] { registerCatalogueEntry(readOnly, listRow(u("OKVED"), u("/a"), u("y"))); }),
        u("Добавить запись в каталог не удалось :("));
    QCOMPARE(messageOf([&] {
                 registerCatalogueCopy(readOnly, listRow(u("OKVED"), u("/a"), u("x")), u("/b"));
             }),
             u("Добавить запись в каталог не удалось :("));
    // x exists in /a, so registering it fails with the update message, and so does the move.
    QCOMPARE(
        messageOf([&] { registerCatalogueEntry(readOnly, listRow(u("OKVED"), u("/a"), u("x"))); }),
        u("Изменить запись в каталоге не удалось :("));
    QCOMPARE(messageOf([&] {
                 moveCatalogueRow(readOnly, u("OKVED"), u("x"), u("lst"), u("/a"), u("/b"));
             }),
             u("Изменить запись в каталоге не удалось :("));
    QCOMPARE(
        messageOf([&] { deleteCatalogueRow(readOnly, u("OKVED"), u("x"), u("lst"), u("/a")); }),
        u("Удалить запись из каталога не удалось :("));
    QCOMPARE(catalogueInsertFailedMessage(), u("Добавить запись в каталог не удалось :("));
    QCOMPARE(catalogueUpdateFailedMessage(), u("Изменить запись в каталоге не удалось :("));
    QCOMPARE(catalogueDeleteFailedMessage(), u("Удалить запись из каталога не удалось :("));
    // None of the refused writes changed the one stored row.
    QCOMPARE(allRows(readOnly).size(), 1);
}

// The two statements of a move into a folder that has the file's row are one change: when the
// second is refused, the first is undone.
void TestCatalogue::failedMoveChangesNothing()
{
    insertCatalogueRow(m_db, listRow(u("OKVED"), u("/a"), u("x"), u("moved")));
    insertCatalogueRow(m_db, listRow(u("OKVED"), u("/b"), u("x"), u("stale")));
    const QStringList before = allRows(m_db);
    // Aborts every UPDATE, so the move into /b, where the stale row exists, fails on its second
    // statement after the first has run.
    m_db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Catalogue BEGIN "
                             "SELECT RAISE(ABORT, 'refused'); END"));
    QVERIFY_THROWS_EXCEPTION(CatalogueWriteError, moveCatalogueRow(m_db, u("OKVED"), u("x"),
                                                                   u("lst"), u("/a"), u("/b")));
    QCOMPARE(allRows(m_db), before);
    // The connection is usable afterwards: nothing was left open.
    m_db.exec(QStringLiteral("DROP TRIGGER refuse"));
    // With the trigger gone the same move succeeds, and the stale row is replaced, leaving one
    // row.
    moveCatalogueRow(m_db, u("OKVED"), u("x"), u("lst"), u("/a"), u("/b"));
    QCOMPARE(allRows(m_db).size(), 1);
}

void TestCatalogue::failedLookupIsNotAWriteFailure()
{
    // With the table gone, the lookup that registration runs first fails before any write is
    // tried.
    m_db.exec(QStringLiteral("DROP TABLE Catalogue"));
    try {
        registerCatalogueEntry(m_db, listRow(u("OKVED"), u("/a"), u("x")));
        // Reached only if registration returns normally. The empty DatabaseError handler is the
        // passing path.
        QFAIL("no failure");
    } catch (const CatalogueWriteError&) {
        QFAIL("a failed lookup is reported as a failed write");
    } catch (const DatabaseError&) {
    }
    // The listing reports the missing table as a plain database error.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             catalogueListing(m_db, u("OKVED"), CatalogueKind::List));
}

// No application window is needed, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
