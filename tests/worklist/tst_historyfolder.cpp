// The history's files against whatever happens to them between runs and while they are written:
// a damaged or missing index, links and other things in the place of its files, damaged step
// files, files of the older form, a full disk. The history reads back what can be read, tells
// once what it found, and deletes nothing it cannot account for.
#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/config/errorlog.h"
#include "platform/utf8.h"
#include "smalldisk.h"
#include "testfiles.h"
#include "worklist/history.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace ravk;
using namespace ravk::test;

namespace
{

constexpr int kBound = 12; // steps the history keeps

// A step of the history made once for all cases: its label and the two sets of its list.
struct StepSets {
    QString label;
    QString unmarked;
    QString marked;
};

QString stepName(quint64 id)
{
    return QString::number(id) + u(".step");
}

// Every entry of a folder: a regular file by its bytes, a link by where it leads, anything else
// by its kind.
std::map<QString, QString> entriesOf(const QString& folder)
{
    std::map<QString, QString> out;
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st {
        };
        ::lstat(QFile::encodeName(path).constData(), &st);
        if (S_ISLNK(st.st_mode))
            out[name] = u("link to ") + QFileInfo(path).symLinkTarget();
        else if (S_ISREG(st.st_mode))
            out[name] = QString::fromLatin1(readBytes(path).toBase64());
        else
            out[name] = u("kind %1").arg(st.st_mode & S_IFMT);
    }
    return out;
}

bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

// The step file as the previous version wrote it: the magic of the older form and the list
// compressed, without a header.
QByteArray olderForm(const QByteArray& file)
{
    QDataStream in(file.mid(8));
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    quint64 id = 0;
    qint64 msecs = 0;
    QString label;
    qint32 codes = 0;
    qint32 marked = 0;
    QByteArray fingerprint;
    QByteArray compressed;
    in >> version >> id >> msecs >> label >> codes >> marked >> fingerprint >> compressed;
    return in.status() == QDataStream::Ok ? QByteArrayLiteral("RAVKHST1") + compressed
                                          : QByteArray();
}

// Where the fields of the index's header and of its first entry begin, for the bit flips.
std::vector<std::pair<const char*, qsizetype>> indexFields(const QByteArray& index)
{
    auto u32 = [&index](qsizetype at) {
        QDataStream in(index.mid(at, 4));
        quint32 v = 0;
        in >> v;
        return static_cast<qsizetype>(v);
    };
    const qsizetype entry = 28;
    const qsizetype time = entry + 8 + 4 + u32(entry + 8);
    const qsizetype fingerprint = time + 8 + 4 + 4;
    const qsizetype size = fingerprint + 4 + u32(fingerprint);
    return {{"magic", 0},
            {"version", 8},
            {"next number", 12},
            {"position", 20},
            {"number of steps", 24},
            {"step number", entry},
            {"label", entry + 8 + 4},
            {"time", time},
            {"codes", time + 8},
            {"marked", time + 12},
            {"fingerprint", fingerprint + 4},
            {"file size", size},
            {"checksum", index.size() - 16}};
}

void flipBit(const QString& path, qsizetype at, int bit = 0)
{
    QByteArray bytes = readBytes(path);
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
    QVERIFY(writeBytes(path, bytes));
}

// What is done to the history's folder before it is opened.
enum class Damage {
    None,
    IndexBit,           // one bit of the index flipped (at `offset`)
    IndexTruncated,     // its second half gone
    IndexEmpty,         // no bytes
    IndexMissing,       // no index
    IndexLinkOut,       // a link to a file of the user's in its place
    IndexFifo,          // a FIFO in its place
    IndexFolder,        // a folder in its place
    StepLinkOut,        // an older step's file replaced by a link to a file of the user's
    StepMissing,        // an older step's file gone
    StepBitIndexBit,    // a bit of an older step's file flipped, and the index's checksum
    StepCutIndexBit,    // an older step's file cut short, and the index's checksum flipped
    OlderIndex,         // the index and files as they were one step before the last
    Leftovers,          // temporary files of writes cut short, and files of no concern
    DroppedStepBack,    // the file of a step dropped long ago, its removal cut short
    OlderForm,          // every step file in the older form
    OlderFormIndexBit,  // the same, and the index damaged
    RebuildBeyondBound, // the index damaged and the history opened with a bound of 5 steps
};

} // namespace

