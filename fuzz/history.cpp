// The history's files: its index and its step files, as whatever bytes a damaged disk may leave.
// The first byte of an input says what the rest becomes in a folder that holds a good history of
// three steps and a file of the user's:
//   0: the index, as it stands;
//   1: the index's body, with the index's mark before it and its checksum after it, so that the
//      fuzzer reaches the steps behind them;
//   2: the second step's file, as it stands;
//   3: the second step's file's body, with the mark and checksum of a step file.
// Whatever it holds, opening the history gives steps in order, each of whose lists read back as
// code sets or not at all; a second opening finds the same steps with nothing to tell; and no
// file the history has no name for is touched.
#include "worklist/history.h"

#include "platform/db/recordset.h"
#include "worklist/codeset.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace ravk;

namespace
{

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ListState listOf(const QStringList& codes, int marked)
{
    std::vector<QVariant> cells;
    for (const QString& code : codes)
        cells.emplace_back(code);
    ListState state;
    state.rows = RecordSet({QStringLiteral("K_O_D")}, std::move(cells));
    state.marks.assign(static_cast<size_t>(codes.size()), 0);
    for (int i = 0; i < marked && i < codes.size(); ++i)
        state.marks[size_t(i)] = 1;
    state.markCount = std::min<int>(marked, static_cast<int>(codes.size()));
    QString unmarked;
    QString markedSet;
    CodeSetBuilder u;
    CodeSetBuilder m;
    for (qsizetype i = 0; i < codes.size(); ++i)
        (state.marks[size_t(i)] ? m : u).append(codes[i]);
    state.unmarkedSet = u.take();
    state.markedSet = m.take();
    state.statement = {QStringLiteral("SELECT * FROM OKVED WHERE"),
                       QStringLiteral(" K_O_D IN ") + state.unmarkedSet};
    return state;
}

// The good history every input starts from: its files by name.
const std::vector<std::pair<QString, QByteArray>>& goodHistory()
{
    static const std::vector<std::pair<QString, QByteArray>> files = [] {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("History.OKVED"));
        {
            ListHistory history;
            history.open(folder);
            history.settle(listOf({QStringLiteral("A"), QStringLiteral("B")}, 0), QString());
            history.beforeChange(listOf({QStringLiteral("A"), QStringLiteral("B")}, 1),
                                 QStringLiteral("Отметка"));
            history.settle(listOf({QStringLiteral("A 01"), QStringLiteral("A 02")}, 1), QString());
            history.close();
        }
        std::vector<std::pair<QString, QByteArray>> out;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            out.emplace_back(name, readFile(folder + QLatin1Char('/') + name));
        if (out.size() != 4) // the index and three steps
            std::abort();
        return out;
    }();
    return files;
}

QByteArray wrapped(const char* mark, const QByteArray& body)
{
    QByteArray bytes = QByteArray(mark) + body;
    return bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

struct Seen {
    std::vector<quint64> ids;
    QStringList labels;
    bool operator==(const Seen& o) const { return ids == o.ids && labels == o.labels; }
};

Seen check(const ListHistory& history, const HistoryOpening& opening)
{
    Seen seen;
    const auto& steps = history.steps();
    if (opening.steps != static_cast<int>(steps.size()))
        std::abort();
    if (history.position() < (steps.empty() ? -1 : 0) ||
        history.position() >= static_cast<int>(steps.size()))
        std::abort();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0 && steps[i].id <= steps[i - 1].id)
            std::abort();
        QString unmarked;
        QString marked;
        if (history.codeSetsOf(static_cast<int>(i), unmarked, marked) &&
            (!isValidCodeSet(unmarked) || !isValidCodeSet(marked)))
            std::abort();
        seen.ids.push_back(steps[i].id);
        seen.labels << steps[i].label;
    }
    return seen;
}

// The history logs what it finds into the error log of the current folder: a temporary one while
// an input runs (the fuzzer's own paths stay relative to the folder it was started in).
class InFolder
{
  public:
    explicit InFolder(const QString& folder) : m_old(QDir::currentPath())
    {
        if (!QDir::setCurrent(folder))
            std::abort();
    }
    ~InFolder() { QDir::setCurrent(m_old); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    QString m_old;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir work;
    const InFolder inWork(work.path());
    static int runs = 0;
    if (++runs % 1000 == 0)
        QFile::remove(QStringLiteral("Error.log"));
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1,
                           static_cast<qsizetype>(size - 1));

    const QString folder = work.filePath(QStringLiteral("History.OKVED"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const auto& [name, bytes] : goodHistory()) {
        if (!writeFile(folder + QLatin1Char('/') + name, bytes))
            std::abort();
    }
    const QString notes = folder + QStringLiteral("/notes.txt");
    if (!writeFile(notes, "the user's own"))
        std::abort();
    switch (data[0] % 4) {
    case 0:
        writeFile(folder + QStringLiteral("/index"), input);
        break;
    case 1:
        writeFile(folder + QStringLiteral("/index"), wrapped("RAVKHIX1", input));
        break;
    case 2:
        writeFile(folder + QStringLiteral("/2.step"), input);
        break;
    default:
        writeFile(folder + QStringLiteral("/2.step"), wrapped("RAVKHST2", input));
        break;
    }

    Seen first;
    {
        ListHistory history;
        first = check(history, history.open(folder));
        history.close();
    }
    ListHistory again;
    const HistoryOpening opening = again.open(folder);
    if (!(check(again, opening) == first) || opening.rebuilt || opening.lost != 0)
        std::abort();
    again.close();
    if (readFile(notes) != "the user's own")
        std::abort();
    return 0;
}
