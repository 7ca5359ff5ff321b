// The one way files are written: whole or not at all. A full disk (a small tmpfs, mounted when the
// test runs as the superuser) and a file size limit (a device that fails on demand, for anyone)
// must leave the old file as it was, say why, and leave nothing behind.
#include "platform/config/profile.h"
#include "platform/config/safefile.h"
#include "platform/db/recordset.h"
#include "platform/db/snapshot.h"
#include "platform/utf8.h"
#include "smalldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ravk;
using namespace ravk::test;

namespace
{

enum class Device { FullDisk, SizeLimit };
enum class Writer { Bytes, SettingsDocument, Snapshot, FastSnapshot, Copy };

// Sizes of the new content: any byte fails on the full disk, and a little beyond the size limit
// fails there. Both are small enough that a writer's buffer holds the part that fails: only a
// writer that checks its last flush notices.
constexpr int kFullDiskBytes = 10000;
constexpr int kLimitBytes = 64 * 1024;
constexpr int kBeyondLimitBytes = kLimitBytes + 6000;

// Settings-style lines of at least `size` bytes.
QByteArray newContent(int size = kBeyondLimitBytes)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "Key" + QByteArray::number(i) + "=('" + QByteArray::number(i) + "')\r\n";
    return bytes;
}

// Rows whose snapshot is a little over `size` bytes.
RecordSet rowsOf(int size)
{
    std::vector<QVariant> cells;
    for (int i = 0; i < size / 75; ++i) {
        cells.emplace_back(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        cells.emplace_back(u("Наименование группировки номер ") + QString::number(i));
    }
    return RecordSet({u("K_O_D"), u("INTERPRET")}, std::move(cells));
}

// Writes about `size` bytes of new content to `path` the way `writer` does (a copy copies
// `copySource`); false (and `reason`) when it failed.
bool writeWith(Writer writer, int size, const QString& path, const QString& copySource,
               QString& reason)
{
    WriteFailure failure;
    bool ok = false;
    switch (writer) {
    case Writer::Bytes:
        ok = writeFileWhole(path, newContent(size), {}, &failure);
        break;
    case Writer::SettingsDocument:
        ok = IniDocument::parse(QString::fromUtf8("[List]\r\n" + newContent(size)))
                 .save(path, IniDocument::Access::Default, &failure);
        break;
    case Writer::Snapshot:
    case Writer::FastSnapshot:
        try {
            saveSnapshot(rowsOf(size), path,
                         writer == Writer::Snapshot ? SnapshotSync::Durable : SnapshotSync::Fast);
            ok = true;
        } catch (const SnapshotError& e) {
            failure.reason = e.reason();
        }
        break;
    case Writer::Copy:
        ok = copyFileWhole(copySource, path, {}, &failure);
        break;
    }
    reason = failure.reason;
    return ok;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

mode_t modeOf(const QString& path)
{
    struct stat st {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

ino_t inodeOf(const QString& path)
{
    struct stat st {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// Every entry of a folder with its kind and content (a link by where it leads): what "left as
// it was" compares.
QStringList folderState(const QString& folder)
{
    QStringList out;
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        const QFileInfo info(path);
        if (info.isSymLink())
            out << name + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isFile())
            out << name + QStringLiteral(": ") + QString::fromLatin1(readBytes(path));
        else
            out << name + QStringLiteral(" (other)");
    }
    return out;
}

// What stands in the place of the file written.
enum class Place {
    NewFile,        // nothing yet
    Regular,        // a file
    LinkInFolder,   // a link to a file of the same folder
    RelativeLink,   // a relative link that leaves the folder and comes back into it
    LinkOut,        // a link to a file of the user's elsewhere (owner only)
    ChainOut,       // a link to a link of the same folder that leads out
    DanglingInside, // a link to a file of the same folder that does not exist yet
    LinkToFifo,     // a link to a FIFO of the same folder
    Fifo,           // a FIFO itself
    LinkToFolder,   // a link to a folder
};
// What the write comes to.
enum class Outcome {
    Written, // the file named (or the file the links lead to) holds the new content
    Refused, // nothing anywhere changed
};

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

  private slots:
    void replacesTheFileWhole_data();
    void replacesTheFileWhole();
    void failedDeviceKeepsTheOldFile_data();
    void failedDeviceKeepsTheOldFile();
    void failuresBeforeTheFirstByte();
    void secondNameOrCopy();
    void linkPolicies_data();
    void linkPolicies();
    void snapshotNotWrittenOutOfItsFolder();
};

void TestSafeFile::replacesTheFileWhole_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("ownerOnly");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<int>("expectedMode"); // -1: what the umask leaves of 0666

    QTest::newRow("new file") << false << false << false << -1;
    QTest::newRow("over a file that keeps its permissions") << true << false << false << 0640;
    QTest::newRow("owner only, new") << false << true << false << 0600;
    QTest::newRow("owner only, over a readable file") << true << true << false << 0600;
    QTest::newRow("through a link: the file it points at") << true << false << true << 0640;
}

void TestSafeFile::replacesTheFileWhole()
{
    QFETCH(bool, existing);
    QFETCH(bool, ownerOnly);
    QFETCH(bool, throughLink);
    QFETCH(int, expectedMode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("Ravk.ini"));
    if (existing) {
        QVERIFY(writeBytes(target, "old"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    }
    QString path = target;
    if (throughLink) {
        path = dir.filePath(QStringLiteral("link.ini"));
        QVERIFY(QFile::link(target, path));
    }
    WriteOptions options;
    options.ownerOnly = ownerOnly;
    const QByteArray bytes = newContent();
    WriteFailure failure;
    QVERIFY2(writeFileWhole(path, bytes, options, &failure), qPrintable(failure.error));
    QCOMPARE(readBytes(target), bytes);
    if (expectedMode < 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        expectedMode = static_cast<int>(0666 & ~mask);
    }
    QCOMPARE(static_cast<int>(modeOf(target)), expectedMode);
    if (throughLink)
        QVERIFY(QFileInfo(path).isSymLink());
    QStringList expected{QStringLiteral("Ravk.ini")};
    if (throughLink)
        expected << QStringLiteral("link.ini");
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             expected);
}

void TestSafeFile::failedDeviceKeepsTheOldFile_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("writer");

    const std::pair<Device, const char*> devices[] = {{Device::FullDisk, "full disk"},
                                                      {Device::SizeLimit, "size limit"}};
    const std::pair<Writer, const char*> writers[] = {
        {Writer::Bytes, "bytes"},
        {Writer::SettingsDocument, "settings file"},
        {Writer::Snapshot, "exit snapshot"},
        {Writer::FastSnapshot, "undo snapshot"},
        {Writer::Copy, "copy"},
    };
    for (const auto& [device, deviceName] : devices) {
        for (const auto& [writer, writerName] : writers)
            QTest::addRow("%s: %s", deviceName, writerName) << int(device) << int(writer);
    }
}

void TestSafeFile::failedDeviceKeepsTheOldFile()
{
    QFETCH(int, device);
    QFETCH(int, writer);

    const int size = Device(device) == Device::FullDisk ? kFullDiskBytes : kBeyondLimitBytes;
    QTemporaryDir source;
    QVERIFY(source.isValid());
    const QString copySource = source.filePath(QStringLiteral("list.lst"));
    QVERIFY(writeBytes(copySource, newContent(size)));
    const QByteArray old = "[Work]\r\nBase=OKVED\r\nList=('A')\r\n";

    if (Device(device) == Device::FullDisk) {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QString path = disk.path() + QStringLiteral("/Ravk.ini");
        QVERIFY(writeBytes(path, old));
        QVERIFY(disk.fill());
        QString reason;
        QVERIFY(!writeWith(Writer(writer), size, path, copySource, reason));
        QCOMPARE(readBytes(path), old);
        QCOMPARE(reason, systemText(ENOSPC));
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral(".filler"), QStringLiteral("Ravk.ini")}));
        return;
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Ravk.ini"));
    QVERIFY(writeBytes(path, old));
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QString reason;
    bool written = false;
    {
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, oldHandler);
        });
        rlimit small = limit;
        small.rlim_cur = kLimitBytes;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        written = writeWith(Writer(writer), size, path, copySource, reason);
    }
    QVERIFY(!written);
    QCOMPARE(readBytes(path), old);
    QCOMPARE(reason, systemText(EFBIG));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Ravk.ini")});
}