class TestHistoryFolder : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void hostileFolder_data();
    void hostileFolder();
    void linksInTheFolderAreNeverWrittenThrough();
    void fullDiskIsToldOnceAndRetried();

  private:
    TemporaryCurrentDir m_cwd; // the error log lands there
    QTemporaryDir m_made;
    QString m_template; // a history of kBound steps
    std::map<quint64, StepSets> m_steps;
    std::vector<quint64> m_ids;              // oldest first
    QByteArray m_droppedStep;                // the file of the first step, dropped since
    std::map<QString, QString> m_olderFiles; // the folder before the last step
};

// A history of more changes than its bound, with marks set between them; what each kept step
// holds is noted.
void TestHistoryFolder::initTestCase()
{
    QVERIFY(m_cwd.isValid());
    QVERIFY(m_made.isValid());
    m_template = m_made.filePath(u("History.OKVED"));
    SessionFixture f(OKVED, smallOkved());
    f.session.history.open(m_template, HistoryBounds{kBound, qint64(50) << 20});
    f.commands.RefreshUndoRedo();
    const QStringList tops = codes({"A", "B", "C"});
    for (int i = 0; i < 15; ++i) {
        if (i % 2 == 0) {
            QVERIFY(f.go(tops[(i / 2) % 2]));
            f.moves.GoDown();
        } else {
            f.moves.goTop();
            QVERIFY(f.go(tops[(i / 2) % 3]));
            f.commands.ToggleMark(false);
        }
        f.session.history.flush();
        if (i == 0)
            m_droppedStep = readBytes(m_template + u("/1.step"));
    }
    m_olderFiles = entriesOf(m_template);
    f.commands.RecordListStep(u("Список при выходе"));
    f.session.history.flush();
    const auto& steps = f.session.history.steps();
    QCOMPARE(static_cast<int>(steps.size()), kBound);
    QVERIFY(steps.front().id > 1);
    for (int i = 0; i < kBound; ++i) {
        StepSets sets;
        sets.label = steps[size_t(i)].label;
        QVERIFY(f.session.history.codeSetsOf(i, sets.unmarked, sets.marked));
        m_steps[steps[size_t(i)].id] = sets;
        m_ids.push_back(steps[size_t(i)].id);
    }
    f.session.history.close();
    QVERIFY(!m_droppedStep.isEmpty());
}

