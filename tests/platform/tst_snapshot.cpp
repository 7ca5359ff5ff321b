/*
 * Checks that a saved snapshot loads back cell for cell, that loading refuses damaged or missing
 * files with a message, and that a save which fails part way leaves the earlier file whole with
 * nothing else beside it. initTestCase writes one reference snapshot and keeps its bytes. Qt runs
 * it before any data function, so damagedFileIsRefused_data can build each damaged file from those
 * bytes. The helpers build record sets, compare them, recompute the checksum after an edit and
 * turn a failed load into its message.
 */
#include "platform/db/recordset.h"
#include "platform/db/snapshot.h"
#include "platform/utf8.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

using namespace ravk;
using namespace ravk::test;

namespace
{
// Cells are laid row by row, so 16 cells over 4 columns make 4 rows. They mix texts, the qint64
// extremes, doubles, invalid variants and empty strings with one text repeated 300 times.
RecordSet mixed()
{
    const QString longText =
        u("Производство прочих машин и оборудования общего назначения; ").repeated(300);
    std::vector<QVariant> cells = {
        u("A 01"),        qint64(1),
        QVariant(),       QVariant(1.25),
        u("Б 02"),        std::numeric_limits<qint64>::min(),
        longText,         QVariant(),
        QString(),        std::numeric_limits<qint64>::max(),
        u("ёЁ'\"\r\n\t"), QVariant(-0.5),
        QVariant(),       qint64(-1),
        QString(u("")),   QVariant(),
    };
    return RecordSet({u("K_O_D"), u("NUM_UR"), u("INTERPRET"), u("AMORT")}, std::move(cells));
}

// Each row holds a code, a level from 1 to 9 and a name. The code pads only the hundreds part:
// i=1234 gives "12.34" and i=5 gives "00.5". The name is null whenever i%7==0, which includes row
// 0.
RecordSet large(int rows)
{
    std::vector<QVariant> cells;
    cells.reserve(static_cast<size_t>(rows) * 3);
    for (int i = 0; i < rows; ++i) {
        cells.emplace_back(
            QStringLiteral("%1.%2").arg(i / 100, 2, 10, QLatin1Char('0')).arg(i % 100));
        cells.emplace_back(qint64(i % 9 + 1));
        cells.emplace_back(i % 7 == 0 ? QVariant()
                                      : QVariant(u("Наименование кода № ") + QString::number(i)));
    }
    return RecordSet({u("K_O_D"), u("NUM_UR"), u("INTERPRET")}, std::move(cells));
}

// Same columns and, cell by cell, the same type and value; nulls stay nulls, empty texts stay
// texts.
bool sameRows(const RecordSet& a, const RecordSet& b, QString* why)
{
    if (a.columns() != b.columns()) {
        *why = QStringLiteral("columns differ");
        return false;
    }
    if (a.recordCount() != b.recordCount()) {
        *why = QStringLiteral("row count %1 vs %2").arg(a.recordCount()).arg(b.recordCount());
        return false;
    }
    for (int r = 0; r < a.recordCount(); ++r) {
        for (int c = 0; c < a.columnCount(); ++c) {
            const QVariant& x = a.at(r, c);
            const QVariant& y = b.at(r, c);
            // Null must match null. Non-null cells must also match in type id, so a qint64 1 read
            // back as an int 1 counts as a difference.
            if (x.isNull() != y.isNull() || (!x.isNull() && (x.typeId() != y.typeId() || x != y))) {
                *why = QStringLiteral("cell %1,%2: %3 vs %4")
                           .arg(r)
                           .arg(c)
                           .arg(x.toString(), y.toString());
                return false;
            }
        }
    }
    return true;
}

// The file's checksum as the format defines it: FNV-1a over everything before the last 8 bytes,
// little-endian. Lets a test alter a field and still present a consistent file.
void resign(QByteArray& bytes)
{
    // The 64-bit FNV offset basis; the loop multiplies by the FNV prime. The caller must pass at
    // least 8 bytes, because the last 8 are overwritten with the hash, low byte first.
    quint64 h = 14695981039346656037ull;
    for (qsizetype i = 0; i < bytes.size() - 8; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ull;
    }
    for (int i = 0; i < 8; ++i)
        bytes[bytes.size() - 8 + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
}

QString refusal(const QString& path)
{
    try {
        loadSnapshot(path);
    } catch (const SnapshotError& e) {
        // An empty message is replaced so that "refused" can always be tested as a non-empty
        // result. A successful load returns an empty string, and any exception other than
        // SnapshotError propagates.
        return e.message().isEmpty() ? QStringLiteral("(empty message)") : e.message();
    }
    return QString();
}
} // namespace

class TestSnapshot : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void missingFileIsRefused();
    void failedWriteKeepsOldFile();
    void readOnlyFolderKeepsOldFile();

  private:
    QTemporaryDir m_dir;
    QString m_file;
    // Bytes of the reference snapshot of mixed(); every damaged variant is derived from them.
    QByteArray m_good;
};

void TestSnapshot::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("Undo.db"));
    saveSnapshot(mixed(), m_file);
    m_good = readBytes(m_file);
    // Guarantees the fixed offsets the damage cases touch (9, 30, size-9) lie inside the file.
    QVERIFY(m_good.size() > 100);
}

