/*
 * Tests CopyOrMove, which copies or moves a registered list file into another folder and keeps the
 * catalogue rows in step with the files. It also tests the helpers splitFileName, fileToReplace
 * and resolvesInside. Before each test, init makes a fresh temporary folder holding a catalogue
 * database, the folders "a" and "b", and one List row whose file lies in "a". Outcomes are checked
 * by status and message, by file bytes read through contents, and by the whole listing flattened
 * by rowTexts, so any stray row change shows. The failure cases use links, missing folders, a
 * read-only catalogue, a file size limit or a full disk, and then check that the source, the
 * target and the rows are unchanged.
 */
#include "catalog/catalogue.h"
#include "catalog/filecopy.h"
#include "classifier/connection.h"
#include "install/installation.h"
#include "platform/utf8.h"
#include "smalldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace ravk;

namespace
{

// A fixed copy moment passed to CopyOrMove. Expected date and time columns are derived from it
// with catalogueDate and catalogueTime, so the checks do not depend on the clock.
const QDateTime kCopied(QDate(2025, 1, 2), QTime(3, 4, 5));

QByteArray contents(const QString& path)
{
    QFile f(path);
    // An unopenable or absent file yields the marker "<missing>", which differs from any real
    // content, even an empty file; tests compare against it to assert that no file is there.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList rowTexts(const Database& db)
{
    // Each List row under "OKVED" becomes one pipe-joined line of the fields the tests care about.
    // Comparing the whole list then catches an added, lost or altered row in one step.
    QStringList out;
    for (const CatalogueRow& r : catalogueListing(db, u("OKVED"), CatalogueKind::List))
        out << QStringList{r.Path,
                           r.Name,
                           r.Ext,
                           r.CreateDate,
                           r.CreateTime,
                           r.Comment,
                           QString::number(r.CodeNum),
                           QString::number(r.SelCodeNum),
                           r.Type}
                   .join(QLatin1Char('|'));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(FileCopyStatus)

class TestFileCopy : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void split_data();
    void split();
    void copyAddsOneRow();
    void moveMovesRowAndFile();
    void sameFile_data();
    void sameFile();
    void failedCopy_data();
    void failedCopy();
    void refusedCatalogueKeepsSource();
    void copyOverAnotherListRewritesItsRow();
    void incompleteCopyChangesNothing_data();
    void incompleteCopyChangesNothing();
    void moveIntoAFullFolderKeepsItsSource();
    void resolvesInsideItsFolder_data();
    void resolvesInsideItsFolder();
    void outsideIsNeverTouched_data();
    void outsideIsNeverTouched();

  private:
    // Absolute path of a name inside this test's temporary folder.
    QString dir(const QString& name) const { return m_dir->filePath(name); }

    // Held by pointer so that init makes a new folder for each test and cleanup can remove it only
    // after the database in it is closed.
    std::unique_ptr<QTemporaryDir> m_dir;
    Database m_db;
    CatalogueRow m_row; // a registered list file in the folder "a"
};

void TestFileCopy::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    admin::createCatalogue(dir(u("Catalog.db")));
    openCatalogue(m_db, dir(u("Catalog.db")));
    QVERIFY(QDir(m_dir->path()).mkpath(u("a")));
    QVERIFY(QDir(m_dir->path()).mkpath(u("b")));

    // Reset so that no value from a previous test's row carries over.
    m_row = CatalogueRow{};
    m_row.Keyword = u("OKVED");
    m_row.Name = u("it's a list");
    m_row.Ext = u("lst");
    m_row.Path = dir(u("a"));
    m_row.CreateDate = u("d0");
    m_row.CreateTime = u("t0");
    // The name has a quote and the comment is Cyrillic, so both travel through every copy and row
    // rewrite below.
    m_row.Comment = u("комментарий");
    m_row.CodeNum = 12;
    m_row.SelCodeNum = 3;
    m_row.Type = u("List");
    insertCatalogueRow(m_db, m_row);
    // The file's path is derived from the row, so it is "a/it's a list.lst"; these bytes are what
    // copies are compared against.
    QVERIFY(test::writeBytes(CatalogueFilePath(m_row), "[List]\r\nBase=OKVED\r\n"));
}

void TestFileCopy::cleanup()
{
    // The database file lives in the temporary folder, so it is closed before the folder is
    // deleted.
    m_db.close();
    m_dir.reset();
}

void TestFileCopy::split_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");