// Failures before anything is written: no folder, a folder in the file's place, an unreadable
// source, a write to a file never opened.
void TestSafeFile::failuresBeforeTheFirstByte()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WriteFailure failure;
    QVERIFY(!writeFileWhole(dir.filePath(QStringLiteral("no/such/Ravk.ini")), "x", {}, &failure));
    QCOMPARE(failure.reason, systemText(ENOENT));
    QVERIFY(failure.error.startsWith(dir.filePath(QStringLiteral("no/such/Ravk.ini"))));

    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Exit.db")));
    QVERIFY(!writeFileWhole(dir.filePath(QStringLiteral("Exit.db")), "x", {}, &failure));
    QCOMPARE(failure.reason, systemText(EISDIR));

    QVERIFY(!copyFileWhole(dir.filePath(QStringLiteral("none.lst")),
                           dir.filePath(QStringLiteral("copy.lst")), {}, &failure));
    QVERIFY(!failure.reason.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("copy.lst"))));

    SafeFile unopened(dir.filePath(QStringLiteral("x")));
    QVERIFY(!unopened.write("abc", 3));
    QVERIFY(!unopened.commit());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x"))));

    // A file dropped before its commit leaves the target as it was.
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("kept")), "old"));
    {
        SafeFile dropped(dir.filePath(QStringLiteral("kept")));
        QVERIFY(dropped.open());
        QVERIFY(dropped.write("new", 3));
    }
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("kept"))), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept")});
}