void TestHistoryFolder::hostileFolder_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<int>("lost");
    QTest::addColumn<QStringList>("leftAlone");
    QTest::addColumn<QString>("notice");      // words the notice holds; empty: no notice
    QTest::addColumn<QStringList>("removed"); // names that go, each for a reason

    const QString older = stepName(m_ids[2]); // a step kept on disk alone
    const QString rebuiltAll = u("Восстановлено шагов: %1.").arg(kBound);
    const QString lostOne = u("Потеряно шагов истории списка: 1");
    const QString indexNotOurs = u("на месте оглавления (файла index) стоит ссылка");
    QTest::newRow("intact") << int(Damage::None) << qsizetype(0) << kBound << false << 0
                            << QStringList() << QString() << QStringList();
    const QByteArray index = readBytes(m_template + u("/index"));
    for (const auto& [field, at] : indexFields(index)) {
        QTest::addRow("index: a bit of its %s", field)
            << int(Damage::IndexBit) << at << kBound << true << 0 << QStringList() << rebuiltAll
            << QStringList();
    }
    QTest::newRow("index cut short") << int(Damage::IndexTruncated) << qsizetype(0) << kBound
                                     << true << 0 << QStringList() << rebuiltAll << QStringList();
    QTest::newRow("index empty") << int(Damage::IndexEmpty) << qsizetype(0) << kBound << true << 0
                                 << QStringList() << rebuiltAll << QStringList();
    QTest::newRow("index missing") << int(Damage::IndexMissing) << qsizetype(0) << kBound << true
                                   << 0 << QStringList() << rebuiltAll << QStringList();
    for (const auto& [damage, name] :
         {std::pair{Damage::IndexLinkOut, "a link out"}, std::pair{Damage::IndexFifo, "a FIFO"},
          std::pair{Damage::IndexFolder, "a folder"}}) {
        QTest::addRow("index: %s in its place", name)
            << int(damage) << qsizetype(0) << kBound << true << 0 << QStringList{u("index")}
            << indexNotOurs << QStringList();
    }
    QTest::newRow("step: a link out in its place")
        << int(Damage::StepLinkOut) << qsizetype(0) << kBound - 1 << false << 1
        << QStringList{older}
        << lostOne + u("@на месте ее файлов стоят ссылки или особые файлы (%1)").arg(older)
        << QStringList();
    QTest::newRow("step missing") << int(Damage::StepMissing) << qsizetype(0) << kBound - 1 << false
                                  << 1 << QStringList() << lostOne << QStringList();
    QTest::newRow("step damaged, index damaged")
        << int(Damage::StepBitIndexBit) << qsizetype(0) << kBound - 1 << true << 1 << QStringList()
        << u("Восстановлено шагов: %1.@").arg(kBound - 1) + lostOne << QStringList();
    QTest::newRow("step cut short, index damaged")
        << int(Damage::StepCutIndexBit) << qsizetype(0) << kBound - 1 << true << 1 << QStringList()
        << u("Восстановлено шагов: %1.@").arg(kBound - 1) + lostOne << QStringList();
    // The index written before the last step names a step dropped by it, whose file was to go
    // after the new index: the last step comes back from its file, the bound holds, so the
    // dropped step goes as it was to go, and nothing is said.
    QStringList droppedByLast; // the step files of the older folder that the last step dropped
    for (const auto& [name, bytes] : m_olderFiles) {
        if (name.endsWith(u(".step")) &&
            std::find(m_ids.begin(), m_ids.end(), name.chopped(5).toULongLong()) == m_ids.end())
            droppedByLast << name;
    }
    QCOMPARE(droppedByLast.size(), 1);
    QTest::newRow("index one step older")
        << int(Damage::OlderIndex) << qsizetype(0) << kBound << false << 0 << QStringList()
        << QString() << droppedByLast;
    QTest::newRow("leftovers") << int(Damage::Leftovers) << qsizetype(0) << kBound << false << 0
                               << QStringList() << QString()
                               << QStringList{u("index.k3j9a"), older + u(".x1y2z3")};
    QTest::newRow("a dropped step's file")
        << int(Damage::DroppedStepBack) << qsizetype(0) << kBound << false << 0 << QStringList()
        << QString() << QStringList{u("1.step")};
    QTest::newRow("older form") << int(Damage::OlderForm) << qsizetype(0) << kBound << false << 0
                                << QStringList() << QString() << QStringList();
    QTest::newRow("older form, index damaged")
        << int(Damage::OlderFormIndexBit) << qsizetype(0) << kBound << true << 0 << QStringList()
        << rebuiltAll << QStringList();
    QStringList beyond;
    for (int i = 0; i < kBound - 5; ++i)
        beyond << stepName(m_ids[size_t(i)]);
    QTest::newRow("rebuilt beyond its bound")
        << int(Damage::RebuildBeyondBound) << qsizetype(0) << 5 << true << 0 << QStringList()
        << u("Восстановлено шагов: 5.") << beyond;
}