    // A name with no dot has an empty extension and only the last dot splits. A trailing dot stays
    // in the name, a leading dot makes the rest the extension, and a file in the root keeps "/" as
    // its folder.
    QTest::newRow("list") << u("/home/u/okved.lst") << u("/home/u") << u("okved") << u("lst");
    QTest::newRow("other extension") << u("/home/u/a.txt") << u("/home/u") << u("a") << u("txt");
    QTest::newRow("dots in name") << u("/d/a.b.c.lst") << u("/d") << u("a.b.c") << u("lst");
    QTest::newRow("no extension") << u("/d/список") << u("/d") << u("список") << QString();
    QTest::newRow("dot in folder only")
        << u("/home/u.v/list") << u("/home/u.v") << u("list") << QString();
    QTest::newRow("trailing dot") << u("/d/a.") << u("/d") << u("a.") << QString();
    QTest::newRow("hidden file") << u("/d/.lst") << u("/d") << QString() << u("lst");
    QTest::newRow("root") << u("/a.lst") << u("/") << u("a") << u("lst");
    QTest::newRow("blanks and quote")
        << u("/my lists/it's.lst") << u("/my lists") << u("it's") << u("lst");
}

void TestFileCopy::split()
{
    QFETCH(QString, full);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, ext);

    const FileNameParts parts = splitFileName(full);
    QCOMPARE(parts.folder, folder);
    QCOMPARE(parts.name, name);
    QCOMPARE(parts.ext, ext);
    // The catalogue finds the file again from the parts it stores.
    QCOMPARE(CatalogueFilePath(parts.folder, parts.name, parts.ext), full);
}

void TestFileCopy::copyAddsOneRow()
{
    const QString source = CatalogueFilePath(m_row);
    const QString target = dir(u("b")) + u("/it's a list.lst");
    const QStringList before = rowTexts(m_db);

    // A copy (move false) into "b" keeps the source row and adds one row for "b". That row has the
    // same name, comment and counts, but takes its date and time from kCopied.
    FileCopyOutcome out = CopyOrMove(m_db, m_row, dir(u("b")), false, kCopied);
    QCOMPARE(out.status, FileCopyStatus::Done);
    QCOMPARE(out.message, QString());
    QCOMPARE(out.source, source);
    QCOMPARE(out.destination, target);
    QCOMPARE(contents(target), contents(source));
    const QString copyRow = QStringList{dir(u("b")),
                                        u("it's a list"),
                                        u("lst"),
                                        catalogueDate(kCopied),
                                        catalogueTime(kCopied),
                                        u("комментарий"),
                                        u("12"),
                                        u("3"),
                                        u("List")}
                                .join(QLatin1Char('|'));
    QCOMPARE(rowTexts(m_db), before + QStringList{copyRow});

    // Copied there again after a change: the file is overwritten and no row is added; the row
    // there carries the date of the new copy.
    QVERIFY(test::writeBytes(source, "[List]\r\nBase=OKVED\r\nUnselect=('1')\r\n"));
    // The earlier copy is now the file this second copy would overwrite.
    QCOMPARE(fileToReplace(m_row, dir(u("b"))), target);
    out = CopyOrMove(m_db, m_row, dir(u("b")), false, kCopied.addDays(1));
    QCOMPARE(out.status, FileCopyStatus::Done);
    QCOMPARE(contents(target), contents(source));
    QString again = copyRow;
    // addDays(1) keeps the time of day, so only the date column differs from the first expected
    // row.
    again.replace(catalogueDate(kCopied), catalogueDate(kCopied.addDays(1)));
    QCOMPARE(rowTexts(m_db), before + QStringList{again});
}

