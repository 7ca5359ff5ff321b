// The steps of saving that need no dialog: the chosen file taken apart and created, and the
// registration of a list or report with its comment.

#include "catalog/commententry.h"
#include "catalog/listfile.h"
#include "classifier/connection.h"
#include "install/installation.h"
#include "platform/utf8.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravk;
using ravk::test::fileLines;

namespace
{

// Two fixed save times; listSavedThenUpdated uses both so the row's date visibly changes when the
// list is saved again.
const QDateTime kSaved(QDate(2024, 3, 5), QTime(9, 7, 3));
const QDateTime kLater(QDate(2025, 11, 28), QTime(21, 45, 59));

// Flattens each OKVED catalogue row of the given kind into
// "path|name|ext|date|comment|count|marked count|type", so one comparison checks a whole row.
QStringList rowTexts(const Database& db, CatalogueKind kind)
{
    QStringList out;
    for (const CatalogueRow& r : catalogueListing(db, u("OKVED"), kind))
        out << QStringList{r.Path,
                           r.Name,
                           r.Ext,
                           r.CreateDate,
                           r.Comment,
                           QString::number(r.CodeNum),
                           QString::number(r.SelCodeNum),
                           r.Type}
                   .join(QLatin1Char('|'));
    return out;
}

} // namespace

class TestCommentEntry : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void prepareSplitsAndWritesNothing_data();
    void prepareSplitsAndWritesNothing();
    void prepareFailsWithoutFolder();
    void listSavedThenUpdated();
    void reportWritesNoFile();
    void unwritableListFileIsNotRegistered();
    void refusedCatalogueKeepsTheFile();

  private:
    // Created in init and deleted in cleanup, so every test starts with a new catalogue and no
    // other files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Opened on the catalogue in init, and closed in cleanup before the folder is removed.
    Database m_db;
};

void TestCommentEntry::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    admin::createCatalogue(m_dir->filePath(u("Catalog.db")));
    openCatalogue(m_db, m_dir->filePath(u("Catalog.db")));
}

void TestCommentEntry::cleanup()
{
    m_db.close();
    m_dir.reset();
}

void TestCommentEntry::prepareSplitsAndWritesNothing_data()
{
    QTest::addColumn<QString>("file"); // inside the temporary folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");

    QTest::newRow("list") << u("зерно.lst") << u("зерно") << u("lst");
    QTest::newRow("other extension") << u("зерно.txt") << u("зерно") << u("txt");
    // Only the last dot separates the extension.
    QTest::newRow("dots in the name") << u("v1.2 final.lst") << u("v1.2 final") << u("lst");
    // Without a dot, the extension is empty and the whole file name is the name.
    QTest::newRow("no extension") << u("зерно") << u("зерно") << QString();
}

void TestCommentEntry::prepareSplitsAndWritesNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, ext);

    const QString full = m_dir->filePath(file);
    // Given a non-empty value beforehand, so the test shows that success clears it.
    QString error = u("stale");
    // The unmarked set goes to EntryUnselect and the marked set to EntrySelect, with the counts as
    // given and the type List.
    const CommentEntry e = prepareListSave(full, u("('a')"), u("('b')"), 2, 1, error);
    QCOMPARE(error, QString());
    QCOMPARE(e.EntryPath, m_dir->path());
    QCOMPARE(e.EntryName, name);
    QCOMPARE(e.EntryExt, ext);
    QCOMPARE(e.EntryFile, full);
    QCOMPARE(e.EntryType, u("List"));
    QCOMPARE(e.EntryUnselect, u("('a')"));
    QCOMPARE(e.EntrySelect, u("('b')"));
    QCOMPARE(e.EntryCodeNum, 2);
    QCOMPARE(e.EntrySelCodeNum, 1);
    // The file comes into being only when the comment is given.
    QVERIFY(!QFileInfo::exists(full));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u("Catalog.db")});

    // An existing file is left as it is until then too.
    QVERIFY(test::writeBytes(full, "keep"));
    prepareListSave(full, QString(), QString(), 0, 0, error);
    QCOMPARE(error, QString());
    QCOMPARE(test::readBytes(full), QByteArray("keep"));
}

void TestCommentEntry::prepareFailsWithoutFolder()
{
    const QString full = m_dir->filePath(u("missing/зерно.lst"));
    QString error;
    // A missing parent folder is reported through error, naming the full path, and no file is left
    // behind.
    prepareListSave(full, QString(), QString(), 0, 0, error);
    QCOMPARE(error, u("Создать файл ") + full + u(" не удалось :("));
    QVERIFY(!QFile::exists(full));
}