void TestHistoryFolder::hostileFolder()
{
    QFETCH(int, damage);
    QFETCH(qsizetype, offset);
    QFETCH(int, steps);
    QFETCH(bool, rebuilt);
    QFETCH(int, lost);
    QFETCH(QStringList, leftAlone);
    QFETCH(QString, notice);
    QFETCH(QStringList, removed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u("History.OKVED"));
    QVERIFY(copyFolder(m_template, folder));
    const QString index = folder + u("/index");
    const QString mine = dir.filePath(u("private.txt"));
    QVERIFY(writeBytes(mine, "the user's own"));
    QCOMPARE(::chmod(QFile::encodeName(mine).constData(), 0600), 0);
    const QString older = folder + QLatin1Char('/') + stepName(m_ids[2]);
    QString setAside; // the step file expected under a name of its own, with these bytes
    QByteArray setAsideBytes;
    const auto flipIndexChecksum = [&] { flipBit(index, readBytes(index).size() - 1, 3); };
    int bound = kBound;

    switch (Damage(damage)) {
    case Damage::None:
        break;
    case Damage::IndexBit:
        flipBit(index, offset);
        break;
    case Damage::IndexTruncated:
        QVERIFY(writeBytes(index, readBytes(index).left(readBytes(index).size() / 2)));
        break;
    case Damage::IndexEmpty:
        QVERIFY(writeBytes(index, QByteArray()));
        break;
    case Damage::IndexMissing:
        QVERIFY(QFile::remove(index));
        break;
    case Damage::IndexLinkOut:
        QVERIFY(QFile::remove(index));
        QVERIFY(QFile::link(mine, index));
        break;
    case Damage::IndexFifo:
        QVERIFY(QFile::remove(index));
        QCOMPARE(::mkfifo(QFile::encodeName(index).constData(), 0600), 0);
        break;
    case Damage::IndexFolder:
        QVERIFY(QFile::remove(index));
        QVERIFY(QDir().mkdir(index));
        break;
    case Damage::StepLinkOut:
        QVERIFY(QFile::remove(older));
        QVERIFY(QFile::link(mine, older));
        break;
    case Damage::StepMissing:
        QVERIFY(QFile::remove(older));
        break;
    case Damage::StepBitIndexBit:
        flipBit(older, readBytes(older).size() / 2);
        setAside = older + u("-damaged");
        setAsideBytes = readBytes(older);
        flipIndexChecksum();
        break;
    case Damage::StepCutIndexBit:
        QVERIFY(writeBytes(older, readBytes(older).chopped(5)));
        setAside = older + u("-damaged");
        setAsideBytes = readBytes(older);
        flipIndexChecksum();
        break;
    case Damage::OlderIndex:
        for (const auto& [name, bytes] : m_olderFiles) {
            if (!QFileInfo::exists(folder + QLatin1Char('/') + name) || name == u("index"))
                QVERIFY(writeBytes(folder + QLatin1Char('/') + name,
                                   QByteArray::fromBase64(bytes.toLatin1())));
        }
        break;
    case Damage::Leftovers:
        QVERIFY(writeBytes(folder + u("/index.k3j9a"), "RAVKHIX1 cut"));
        QVERIFY(writeBytes(older + u(".x1y2z3"), "RAVKHST2 cut"));
        QVERIFY(writeBytes(folder + u("/notes.txt"), "the user's notes"));
        QVERIFY(writeBytes(folder + u("/5.step-damaged"), "kept for a look"));
        break;
    case Damage::DroppedStepBack:
        QVERIFY(writeBytes(folder + u("/1.step"), m_droppedStep));
        break;
    case Damage::OlderForm:
    case Damage::OlderFormIndexBit:
        for (const quint64 id : m_ids) {
            const QString path = folder + QLatin1Char('/') + stepName(id);
            const QByteArray form = olderForm(readBytes(path));
            QVERIFY(!form.isEmpty());
            QVERIFY(writeBytes(path, form));
        }
        if (Damage(damage) == Damage::OlderFormIndexBit)
            flipIndexChecksum();
        break;
    case Damage::RebuildBeyondBound:
        flipIndexChecksum();
        bound = 5;
        break;
    }
    const std::map<QString, QString> before = entriesOf(folder);

    ListHistory history;
    const HistoryOpening opening = history.open(folder, HistoryBounds{bound, qint64(50) << 20});
    QCOMPARE(opening.steps, steps);
    QCOMPARE(static_cast<int>(history.steps().size()), steps);
    QCOMPARE(opening.rebuilt, rebuilt);
    QCOMPARE(opening.lost, lost);
    QCOMPARE(opening.leftAlone, leftAlone);
    if (notice.isEmpty()) {
        QVERIFY2(opening.notice.isEmpty(), qPrintable(opening.notice));
    } else {
        for (const QString& words : notice.split(QLatin1Char('@')))
            QVERIFY2(opening.notice.contains(words), qPrintable(opening.notice));
    }
    // Told once.
    QCOMPARE(history.takeOpenNotice(), opening.notice);
    QVERIFY(history.takeOpenNotice().isEmpty());

    // Every step kept reads back as it was made, in order, and the newest is current.
    quint64 previous = 0;
    for (int i = 0; i < steps; ++i) {
        const ListHistory::Step& step = history.steps()[size_t(i)];
        QVERIFY(step.id > previous);
        previous = step.id;
        QString unmarked;
        QString marked;
        QVERIFY2(history.codeSetsOf(i, unmarked, marked), qPrintable(QString::number(step.id)));
        if (Damage(damage) == Damage::OlderIndex && !m_steps.count(step.id))
            continue; // the step the last one dropped
        QVERIFY(m_steps.count(step.id));
        const StepSets& made = m_steps.at(step.id);
        QCOMPARE(unmarked, made.unmarked);
        QCOMPARE(marked, made.marked);
        QCOMPARE(step.label,
                 Damage(damage) == Damage::OlderFormIndexBit ? u("Шаг без названия") : made.label);
    }
    QCOMPARE(history.position(), steps - 1);

    // Nothing went but what the case names, and the damaged file is set aside whole.
    history.flush();
    const std::map<QString, QString> after = entriesOf(folder);
    for (const auto& [name, was] : before) {
        const QString path = folder + QLatin1Char('/') + name;
        if (removed.contains(name)) {
            QVERIFY2(!after.count(name), qPrintable(name));
        } else if (!setAside.isEmpty() && path == setAside.chopped(8)) {
            QVERIFY2(!after.count(name), qPrintable(name));
            QCOMPARE(readBytes(setAside), setAsideBytes);
        } else if (name != u("index") || leftAlone.contains(name)) {
            // (the index itself is the history's to write again)
            QVERIFY2(after.count(name) && after.at(name) == was, qPrintable(name));
        }
    }
    QCOMPARE(readBytes(mine), QByteArray("the user's own"));
    history.close();
}