// A copy over another registered list: once replaced, that file is described by the copied row.
void TestFileCopy::copyOverAnotherListRewritesItsRow()
{
    // A second registered list with the same name and extension, placed in "b" with its own
    // comment and counts. After the copy, its row must carry m_row's values instead.
    CatalogueRow other = m_row;
    other.Path = dir(u("b"));
    other.Comment = u("другой список");
    other.CodeNum = 40;
    other.SelCodeNum = 0;
    insertCatalogueRow(m_db, other);
    const QString target = CatalogueFilePath(other);
    QVERIFY(test::writeBytes(target, "[List]\r\nBase=OKVED\r\nUnselect=('9')\r\n"));
    QCOMPARE(fileToReplace(m_row, dir(u("b"))), target);

    const FileCopyOutcome out = CopyOrMove(m_db, m_row, dir(u("b")), false, kCopied);
    QCOMPARE(out.status, FileCopyStatus::Done);
    QCOMPARE(contents(target), contents(CatalogueFilePath(m_row)));
    // Exactly two rows: the source row unchanged, and the row in "b" rewritten with the source's
    // comment, counts and the copy moment. A third row would mean the copy added a row instead of
    // rewriting.
    QCOMPARE(rowTexts(m_db),
             (QStringList{QStringList{dir(u("a")), u("it's a list"), u("lst"), u("d0"), u("t0"),
                                      u("комментарий"), u("12"), u("3"), u("List")}
                              .join(QLatin1Char('|')),
                          QStringList{dir(u("b")), u("it's a list"), u("lst"),
                                      catalogueDate(kCopied), catalogueTime(kCopied),
                                      u("комментарий"), u("12"), u("3"), u("List")}
                              .join(QLatin1Char('|'))}));
    // Nothing to replace: an empty folder, or the file itself.
    QCOMPARE(fileToReplace(m_row, dir(u("missing"))), QString());
    // Copying into the source's own folder targets the source itself, so there is nothing to
    // replace.
    QCOMPARE(fileToReplace(m_row, dir(u("a"))), QString());
}

void TestFileCopy::incompleteCopyChangesNothing_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("replacing"); // a file of that name is in the destination folder
    // Each row either moves, or overwrites an existing target, so a failed write must leave an
    // intact source or old target behind.
    QTest::newRow("move") << true << false;
    QTest::newRow("move over a file") << true << true;
    QTest::newRow("copy over a file") << false << true;
}

// A copy that the disk cannot take whole (here: a file size limit, which fails the last buffered
// write as a full disk does) changes nothing: a move keeps its source and its row, and a file that
// was to be replaced keeps its content.
void TestFileCopy::incompleteCopyChangesNothing()
{
    QFETCH(bool, move);
    QFETCH(bool, replacing);

    // Over a mebibyte, so that the copy is written in two pieces and the second one waits in the
    // file's buffer until the end.
    const QString source = CatalogueFilePath(m_row);
    // Header of 28 bytes, plus 1048576 + 1000 filler bytes, plus a 2-byte line end: 1049606 bytes.
    // The limit set below is 1048576 + 512 = 1049088, so the copy fails 518 bytes short of the
    // end.
    const QByteArray bytes =
        QByteArray("[List]\r\nBase=OKVED\r\nComment=") + QByteArray((1 << 20) + 1000, 'x') + "\r\n";
    // The source is written before the limit is lowered, since it is itself larger than the limit.
    QVERIFY(test::writeBytes(source, bytes));
    const QString target = dir(u("b")) + u("/it's a list.lst");
    const QByteArray old("[List]\r\nBase=OKVED\r\nUnselect=('old')\r\n");
    if (replacing)
        QVERIFY(test::writeBytes(target, old));
    const QStringList before = rowTexts(m_db);

    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Restores the limit and the handler even when a check below returns early.
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    });
    rlimit low = saved;
    low.rlim_cur = (1 << 20) + 512;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &low) == 0);
    const FileCopyOutcome out = CopyOrMove(m_db, m_row, dir(u("b")), move, kCopied);
    // Lifted again right away, so no check in this test runs under the limit.
    setrlimit(RLIMIT_FSIZE, &saved);

    QCOMPARE(out.status, FileCopyStatus::CopyFailed);
    QCOMPARE(out.message, fileCopyFailedMessage(source, target));
    QCOMPARE(contents(source), bytes);
    QCOMPARE(contents(target), replacing ? old : QByteArray("<missing>"));
    QCOMPARE(rowTexts(m_db), before);
    // Hidden files are listed as well, so a leftover dot-named partial file would show. The folder
    // must hold only the replaced file, or nothing at all.
    QCOMPARE(QDir(dir(u("b"))).entryList(QDir::Files | QDir::Hidden),
             replacing ? QStringList{u("it's a list.lst")} : QStringList());
}

