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

QTEST_APPLESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