// The exit snapshot under its second name: the same file where the file system allows it, a copy
// where it does not (another file system); either way whole, and nothing left beside it.
void TestSafeFile::secondNameOrCopy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString kept = dir.filePath(QStringLiteral("Exit.OKVED.db"));
    const QString exit = dir.filePath(QStringLiteral("Exit.db"));
    QVERIFY(writeBytes(kept, "new list"));
    QVERIFY(writeBytes(exit, "old list"));
    for (int round = 0; round < 2; ++round) { // the second time it is that file already
        WriteFailure failure;
        QVERIFY2(linkOrCopyFile(kept, exit, {}, &failure), qPrintable(failure.error));
        QCOMPARE(readBytes(exit), QByteArray("new list"));
        QCOMPARE(inodeOf(exit), inodeOf(kept));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("Exit.OKVED.db"), QStringLiteral("Exit.db")}));
    }
    // A new content of the kept file comes as a new file: the second name keeps the old one.
    QVERIFY(writeFileWhole(kept, "newer list"));
    QCOMPARE(readBytes(exit), QByteArray("new list"));

    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    const QString elsewhere = disk.path() + QStringLiteral("/Exit.db");
    QVERIFY(linkOrCopyFile(kept, elsewhere));
    QCOMPARE(readBytes(elsewhere), QByteArray("newer list"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Exit.db")});
}

void TestSafeFile::linkPolicies_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("secondName"); // linkOrCopyFile instead of writeFileWhole
    QTest::addColumn<int>("outcome");

    struct Case {
        Place place;
        const char* name;
        Outcome follow;
        Outcome within;
        Outcome refuse;
    };
    constexpr Outcome W = Outcome::Written;
    constexpr Outcome R = Outcome::Refused;
    const Case cases[] = {
        {Place::NewFile, "new file", W, W, W},
        {Place::Regular, "regular file", W, W, W},
        {Place::LinkInFolder, "link in the folder", W, W, R},
        {Place::RelativeLink, "relative link back into the folder", W, W, R},
        {Place::LinkOut, "link out of the folder", W, R, R},
        {Place::ChainOut, "link to a link out of the folder", W, R, R},
        {Place::DanglingInside, "link to a file not there yet", W, W, R},
        {Place::LinkToFifo, "link to a FIFO", R, R, R},
        {Place::Fifo, "FIFO", R, R, R},
        {Place::LinkToFolder, "link to a folder", R, R, R},
    };
    for (const bool secondName : {false, true}) {
        for (const Case& c : cases) {
            const char* writer = secondName ? "second name" : "write";
            QTest::addRow("%s: %s, follow", writer, c.name)
                << int(c.place) << int(LinkPolicy::Follow) << secondName << int(c.follow);
            QTest::addRow("%s: %s, within folder", writer, c.name)
                << int(c.place) << int(LinkPolicy::WithinFolder) << secondName << int(c.within);
            QTest::addRow("%s: %s, refuse", writer, c.name)
                << int(c.place) << int(LinkPolicy::Refuse) << secondName << int(c.refuse);
        }
    }
}