void TestFileCopy::resolvesInsideItsFolder_data()
{
    QTest::addColumn<QString>("path"); // relative to the temporary folder
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");

    // Only entries directly in the folder count as inside, including those reached through links
    // that resolve into it. Subfolders, "..", ".", links leading out, dangling links and a missing
    // folder are outside.
    QTest::newRow("a file there") << u("a/it's a list.lst") << u("a") << true;
    QTest::newRow("a name not taken yet") << u("a/new.lst") << u("a") << true;
    QTest::newRow("through a link to the folder") << u("link/it's a list.lst") << u("a") << true;
    QTest::newRow("a link to a file of the folder") << u("a/inner") << u("a") << true;
    QTest::newRow("a subfolder's file") << u("a/sub/f.lst") << u("a") << false;
    QTest::newRow("up and out") << u("a/../victim") << u("a") << false;
    QTest::newRow("the folder above") << u("a/..") << u("a") << false;
    QTest::newRow("the folder itself") << u("a/.") << u("a") << false;
    QTest::newRow("a link out of the folder") << u("a/out") << u("a") << false;
    QTest::newRow("a dangling link") << u("a/dangling") << u("a") << false;
    QTest::newRow("a missing folder") << u("missing/f.lst") << u("missing") << false;
}

void TestFileCopy::resolvesInsideItsFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, inside);

    // Fixture: "link" points to "a", "a/inner" to the list file, "a/out" to "victim" outside "a",
    // and "a/dangling" to a path that does not exist.
    QVERIFY(QDir(m_dir->path()).mkpath(u("a/sub")));
    QVERIFY(test::writeBytes(dir(u("a/sub/f.lst")), "x"));
    QVERIFY(test::writeBytes(dir(u("victim")), "x"));
    QVERIFY(QFile::link(dir(u("a")), dir(u("link"))));
    QVERIFY(QFile::link(CatalogueFilePath(m_row), dir(u("a/inner"))));
    QVERIFY(QFile::link(dir(u("victim")), dir(u("a/out"))));
    QVERIFY(QFile::link(dir(u("nowhere")), dir(u("a/dangling"))));
    QCOMPARE(resolvesInside(dir(path), dir(folder)), inside);
}

void TestFileCopy::outsideIsNeverTouched_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("link");    // the link made, relative to the temporary folder
    QTest::addColumn<QString>("refused"); // the file the message names

    // A link either replaces the source in "a" or takes the target's name in "b"; the refusal
    // names the link itself.
    QTest::newRow("a move of a link out of its folder")
        << true << u("a/it's a list.lst") << u("a/it's a list.lst");
    QTest::newRow("a copy over a link out of the folder")
        << false << u("b/it's a list.lst") << u("b/it's a list.lst");
    QTest::newRow("a move over a link out of the folder")
        << true << u("b/it's a list.lst") << u("b/it's a list.lst");
}

