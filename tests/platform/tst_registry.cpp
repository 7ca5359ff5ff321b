/*
 * Tests Registry, which keeps backslash-separated keys as INI sections holding string and integer
 * values. The tests cover missing and garbage files, the integer formats readInteger accepts, and
 * a save that creates folders and is refused over a directory. They also check that every saved
 * file is owner-only even at the moment it becomes visible, and that the config folder can come
 * from the environment. To check permissions, the program supplies its own link, linkat, rename
 * and renameat. Each of these records the source file's mode before making the raw system call.
 */
#include "platform/config/registry.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace ravk;

// This declaration lets QtTest data columns and QFETCH carry std::optional<qint64>.
Q_DECLARE_METATYPE(std::optional<qint64>)

// The permissions the registry file had at the moment its written contents got a name (the link
// or rename that makes a finished temporary file visible), one entry per such moment. This test
// program takes the place of the C library's link, linkat, rename and renameat to look at each
// one; each passes the call on unchanged.
static std::vector<mode_t> g_registryModesAtPublish;

// A mode is recorded only when the target path contains "registry.ini" and the source can be
// stat-ed. The mask 07777 keeps the permission and special bits.
static void notePublished(const char* from, const char* to)
{
    struct stat st;
    if (std::strstr(to, "registry.ini") && ::stat(from, &st) == 0)
        g_registryModesAtPublish.push_back(st.st_mode & 07777);
}

// The raw syscall passes the call on without going back through these wrappers, and recording
// happens before the call, while the source still exists.
extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    notePublished(from, to);
    return static_cast<int>(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    notePublished(from, to);
    return static_cast<int>(::syscall(SYS_renameat, fromDir, from, toDir, to));
}