// The state the reports describe: a link in place of the index and one in place of a step, each
// to a file of the user's, and two list changes after the history is opened. The user's files are
// as they were, the links stay, and no step file goes but those the bound drops.
void TestHistoryFolder::linksInTheFolderAreNeverWrittenThrough()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u("History.OKVED"));
    QVERIFY(copyFolder(m_template, folder));
    const QString mine = dir.filePath(u("private.txt"));
    const QString other = dir.filePath(u("other.txt"));
    QVERIFY(writeBytes(mine, "the user's own"));
    QVERIFY(writeBytes(other, "another of the user's"));
    QCOMPARE(::chmod(QFile::encodeName(mine).constData(), 0600), 0);
    QVERIFY(QFile::remove(folder + u("/index")));
    QVERIFY(QFile::link(mine, folder + u("/index")));
    // The number the next step would take.
    const QString next = folder + QLatin1Char('/') + stepName(m_ids.back() + 1);
    QVERIFY(QFile::link(other, next));

    SessionFixture f(OKVED, smallOkved());
    const HistoryOpening opening =
        f.session.history.open(folder, HistoryBounds{kBound, qint64(50) << 20});
    QCOMPARE(opening.leftAlone, (QStringList{stepName(m_ids.back() + 1), u("index")}));
    QCOMPARE(opening.steps, kBound);
    QVERIFY(opening.notice.contains(stepName(m_ids.back() + 1)));
    f.commands.RefreshUndoRedo();
    QVERIFY(f.go(u("A")));
    f.moves.GoDown();
    f.moves.goTop();
    f.session.history.flush();

    QCOMPARE(readBytes(mine), QByteArray("the user's own"));
    QCOMPARE(readBytes(other), QByteArray("another of the user's"));
    QVERIFY(QFileInfo(folder + u("/index")).isSymLink());
    QVERIFY(QFileInfo(next).isSymLink());
    QCOMPARE(::access(QFile::encodeName(mine).constData(), F_OK), 0);
    struct stat st {
    };
    QCOMPARE(::stat(QFile::encodeName(mine).constData(), &st), 0);
    QCOMPARE(static_cast<int>(st.st_mode & 07777), 0600);
    // The new steps skipped the number taken; the bound dropped as many old ones.
    const auto& steps = f.session.history.steps();
    QCOMPARE(static_cast<int>(steps.size()), kBound);
    QVERIFY(steps.back().id > m_ids.back() + 1);
    const QStringList files = QDir(folder).entryList({u("*.step")}, QDir::Files | QDir::NoSymLinks);
    QCOMPARE(files.size(), steps.size());
    QVERIFY(f.session.history.takeWriteFailure().isEmpty());

    // The next run reads the same history back from the steps' own files.
    QStringList labels;
    for (const ListHistory::Step& s : steps)
        labels << s.label;
    f.session.history.close();
    ListHistory again;
    QCOMPARE(again.open(folder, HistoryBounds{kBound, qint64(50) << 20}).steps, kBound);
    for (int i = 0; i < kBound; ++i)
        QCOMPARE(again.steps()[size_t(i)].label, labels[i]);
}