void TestSnapshot::roundTrip_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("nulls, integers, long cyrillic texts") << 0;
    QTest::newRow("100000 rows") << 1;
    QTest::newRow("no rows") << 2;
}

void TestSnapshot::roundTrip()
{
    QFETCH(int, which);
    const RecordSet rows = which == 0   ? mixed()
                           : which == 1 ? large(100000)
                                        : RecordSet({u("K_O_D")}, {});
    const QString path = m_dir.filePath(QStringLiteral("Exit.db"));
    saveSnapshot(rows, path);
    const RecordSet back = loadSnapshot(path);
    QString why;
    QVERIFY2(sameRows(rows, back, &why), qPrintable(why));
    // A loaded set stands on its first row, or at -1 when it has no rows.
    QCOMPARE(back.position(), rows.isEmpty() ? -1 : 0);
}

void TestSnapshot::damagedFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray& good = m_good;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("magic only") << good.left(8);
    QTest::newRow("cut after header") << good.left(20);
    QTest::newRow("cut in half") << good.left(good.size() / 2);
    QTest::newRow("last byte missing") << good.left(good.size() - 1);
    QTest::newRow("extra byte") << good + 'x';
    // Offsets cover the first byte, one just past the first 8, the middle, the last byte before
    // the 8-byte checksum (size-9) and a byte inside the checksum (size-1).
    for (const qsizetype at : {qsizetype(0), qsizetype(9), qsizetype(30), good.size() / 2,
                               good.size() - 9, good.size() - 1}) {
        QByteArray flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        QTest::addRow("flipped byte at %lld", static_cast<long long>(at)) << flipped;
    }
    QByteArray magic = good;
    magic[0] = 'X';
    // Re-signing after the edit makes the altered field, not a checksum mismatch, the only reason
    // left for refusal.
    resign(magic);
    QTest::newRow("wrong magic, consistent checksum") << magic;
    QByteArray version = good;
    version[8] = 2;
    resign(version);
    QTest::newRow("unknown version, consistent checksum") << version;
    QByteArray rowCount = good;
    // The row count follows the columns; make it claim more rows than the file holds.
    const qsizetype afterColumns = good.indexOf("AMORT") + 5;
    rowCount[afterColumns] = static_cast<char>(rowCount[afterColumns] + 1);
    resign(rowCount);
    QTest::newRow("more rows claimed, consistent checksum") << rowCount;
    QByteArray cellType = good;
    // Four bytes past afterColumns, the position this test treats as the first cell's type byte; 9
    // is written there.
    const qsizetype firstCell = afterColumns + 4;
    cellType[firstCell] = 9;
    resign(cellType);
    QTest::newRow("unknown cell type, consistent checksum") << cellType;
    QTest::newRow("text file") << QByteArray("[Work]\r\nBase=OKVED\r\n");
}

void TestSnapshot::damagedFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("damaged.db"));
    QVERIFY(writeBytes(path, bytes));
    QVERIFY(!refusal(path).isEmpty());
}

void TestSnapshot::missingFileIsRefused()
{
    QVERIFY(!refusal(m_dir.filePath(QStringLiteral("none.db"))).isEmpty());
}

// The new file cannot be completed (the file size limit stops the write part way): the old
// snapshot must still be there, whole, and no temporary file may be left behind.
void TestSnapshot::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Undo.db"));
    QVERIFY(writeBytes(path, m_good));

    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The size limit raises SIGXFSZ, which would end the process, so the signal is ignored and the
    // write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    {
        // The limit applies to the whole process, so both the limit and the handler are restored
        // before the file is read back and the later saves run.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        });
        rlimit small = old;
        small.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QVERIFY_THROWS_EXCEPTION(SnapshotError, saveSnapshot(large(20000), path));
    }
    QCOMPARE(readBytes(path), m_good);
    // QDir::Hidden makes a dot-named temporary file left by the failed save show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Undo.db")});

    // A target folder that does not exist, or a folder in the file's place.
    QVERIFY_THROWS_EXCEPTION(
        SnapshotError, saveSnapshot(mixed(), dir.filePath(QStringLiteral("no/such/Undo.db"))));
    // A folder now stands where the file should go, so the save cannot put its file there.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Exit.db")));
    QVERIFY_THROWS_EXCEPTION(SnapshotError,
                             saveSnapshot(mixed(), dir.filePath(QStringLiteral("Exit.db"))));
    QCOMPARE(readBytes(path), m_good);
}

void TestSnapshot::readOnlyFolderKeepsOldFile()
{
    // The superuser bypasses permission checks, so a read-only folder would not make the save
    // fail.
    if (geteuid() == 0)
        QSKIP("permissions do not bind the superuser; the size-limit case covers the failed write");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Undo.db"));
    QVERIFY(writeBytes(path, m_good));
    QFile::Permissions perms = QFile(dir.path()).permissions();
    // With read and execute but no write permission, nothing can be created or renamed in the
    // folder. The guard restores the permissions so QTemporaryDir can delete the folder.
    QVERIFY(QFile(dir.path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const auto restore = qScopeGuard([&] { QFile(dir.path()).setPermissions(perms); });
    QVERIFY_THROWS_EXCEPTION(SnapshotError, saveSnapshot(large(1000), path));
    QCOMPARE(readBytes(path), m_good);
}

QTEST_APPLESS_MAIN(TestSnapshot)
#include "tst_snapshot.moc"