// Nothing outside the folders is replaced or deleted, even through a link: the copy or move is
// refused as a whole.
void TestFileCopy::outsideIsNeverTouched()
{
    QFETCH(bool, move);
    QFETCH(QString, link);
    QFETCH(QString, refused);

    const QByteArray victim("[List]\r\nBase=OKVED\r\nUnselect=('victim')\r\n");
    QVERIFY(test::writeBytes(dir(u("victim")), victim));
    // For a source link this removes the registered file so the link takes its place; in "b" there
    // is nothing to remove.
    QFile::remove(dir(link));
    QVERIFY(QFile::link(dir(u("victim")), dir(link)));
    const QStringList before = rowTexts(m_db);

    const FileCopyOutcome out = CopyOrMove(m_db, m_row, dir(u("b")), move, kCopied);
    QCOMPARE(out.status, FileCopyStatus::Refused);
    // The message names the folder the refused path must stay inside: "a" for a source, "b" for a
    // target.
    const QString where = refused.startsWith(u("a/")) ? dir(u("a")) : dir(u("b"));
    QCOMPARE(out.message, outsideFolderMessage(dir(refused), where));
    QCOMPARE(contents(dir(u("victim"))), victim);
    // The link itself is still there, so a refused move did not delete it either.
    QVERIFY(QFileInfo(dir(link)).isSymLink());
    QCOMPARE(rowTexts(m_db), before);
}

// The destination folder on a disk that is full: the move fails, its source and its row stay,
// and no part of the copy is left in the folder.
void TestFileCopy::moveIntoAFullFolderKeepsItsSource()
{
    test::SmallDisk disk(dir(u("full")));
    // Needs a small mountable disk; the test is skipped where it cannot be mounted.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    const QString source = CatalogueFilePath(m_row);
    const QByteArray bytes =
        QByteArray("[List]\r\nBase=OKVED\r\nComment=") + QByteArray(100 * 1024, 'x') + "\r\n";
    QVERIFY(test::writeBytes(source, bytes));
    const QStringList before = rowTexts(m_db);
    // The disk is filled only after the source and the baseline rows are set up, so only the move
    // meets the full disk.
    QVERIFY(disk.fill());

    const FileCopyOutcome out = CopyOrMove(m_db, m_row, disk.path(), true, kCopied);
    QCOMPARE(out.status, FileCopyStatus::CopyFailed);
    QCOMPARE(contents(source), bytes);
    QCOMPARE(rowTexts(m_db), before);
    // No partial copy may remain on the full disk.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList());
}

void TestFileCopy::moveMovesRowAndFile()
{
    const QString source = CatalogueFilePath(m_row);
    const QByteArray bytes = contents(source);
    // No moment is passed. CreateDate stays "d0" below, so unlike a copy, a move does not stamp a
    // new date.
    const FileCopyOutcome out = CopyOrMove(m_db, m_row, dir(u("b")), true);
    QCOMPARE(out.status, FileCopyStatus::Done);
    QVERIFY(!QFile::exists(source));
    QCOMPARE(contents(out.destination), bytes);
    const std::vector<CatalogueRow> rows = catalogueListing(m_db, u("OKVED"), CatalogueKind::List);
    // Exactly one row remains: the row moved rather than being copied.
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].Path, dir(u("b")));
    QCOMPARE(CatalogueFilePath(rows[0]), out.destination);
    // The rest of the row travels unchanged.
    QCOMPARE(rows[0].CreateDate, u("d0"));
    QCOMPARE(rows[0].Comment, u("комментарий"));
}

void TestFileCopy::sameFile_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("folder"); // relative to the temporary folder
    QTest::addColumn<bool>("throughLink");

    // Every folder names "a", spelled with a trailing slash, through "..", or through a symlink.
    // Each spelling must be seen as the source's own file.
    QTest::newRow("copy into its folder") << false << u("a") << false;
    QTest::newRow("move into its folder") << true << u("a") << false;
    QTest::newRow("move, folder with a slash") << true << u("a/") << false;
    QTest::newRow("move, folder spelled with ..") << true << u("b/../a") << false;
    QTest::newRow("move through a link to its folder") << true << u("link") << true;
}