// A full disk: the history keeps the steps it could not write, says so once with the reason, tries
// again at each step, and once there is room, has them all on disk; the list at exit is tried
// once more when the history closes.
void TestHistoryFolder::fullDiskIsToldOnceAndRetried()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SmallDisk disk(dir.filePath(u("History.OKVED")), 256);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    QFile::remove(errorLogName());

    SessionFixture f(OKVED, smallOkved());
    QObject window;
    int told = 0;
    f.session.history.setWriteFailureHandler(&window, [&] { ++told; });
    f.session.history.open(disk.path(), HistoryBounds{100, qint64(50) << 20});
    f.commands.RefreshUndoRedo();
    const auto change = [&](const char* code) {
        QVERIFY(f.go(u(code)));
        f.moves.GoDown();
        f.moves.goTop();
    };
    change("A");
    f.session.history.flush();
    QVERIFY(!f.session.history.writeFailing());
    const int written = static_cast<int>(f.session.history.steps().size());

    QVERIFY(disk.fill());
    for (const char* code : {"B", "A", "B", "A"})
        change(code);
    f.session.history.flush();
    QVERIFY(f.session.history.writeFailing());
    QVERIFY(f.session.history.unwrittenSteps() >= 4);
    QTRY_COMPARE(told, 1);
    const QString failure = f.session.history.takeWriteFailure();
    QVERIFY2(failure.contains(u("на диске нет места")), qPrintable(failure));
    QVERIFY(f.session.history.takeWriteFailure().isEmpty()); // once a streak
    change("B");
    f.session.history.flush();
    QTest::qWait(50);
    QCOMPARE(told, 1);
    QVERIFY(f.session.history.takeWriteFailure().isEmpty());
    // Every step can still be gone back to, the ones not written as well.
    const size_t total = f.session.history.steps().size();
    for (size_t i = 0; i < total; ++i) {
        QString unmarked;
        QString marked;
        QVERIFY2(f.session.history.codeSetsOf(static_cast<int>(i), unmarked, marked),
                 qPrintable(QString::number(i)));
    }
    QCOMPARE(readBytes(errorLogName()).count("history not written"), 1);

    // Room again: the next step writes them all.
    QVERIFY(QFile::remove(disk.path() + u("/.filler")));
    change("A");
    f.session.history.flush();
    QVERIFY(!f.session.history.writeFailing());
    QCOMPARE(f.session.history.unwrittenSteps(), 0);
    QVERIFY(f.session.history.takeWriteFailure().isEmpty());
    QCOMPARE(readBytes(errorLogName()).count("history written again"), 1);

    // The list at exit on a full disk is written when the history closes, if there is room by
    // then.
    QVERIFY(disk.fill());
    f.commands.RecordListStep(u("Список при выходе"));
    QCOMPARE(f.session.history.unwrittenSteps(), 1);
    QTRY_COMPARE(told, 2); // a new streak
    QVERIFY(QFile::remove(disk.path() + u("/.filler")));
    const auto labels = [](const ListHistory& h) {
        QStringList out;
        for (const ListHistory::Step& s : h.steps())
            out << s.label;
        return out;
    };
    const QStringList all = labels(f.session.history);
    QVERIFY(all.size() > written + 5);
    f.session.history.close();

    ListHistory again;
    const HistoryOpening opening = again.open(disk.path());
    QVERIFY2(opening.notice.isEmpty(), qPrintable(opening.notice));
    QCOMPARE(labels(again), all);
}

QTEST_MAIN(TestHistoryFolder)
#include "tst_historyfolder.moc"