// A link in a file's place is followed or refused as the policy says; a refusal changes nothing
// in either folder, and says why.
void TestSafeFile::linkPolicies()
{
    QFETCH(int, place);
    QFETCH(int, policy);
    QFETCH(bool, secondName);
    QFETCH(int, outcome);

    QTemporaryDir work;
    QTemporaryDir user;
    QTemporaryDir sources;
    QVERIFY(work.isValid() && user.isValid() && sources.isValid());
    const QString path = work.filePath(QStringLiteral("Exit.OKVED.db"));
    const QString inside = work.filePath(QStringLiteral("Exit.db"));
    const QString mine = user.filePath(QStringLiteral("private.txt"));
    QVERIFY(writeBytes(mine, "the user's own"));
    QCOMPARE(::chmod(QFile::encodeName(mine).constData(), 0600), 0);
    const QString fifo = work.filePath(QStringLiteral("pipe"));
    QString writtenAt = path; // where the new content lands when written
    switch (Place(place)) {
    case Place::NewFile:
        break;
    case Place::Regular:
        QVERIFY(writeBytes(path, "old"));
        break;
    case Place::LinkInFolder:
        QVERIFY(writeBytes(inside, "old"));
        QVERIFY(QFile::link(inside, path));
        writtenAt = inside;
        break;
    case Place::RelativeLink: {
        QVERIFY(writeBytes(inside, "old"));
        const QString back =
            QStringLiteral("../") + QFileInfo(work.path()).fileName() + QStringLiteral("/Exit.db");
        QCOMPARE(
            ::symlink(QFile::encodeName(back).constData(), QFile::encodeName(path).constData()), 0);
        writtenAt = inside;
        break;
    }
    case Place::LinkOut:
        QVERIFY(QFile::link(mine, path));
        writtenAt = mine;
        break;
    case Place::ChainOut:
        QVERIFY(QFile::link(mine, inside));
        QVERIFY(QFile::link(inside, path));
        writtenAt = mine;
        break;
    case Place::DanglingInside:
        QVERIFY(QFile::link(inside, path));
        writtenAt = inside;
        break;
    case Place::LinkToFifo:
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, path));
        break;
    case Place::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Place::LinkToFolder:
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(QFile::link(work.filePath(QStringLiteral("folder")), path));
        break;
    }
    const QStringList workBefore = folderState(work.path());
    const QStringList userBefore = folderState(user.path());

    const QByteArray content = "new snapshot";
    WriteOptions options;
    options.links = LinkPolicy(policy);
    WriteFailure failure;
    bool ok = false;
    if (secondName) {
        const QString source = sources.filePath(QStringLiteral("kept.db"));
        QVERIFY(writeBytes(source, content));
        ok = linkOrCopyFile(source, path, options, &failure);
    } else {
        ok = writeFileWhole(path, content, options, &failure);
    }

    if (Outcome(outcome) == Outcome::Written) {
        QVERIFY2(ok, qPrintable(failure.error));
        QCOMPARE(readBytes(writtenAt), content);
        if (writtenAt != path) // the link stays a link
            QVERIFY(QFileInfo(path).isSymLink());
        if (writtenAt == mine && !secondName) // the file keeps its permissions
            QCOMPARE(static_cast<int>(modeOf(mine)), 0600);
    } else {
        QVERIFY(!ok);
        QVERIFY(failure.error.startsWith(path));
        QVERIFY(!failure.reason.isEmpty());
        QVERIFY(!failure.userText.isEmpty());
        QCOMPARE(folderState(work.path()), workBefore);
        QCOMPARE(folderState(user.path()), userBefore);
    }
}

// The snapshot writer's own policy: within the work folder.
void TestSafeFile::snapshotNotWrittenOutOfItsFolder()
{
    QTemporaryDir work;
    QTemporaryDir user;
    QVERIFY(work.isValid() && user.isValid());
    const QString mine = user.filePath(QStringLiteral("private.txt"));
    QVERIFY(writeBytes(mine, "the user's own"));
    const QString exit = work.filePath(QStringLiteral("Exit.db"));
    QVERIFY(QFile::link(mine, exit));
    try {
        saveSnapshot(rowsOf(1000), exit);
        QFAIL("a snapshot was written out of the work folder");
    } catch (const SnapshotError& e) {
        QVERIFY(!e.reason().isEmpty());
    }
    QCOMPARE(readBytes(mine), QByteArray("the user's own"));
    QVERIFY(QFileInfo(exit).isSymLink());

    // A link between two files of the work folder is followed.
    const QString kept = work.filePath(QStringLiteral("Exit.OKVED.db"));
    QVERIFY(QFile::remove(exit));
    QVERIFY(QFile::link(kept, exit));
    saveSnapshot(rowsOf(1000), exit);
    QCOMPARE(loadSnapshot(kept).recordCount(), rowsOf(1000).recordCount());
    QVERIFY(QFileInfo(exit).isSymLink());
}

QTEST_APPLESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