// link forwards as linkat relative to the working directory with no flags, and rename forwards as
// renameat.
extern "C" int link(const char* from, const char* to) noexcept
{
    notePublished(from, to);
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    notePublished(from, to);
    return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace
{
// Returns true only when the file opened and every byte was written. Opening WriteOnly replaces
// any earlier contents.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void missingFileIsEmpty();
    void keyExistsMeansSectionExists();
    void integers_data();
    void integers();
    void garbageFile_data();
    void garbageFile();
    void saveAndReload();
    void saveRefusedWhenFileCannotBeWritten();
    void savedFileIsOwnerOnlyFromTheStart_data();
    void savedFileIsOwnerOnlyFromTheStart();
    void configFolderFromEnvironment();

  private:
    QTemporaryDir m_dir;
};

// initTestCase runs once, so every slot shares m_dir and picks its own file names.
void TestRegistry::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestRegistry::missingFileIsEmpty()
{
    const Registry reg(m_dir.filePath(QStringLiteral("none.ini")));
    QVERIFY(!reg.keyExists(productKey()));
    QVERIFY(!reg.valueExists(productKey(), QStringLiteral("Path")));
    QCOMPARE(reg.readString(productKey(), QStringLiteral("Path")), QString());
    QVERIFY(!reg.readInteger(productKey(), QStringLiteral("Options")).has_value());
}

void TestRegistry::keyExistsMeansSectionExists()
{
    const QString path = m_dir.filePath(QStringLiteral("keys.ini"));
    QVERIFY(writeBytes(path, "[SOFTWARE\\QEL\\RAVK]\r\nPath=/data/Catalog.db\r\n"
                             "[SOFTWARE\\QEL\\RAVK\\OKVED]\r\n"));
    const Registry reg(path);
    // A key without values still exists; a value of another key does not leak into it.
    QVERIFY(reg.keyExists(classifierKey(QStringLiteral("OKVED"))));
    // The OKVED section exists, but the Path from the section above it is not inherited.
    QVERIFY(!reg.valueExists(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Path")));
    QCOMPARE(reg.readString(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Path")),
             QString());
    QVERIFY(!reg.keyExists(classifierKey(QStringLiteral("OKP"))));
    // A parent path is not a key of its own unless it has a section.
    QVERIFY(!reg.keyExists(QStringLiteral("SOFTWARE\\QEL")));
    // Leading and trailing backslashes and letter case do not matter.
    QVERIFY(reg.keyExists(QStringLiteral("\\software\\qel\\ravk\\")));
    // The normalised key finds the section, and the value name matches regardless of case.
    QCOMPARE(reg.readString(QStringLiteral("\\SOFTWARE\\QEL\\RAVK\\"), QStringLiteral("path")),
             QStringLiteral("/data/Catalog.db"));
}

void TestRegistry::integers_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::optional<qint64>>("expected");

    // Hex needs a 0x or 0X prefix, for example 0x26 is 38 and 0XFF is 255. Blanks around the value
    // are ignored, and values beyond 32 bits are kept.
    QTest::newRow("decimal") << QByteArray("Options=38") << std::optional<qint64>(38);
    QTest::newRow("zero") << QByteArray("Options=0") << std::optional<qint64>(0);
    QTest::newRow("hex") << QByteArray("Options=0x26") << std::optional<qint64>(0x26);
    QTest::newRow("hex upper") << QByteArray("Options=0XFF") << std::optional<qint64>(255);
    QTest::newRow("blanks") << QByteArray("Options = 7 ") << std::optional<qint64>(7);
    QTest::newRow("negative") << QByteArray("Options=-5") << std::optional<qint64>(-5);
    QTest::newRow("large") << QByteArray("Options=4294967296")
                           << std::optional<qint64>(4294967296LL);
    QTest::newRow("text") << QByteArray("Options=abc") << std::optional<qint64>();
    // Any trailing text rejects the whole value, and an empty or absent value gives nullopt.
    QTest::newRow("trailing text") << QByteArray("Options=12abc") << std::optional<qint64>();
    QTest::newRow("bare 0x") << QByteArray("Options=0x") << std::optional<qint64>();
    QTest::newRow("bad hex") << QByteArray("Options=0xZZ") << std::optional<qint64>();
    QTest::newRow("empty") << QByteArray("Options=") << std::optional<qint64>();
    QTest::newRow("missing") << QByteArray("Other=1") << std::optional<qint64>();
}

void TestRegistry::integers()
{
    QFETCH(QByteArray, line);
    QFETCH(std::optional<qint64>, expected);

    const QString path = m_dir.filePath(QStringLiteral("int.ini"));
    QVERIFY(writeBytes(path, "[SOFTWARE\\QEL\\RAVK\\OKP]\r\n" + line + "\r\n"));
    const Registry reg(path);
    QCOMPARE(reg.readInteger(classifierKey(QStringLiteral("OKP")), QStringLiteral("Options")),
             expected);
}

void TestRegistry::garbageFile_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("size");
    // Seeds 1 to 6 give files of 3000 to 18000 bytes, and a seeded QRandomGenerator produces the
    // same bytes on every run.
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("seed %u", seed) << seed << int(seed * 3000);
}

// Random bytes, rich in brackets, "=" and line breaks, followed by one good key: the garbage must
// neither crash the reader nor invent a product key, and the good key after it is still read.
void TestRegistry::garbageFile()
{
    QFETCH(quint32, seed);
    QFETCH(int, size);

    QRandomGenerator rng(seed);
    static const char special[] = {'[', ']', '=', '\r', '\n', '\\', ';', '\0', ' '};
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        // About one byte in three comes from the special set, and the rest may be any byte, NUL
        // included.
        if (rng.bounded(3u) == 0)
            bytes += special[rng.bounded(static_cast<quint32>(sizeof special))];
        else
            bytes += static_cast<char>(rng.bounded(256u));
    }
    const QString path = m_dir.filePath(QStringLiteral("garbage.ini"));
    QVERIFY(writeBytes(path, bytes));
    {
        // The inner scope destroys this Registry before the file is rewritten.
        const Registry reg(path);
        QVERIFY(!reg.keyExists(productKey()));
        QVERIFY(!reg.readInteger(classifierKey(QStringLiteral("OKP")), QStringLiteral("Options"))
                     .has_value());
    }

    // The leading "\n" ends any unfinished garbage line, so the header starts a line of its own.
    QVERIFY(writeBytes(
        path, bytes + "\n[SOFTWARE\\QEL\\RAVK\\OKZ]\r\nPath=/x/okz.db\r\nOptions=0x10\r\n"));
    const Registry reg(path);
    QVERIFY(reg.keyExists(classifierKey(QStringLiteral("OKZ"))));
    QCOMPARE(reg.readString(classifierKey(QStringLiteral("OKZ")), QStringLiteral("Path")),
             QStringLiteral("/x/okz.db"));
    QCOMPARE(reg.readInteger(classifierKey(QStringLiteral("OKZ")), QStringLiteral("Options")),
             std::optional<qint64>(16));
}

void TestRegistry::saveAndReload()
{
    // The folder does not exist yet: saving creates it.
    const QString path = m_dir.filePath(QStringLiteral("cfg/sub/registry.ini"));
    {
        Registry reg(path);
        // createKey makes an empty section that still counts as a key after reload, as the OKP
        // check below shows.
        reg.createKey(productKey());
        reg.writeString(productKey(), QStringLiteral("Upgrade"),
                        QString::fromUtf8("/home/пользователь/work"));
        reg.writeString(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Path"),
                        QStringLiteral("/d/okved.db"));
        reg.writeInteger(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Options"), 0xA6);
        reg.createKey(classifierKey(QStringLiteral("OKP")));
        reg.writeString(classifierKey(QStringLiteral("OKZ")), QStringLiteral("Path"),
                        QStringLiteral("/d/okz.db"));
        // Deleting OKZ drops its Path as well, so the key is gone after reload.
        reg.deleteKey(classifierKey(QStringLiteral("OKZ")));
        // Overwriting keeps a single value.
        reg.writeInteger(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Options"), 0x26);
        // The results are checked only through a fresh Registry that loads the saved file.
        QVERIFY(reg.save());
    }
    const Registry reg(path);
    QCOMPARE(reg.readString(productKey(), QStringLiteral("Upgrade")),
             QString::fromUtf8("/home/пользователь/work"));
    QCOMPARE(reg.readString(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Path")),
             QStringLiteral("/d/okved.db"));
    QCOMPARE(reg.readInteger(classifierKey(QStringLiteral("OKVED")), QStringLiteral("Options")),
             std::optional<qint64>(0x26));
    QVERIFY(reg.keyExists(classifierKey(QStringLiteral("OKP"))));
    QVERIFY(!reg.keyExists(classifierKey(QStringLiteral("OKZ"))));
}

void TestRegistry::saveRefusedWhenFileCannotBeWritten()
{
    const QString path = m_dir.filePath(QStringLiteral("taken"));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("taken")));
    Registry reg(path);
    reg.createKey(productKey());
    // A folder at the target path makes save fail and is left as it was.
    QVERIFY(!reg.save());
    QVERIFY(QFileInfo(path).isDir());
}

void TestRegistry::savedFileIsOwnerOnlyFromTheStart_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("existingMode");
    QTest::newRow("new file") << false << 0;
    QTest::newRow("file readable by all") << true << 0644;
    QTest::newRow("owner-only file") << true << 0600;
}

// The registry holds the database key: no byte of it may stand in a file that others can read,
// not even between writing the file and setting its permissions. A permissive umask makes any
// file created with default permissions world-readable.
void TestRegistry::savedFileIsOwnerOnlyFromTheStart()
{
    QFETCH(bool, existing);
    QFETCH(int, existingMode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    if (existing) {
        QVERIFY(writeBytes(path, "[SOFTWARE\\QEL\\RAVK]\r\nHelp=/h\r\n"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(existingMode)) ==
                0);
    }
    // With umask 0, a file created with default permissions would be readable by others, so only
    // explicit modes keep it private. The guard restores the old mask when the slot ends.
    const mode_t oldMask = ::umask(0);
    const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
    // The recorded list is global and lasts across data rows, so it is cleared before each save.
    g_registryModesAtPublish.clear();

    Registry reg(path);
    reg.createKey(productKey());
    reg.writeString(productKey(), QStringLiteral("Key"), QStringLiteral("secret"));
    QVERIFY(reg.save());

    // Every publish must have no group or other bits. For example, 0644 & 077 gives 044 and fails.
    QVERIFY2(!g_registryModesAtPublish.empty(), "the contents were never linked or renamed");
    for (const mode_t mode : g_registryModesAtPublish)
        QVERIFY2((mode & 077) == 0, qPrintable(QString::number(mode, 8)));
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    // Even an existing 0644 file ends up as 0600.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(Registry(path).readString(productKey(), QStringLiteral("Key")),
             QStringLiteral("secret"));
}

void TestRegistry::configFolderFromEnvironment()
{
    const QByteArray old = qgetenv("RAVK_CONFIG_DIR");
    // Both the old value and whether the variable was set are saved, so the guard can restore or
    // unset it exactly.
    const bool had = qEnvironmentVariableIsSet("RAVK_CONFIG_DIR");
    const auto restore = qScopeGuard([&] {
        if (had)
            qputenv("RAVK_CONFIG_DIR", old);
        else
            qunsetenv("RAVK_CONFIG_DIR");
    });
    qputenv("RAVK_CONFIG_DIR", QFile::encodeName(m_dir.path()));
    // The default path is the given folder followed by "/registry.ini", and a Registry built with
    // no path uses it.
    QCOMPARE(Registry::defaultPath(), m_dir.path() + QStringLiteral("/registry.ini"));
    QCOMPARE(Registry().filePath(), m_dir.path() + QStringLiteral("/registry.ini"));
}

QTEST_APPLESS_MAIN(TestRegistry)
#include "tst_registry.moc"