// A copy or move onto the file itself leaves the file and the catalogue as they were; a move
// that went ahead would delete the only copy.
void TestFileCopy::sameFile()
{
    QFETCH(bool, move);
    QFETCH(QString, folder);
    QFETCH(bool, throughLink);
    if (throughLink)
        QVERIFY(QFile::link(dir(u("a")), dir(u("link"))));

    const QString source = CatalogueFilePath(m_row);
    const QByteArray bytes = contents(source);
    const QStringList before = rowTexts(m_db);
    const FileCopyOutcome out = CopyOrMove(m_db, m_row, dir(folder), move);
    QCOMPARE(out.status, FileCopyStatus::SameFile);
    // SameFile carries no message, unlike the failure statuses.
    QCOMPARE(out.message, QString());
    QCOMPARE(contents(source), bytes);
    QCOMPARE(rowTexts(m_db), before);
}

void TestFileCopy::failedCopy_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("occupied"); // the destination name is taken by a folder

    // The copy fails when the folder is missing, when a directory holds the target's name, or when
    // the folder path is a regular file such as Catalog.db.
    QTest::newRow("move to a missing folder") << true << u("missing") << false;
    QTest::newRow("copy to a missing folder") << false << u("missing") << false;
    QTest::newRow("move onto a folder's name") << true << u("b") << true;
    QTest::newRow("copy onto a folder's name") << false << u("b") << true;
    QTest::newRow("move into a file") << true << u("Catalog.db") << false;
}

void TestFileCopy::failedCopy()
{
    QFETCH(bool, move);
    QFETCH(QString, folder);
    QFETCH(bool, occupied);
    if (occupied)
        QVERIFY(QDir(dir(folder)).mkdir(u("it's a list.lst")));

    const QString source = CatalogueFilePath(m_row);
    const QByteArray bytes = contents(source);
    const QStringList before = rowTexts(m_db);
    const FileCopyOutcome out = CopyOrMove(m_db, m_row, dir(folder), move);
    QCOMPARE(out.status, FileCopyStatus::CopyFailed);
    // The message names the source and the folder plus "/it's a list.lst", even when that folder
    // is a file.
    QCOMPARE(out.message, u("Не удалось скопировать файл ") + source + u(" в ") + dir(folder) +
                              u("/it's a list.lst"));
    QCOMPARE(contents(source), bytes);
    QCOMPARE(rowTexts(m_db), before);
}

void TestFileCopy::refusedCatalogueKeepsSource()
{
    const QString source = CatalogueFilePath(m_row);
    const QStringList before = rowTexts(m_db);
    // The writable connection is closed and the file reopened read-only, so every catalogue write
    // fails while file operations still work.
    m_db.close();
    Database readOnly;
    readOnly.open(dir(u("Catalog.db")), Database::Mode::ReadOnly);

    // A move whose row cannot be updated keeps its source file.
    FileCopyOutcome out = CopyOrMove(readOnly, m_row, dir(u("b")), true);
    QCOMPARE(out.status, FileCopyStatus::CatalogueFailed);
    QCOMPARE(out.message, u("Изменить запись в каталоге не удалось :("));
    QVERIFY(QFile::exists(source)); // its row still names it
    QCOMPARE(rowTexts(readOnly), before);

    // A copy whose row cannot be added fails the same way, with a message different from the
    // move's.
    out = CopyOrMove(readOnly, m_row, dir(u("b")), false);
    QCOMPARE(out.status, FileCopyStatus::CatalogueFailed);
    QCOMPARE(out.message, u("Добавить запись в каталог не удалось :("));
    QCOMPARE(rowTexts(readOnly), before);
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