void TestCommentEntry::listSavedThenUpdated()
{
    const QString full = m_dir->filePath(u("зерно.lst"));
    QString error;
    CommentEntry e = prepareListSave(full, u("('A 01.1','A 01.2')"), u("('B')"), 3, 1, error);
    // The list file is written first, then the row is registered; the comment keeps its outer
    // blanks in the file but is trimmed in the catalogue.
    ReestrOutcome out = AppendReestr(m_db, u("OKVED"), e, u("  зерновые  "), kSaved);
    QVERIFY(out.fileWritten);
    QVERIFY(out.registered);
    QCOMPARE(out.change, CatalogueChange::Inserted);
    QCOMPARE(out.message, QString());
    const QString date = catalogueDate(kSaved);
    // The file is a [List] section holding the base, the date in catalogue form, the comment, then
    // the two sets.
    QCOMPARE(fileLines(full), (QStringList{u("[List]"), u("Base=OKVED"), u("Date=") + date,
                                           u("Comment=  зерновые  "),
                                           u("Unselect=('A 01.1','A 01.2')"), u("Select=('B')")}));
    QCOMPARE(rowTexts(m_db, CatalogueKind::List),
             QStringList{m_dir->path() + u("|зерно|lst|") + date + u("|зерновые|3|1|List")});

    // Saved again: the file's keys are rewritten; the row keeps its counts and type.
    e = prepareListSave(full, u("('C')"), QString(), 1, 0, error);
    out = AppendReestr(m_db, u("OKVED"), e, u("только C "), kLater);
    QCOMPARE(out.change, CatalogueChange::Updated);
    // The first three lines (section, base and date) are skipped; an empty marked set is written
    // as an empty Select value.
    QCOMPARE(fileLines(full).mid(3),
             (QStringList{u("Comment=только C "), u("Unselect=('C')"), u("Select=")}));
    // There is still a single row, now with the later date and the trimmed comment, so the save
    // updated the row rather than adding a second one.
    QCOMPARE(rowTexts(m_db, CatalogueKind::List),
             QStringList{m_dir->path() + u("|зерно|lst|") + catalogueDate(kLater) +
                         u("|только C|3|1|List")});
    // Read back as the catalogue window reads it.
    const ListFileSets sets = ReadListFile(full, u("OKVED"));
    QCOMPARE(sets.status, ListFileStatus::Read);
    QCOMPARE(sets.unmarked, u("('C')"));
}

void TestCommentEntry::reportWritesNoFile()
{
    const QString full = m_dir->filePath(u("отчет.rtf"));
    QVERIFY(test::writeBytes(full, "{\\rtf1 x}"));
    // commentEntryFor fills the entry from the path alone, so the count is set by hand.
    CommentEntry e = commentEntryFor(full, CatalogueKind::Report);
    e.EntryCodeNum = 40;
    const ReestrOutcome out = AppendReestr(m_db, u("OKVED"), e, u("отчет"), kSaved);
    QVERIFY(out.registered);
    // The file is still nine bytes: registering a report leaves its file untouched.
    QCOMPARE(QFile(full).size(), 9);
    QCOMPARE(rowTexts(m_db, CatalogueKind::Report),
             QStringList{m_dir->path() + u("|отчет|rtf|") + catalogueDate(kSaved) +
                         u("|отчет|40|0|Report")});
    // Reports and lists are listed apart by kind.
    QVERIFY(rowTexts(m_db, CatalogueKind::List).isEmpty());
}

void TestCommentEntry::unwritableListFileIsNotRegistered()
{
    // The chosen name is taken by a folder: nothing can be written there.
    const QString full = m_dir->filePath(u("зерно.lst"));
    QVERIFY(QDir(m_dir->path()).mkdir(u("зерно.lst")));
    const CommentEntry e = [&] {
        CommentEntry x = commentEntryFor(full, CatalogueKind::List);
        x.EntryUnselect = u("('C')");
        return x;
    }();
    const ReestrOutcome out = AppendReestr(m_db, u("OKVED"), e, u("x"), kSaved);
    QVERIFY(!out.fileWritten);
    QVERIFY(!out.registered);
    // The failure message names the path, and no row is added when the file step fails.
    QCOMPARE(out.message, u("Записать список в файл ") + full + u(" не удалось :("));
    QVERIFY(rowTexts(m_db, CatalogueKind::List).isEmpty());
}

void TestCommentEntry::refusedCatalogueKeepsTheFile()
{
    const QString full = m_dir->filePath(u("зерно.lst"));
    QString error;
    const CommentEntry e = prepareListSave(full, u("('C')"), QString(), 1, 0, error);
    // The writable handle is closed and the catalogue reopened read-only, so the registration is
    // refused.
    m_db.close();
    Database readOnly;
    readOnly.open(m_dir->filePath(u("Catalog.db")), Database::Mode::ReadOnly);
    const ReestrOutcome out = AppendReestr(readOnly, u("OKVED"), e, u("x"), kSaved);
    QVERIFY(out.fileWritten);
    QVERIFY(!out.registered);
    QCOMPARE(out.message, u("Добавить запись в каталог не удалось :("));
    // The list file written before the refusal stays, and reads back with its set.
    QCOMPARE(ReadListFile(full, u("OKVED")).unmarked, u("('C')"));
}

QTEST_GUILESS_MAIN(TestCommentEntry)
#include "tst_commententry.moc"
