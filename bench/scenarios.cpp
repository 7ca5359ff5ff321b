/*
 * Times scenarios of the main window and its working list against a benchmark classifier, and
 * writes the results as report lines. The constructor opens two databases that serve as floors and
 * splits the listed codes into alternating marked and unmarked sets. prepareExitState saves the
 * settings and an exit list, and openWindow checks that the window restored that list. openWindow
 * sets m_form and m_largeRows, which the list, browsing, search and delegated scenarios then use,
 * so it has to come first. Each measurement takes the median of m_runs timings, with an untimed
 * prepare step; measureWithFloor also times the same SQL through the program's Database and
 * through an unencrypted copy, for a ratio.
 */
#include "scenarios.h"

#include "app/configstore.h"
#include "card/namespanel.h"
#include "catalogbench.h"
#include "classifier/connection.h"
#include "classifier/statements.h"
#include "exchangebench.h"
#include "platform/config/profile.h"
#include "platform/config/registry.h"
#include "searchlinebench.h"
#include "worklist/codesearch.h"
#include "worklist/codeset.h"
#include "worklist/levelmoves.h"
#include "worklist/listcommands.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// Appends the codes in the given order and returns the code-set text that the working list takes.
QString setOf(const QStringList& codes)
{
    CodeSetBuilder b;
    for (const QString& c : codes)
        b.append(c);
    return b.take();
}

QString joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Throws, so a set-up that went wrong aborts the scenario instead of reporting a time for the
// wrong list.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("benchmark set-up failed: ") + what);
}

} // namespace

// ---------------------------------------------------------------- the plain connection

PlainConnection::PlainConnection(const QString& path, const QByteArray& key, int pageSize)
{
    // Opens a raw read-only SQLite connection. With an empty key, the file is read as it is (the
    // unencrypted copy). Otherwise the key and the page size are set right after opening, before
    // any statement reads a page.
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the classifier database");
    if (key.isEmpty())
        return;
    if (sqlite3_key(m_db, key.constData(), static_cast<int>(key.size())) != SQLITE_OK)
        throw std::runtime_error("cannot key the classifier database");
    const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
    if (sqlite3_exec(m_db, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot set the page size");
}

PlainConnection::~PlainConnection()
{
    sqlite3_close_v2(m_db);
}

// Returns the number of rows. Each column is fetched as text, so the time includes the conversion
// the program's reader also pays. A failure to prepare throws the engine's message.
int PlainConnection::run(const QString& sql) const
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &st, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    int rows = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Every value is converted to text, as the program's reader takes it.
        for (int c = 0; c < cols; ++c)
            sqlite3_column_text(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// ---------------------------------------------------------------- scenarios

Scenarios::Scenarios(const BenchClassifier& classifier, int runs, Report& report, QTextStream& log)
    : m_c(classifier), m_runs(runs), m_report(report), m_log(log)
{
    // The floor reads the file through a connection set up as the program's own.
    openClassifier(m_floorDb, Registry(), m_c.table, m_c.dbPath);
    m_plainDb.open(m_c.plainPath, Database::Mode::ReadOnly);
    // Even indexes are marked and odd ones unmarked: with 5 codes, 3 are marked and 2 unmarked.
    // This is why the checks below expect (n + 1) / 2 marks.
    QStringList marked;
    QStringList unmarked;
    for (qsizetype i = 0; i < m_c.listCodes.size(); ++i)
        (i % 2 == 0 ? marked : unmarked) << m_c.listCodes[i];
    m_allListed = setOf(m_c.listCodes);
    m_markedSet = setOf(marked);
    m_unmarkedSet = setOf(unmarked);
}

Scenarios::~Scenarios() = default;

// The prepare step runs before each timed run and is not counted; without prepare, the runs follow
// each other on whatever state the previous run left.
double Scenarios::measure(const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < m_runs; ++i) {
        if (prepare)
            prepare();
        times.push_back(timeMs(work));
    }
    return median(times);
}

// Each run times the floor statements through the program-style Database and through the plain
// copy, then prepares and times the work. floorRows ends up with the last run's record count.
Scenarios::Timing Scenarios::measureWithFloor(const std::function<void()>& prepare,
                                              const std::function<void()>& work,
                                              const QStringList& floorLines, int* floorRows)
{
    std::vector<double> times;
    std::vector<double> floors;
    std::vector<double> plains;
    for (int i = 0; i < m_runs; ++i) {
        floors.push_back(timeMs([&] {
            const RecordSet r = m_floorDb.query(floorLines);
            if (floorRows)
                *floorRows = r.recordCount();
        }));
        plains.push_back(timeMs([&] { m_plainDb.query(floorLines); }));
        if (prepare)
            prepare();
        times.push_back(timeMs(work));
    }
    return {median(times), median(floors), median(plains)};
}

// Logs up to 300 characters of what the prompter collected, then clears it, so each message is
// reported under one scenario only. It does nothing before openWindow has set a prompter.
void Scenarios::reportPrompts(const QString& scenario)
{
    if (!m_prompter || m_prompter->log.isEmpty())
        return;
    m_log << "# " << scenario << " said: " << m_prompter->log.join(QStringLiteral("; ")).left(300)
          << Qt::endl;
    m_prompter->log.clear();
}

void Scenarios::prepareExitState()
{
    // Saves work settings that name every listed code, with the marked set being the even-indexed
    // codes.
    const std::optional<Classifier> classifier = findClassifier(m_c.table);
    check(classifier.has_value(), "no such classifier");
    const SettingsLock lock(settingsFilePath());
    WriteWorkSettings(lock, *classifier, {m_allListed, m_markedSet});

    // A connection of its own, closed again before the start-up is measured, so that the pages
    // it read do not stay in this process's memory.
    Database db;
    openClassifier(db, Registry(), m_c.table, m_c.dbPath);
    WorkingList list;
    list.setConnection(&db, m_c.table);
    list.setCodeSets(m_allListed, QString());
    list.RebuildList();
    check(list.count() == m_c.listCodes.size(), "the exit list does not hold the listed codes");
    const QString workFolder = readProductValues(Registry()).WorkFolder;
    check(!workFolder.isEmpty(), "no work folder");
    // The saved list is what the window later restores, checked by count in openWindow.
    list.saveSnapshot(workFolder + QStringLiteral("Exit.db"));
}

// Each run builds a fresh window. The timing covers construction, FormCreate, resizing and
// showing; the row count reported is the last run's.
void Scenarios::startUp()
{
    std::vector<double> times;
    bool allActive = true;
    int rows = 0;
    for (int i = 0; i < m_runs; ++i) {
        std::unique_ptr<MainWindow> form;
        // The form owns the prompter after setPrompter; the raw pointer is read only while `form`
        // is still alive in this iteration.
        auto* prompter = new BenchPrompter;
        bool created = false;
        times.push_back(timeMs([&] {
            form = std::make_unique<MainWindow>();
            form->setPrompter(std::unique_ptr<Prompter>(prompter));
            created = form->FormCreate();
            form->resize(1200, 800);
            // showAndActivate is called first so that it runs every time; once any run fails to
            // activate, allActive stays false.
            allActive = showAndActivate(*form) && allActive;
        }));
        check(created, "FormCreate refused the installation");
        rows = form->session().list.count();
        if (!prompter->log.isEmpty())
            m_log << "# startup said: " << prompter->log.join(QStringLiteral("; ")).left(300)
                  << Qt::endl;
    }
    m_report.limitLine(QStringLiteral("startup_exit_snapshot"), median(times), -1, 1500,
                       QStringLiteral("rows=%1 marked=%2%3")
                           .arg(rows)
                           .arg(m_c.listCodes.size() / 2 + m_c.listCodes.size() % 2)
                           .arg(allActive ? QString() : QStringLiteral(" (not activated)")));
}

void Scenarios::settingsFileOfManyKeys()
{
    // A settings-layout file of 40,000 keys, read for one value and written with one changed.
    constexpr int kKeys = 40000;
    const QString path = QFileInfo(settingsFilePath()).absolutePath() + QStringLiteral("/Many.ini");
    // CRLF lines Key0 to Key39999. Reading Key39999 means the reader has to reach the end of the
    // file, and the check confirms that it found the value.
    QByteArray bytes = "[List]\r\n";
    for (int i = 0; i < kKeys; ++i)
        bytes += "Key" + QByteArray::number(i) + "=('" + QByteArray::number(i) + "')\r\n";
    QFile file(path);
    check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
          "cannot write the settings file");
    file.close();
    QString value;
    const double readMs = measure(nullptr, [&] {
        value = profile::readString(path, QStringLiteral("List"), QStringLiteral("Key39999"));
    });
    check(value == QStringLiteral("('39999')"), "the last key was not read");
    m_report.limitLine(QStringLiteral("profile_read_40000_keys"), readMs, -1, 500,
                       QStringLiteral("bytes=%1").arg(bytes.size()));
    // Incremented on each run, so that every write stores a value different from the one before.
    int step = 0;
    const double writeMs = measure(nullptr, [&] {
        check(profile::writeString(path, QStringLiteral("List"), QStringLiteral("Key20000"),
                                   QString::number(++step)),
              "the settings file was not written");
    });
    m_report.limitLine(QStringLiteral("profile_write_40000_keys"), writeMs, -1, 1000,
                       QStringLiteral("bytes=%1").arg(bytes.size()));
    QFile::remove(path);
}

void Scenarios::openWindow()
{
    // m_prompter is kept as a raw pointer for reportPrompts, while m_form owns it.
    m_form = std::make_unique<BenchForm>();
    m_prompter = new BenchPrompter;
    m_form->setPrompter(std::unique_ptr<Prompter>(m_prompter));
    check(m_form->FormCreate(), "FormCreate refused the installation");
    m_form->resize(1200, 800);
    showAndActivate(*m_form);
    settle();
    WorkingList& list = m_form->session().list;
    check(list.count() == m_c.listCodes.size(), "the window did not restore the exit list");
    // A copy of the restored records, so resetLargeList can bring the large list back without a
    // rebuild.
    m_largeRows = list.records().clone();
    reportPrompts(QStringLiteral("window"));
}

// Puts back the large list and the alternating marks from the saved sets; most timed runs below
// start from this state.
void Scenarios::resetLargeList()
{
    WorkingList& list = m_form->session().list;
    list.takeOver(m_largeRows);
    list.setCodeSets(m_unmarkedSet, m_markedSet);
    list.RestoreMarks();
    settle();
}

// The first row of the given level whose code begins with the prefix, found by a linear scan; -1
// when there is none.
int Scenarios::rowOfLevel(int level, const QString& prefix) const
{
    const WorkingList& list = m_form->session().list;
    for (int r = 0; r < list.count(); ++r) {
        if (list.levelAt(r) == level && list.codeAt(r).startsWith(prefix))
            return r;
    }
    return -1;
}

void Scenarios::rebuildAndMarks()
{
    Session& s = m_form->session();
    WorkingList& list = s.list;
    ListCommands& commands = m_form->commands();
    const int n = static_cast<int>(m_c.listCodes.size());

    // RebuildList from the two sets.
    resetLargeList();
    const QStringList rebuild = list.rebuildStatement();
    int floorRows = 0;
    const Timing rebuildTime = measureWithFloor(
        [this] { resetLargeList(); }, [&] { commands.RebuildList(); }, rebuild, &floorRows);
    m_rebuildFloor = rebuildTime.floor;
    check(list.count() == n && floorRows == n, "the rebuild lost rows");
    m_report.ratioLine(QStringLiteral("rebuild_list"), rebuildTime.ms, m_rebuildFloor, 2.0,
                       QStringLiteral("rows=%1").arg(n), rebuildTime.plain, 1.0);
    reportPrompts(QStringLiteral("rebuild"));

    // Capture and restore against a tenth of the rebuild's floor.
    const double tenth = m_rebuildFloor / 10.0;
    const double captureMs = measure([this] { resetLargeList(); }, [&] { list.CaptureCodeSets(); });
    check(list.markedSet() == m_markedSet && list.unmarkedSet() == m_unmarkedSet,
          "the capture differs");
    m_report.limitLine(QStringLiteral("capture_code_sets"), captureMs, -1, tenth,
                       QStringLiteral("rows=%1, limit = rebuild floor / 10").arg(n));
    const double restoreMs = measure(
        [&] {
            resetLargeList();
            list.takeOver(m_largeRows); // reopened: no marks
        },
        [&] { list.RestoreMarks(); });
    // Restoring from the saved sets must mark exactly the even-indexed codes again.
    check(list.markCount() == (n + 1) / 2, "the marks were not restored");
    m_report.limitLine(QStringLiteral("restore_marks"), restoreMs, -1, tenth,
                       QStringLiteral("rows=%1, limit = rebuild floor / 10").arg(n));

    // Marks.
    const double markAllMs = measure([this] { resetLargeList(); }, [&] { commands.markAll(); });
    check(list.markCount() == n && list.markedRows().size() == static_cast<size_t>(n), "mark all");
    const QString rowsNote = QStringLiteral("rows=%1").arg(n);
    m_report.limitLine(QStringLiteral("mark_all"), markAllMs, -1, 100, rowsNote);
    const double invertMs = measure([this] { resetLargeList(); }, [&] { commands.invertMarks(); });
    // Inverting (n + 1) / 2 marks leaves n / 2: with 7 rows, 4 marks become 3.
    check(list.markCount() == n / 2, "invert");
    m_report.limitLine(QStringLiteral("invert_marks"), invertMs, -1, 100, rowsNote);
    m_report.limitLine(QStringLiteral("capture_code_sets_abs"), captureMs, -1, 100, rowsNote);

    // Undo.
    const double saveUndoMs =
        measure([this] { resetLargeList(); }, [&] { commands.SaveUndoSnapshot(); });
    m_report.limitLine(QStringLiteral("save_undo_snapshot"), saveUndoMs, -1, 300,
                       QStringLiteral("kept in memory, steps=%1").arg(s.history.steps().size()));
    const double undoMs = measure(
        [&] {
            resetLargeList();
            list.CaptureCodeSets();
            commands.SaveUndoSnapshot();
            list.ShowTopLevel();
            settle();
        },
        [&] { commands.undo(); });
    check(list.count() == n && list.markCount() == (n + 1) / 2, "undo did not bring the list back");
    m_report.limitLine(QStringLiteral("undo_from_snapshot"), undoMs, -1, 500, rowsNote);
    reportPrompts(QStringLiteral("marks and undo"));

    // Deleting the marked codes: its rebuild statement is the unmarked set alone.
    resetLargeList();
    list.CaptureCodeSets();
    // Keeping only the unmarked set gives the statement the list should run after the delete,
    // which is used as its floor.
    list.setCodeSets(list.unmarkedSet(), QString());
    const QStringList afterDelete = list.rebuildStatement();
    const Timing deleteTime = measureWithFloor([this] { resetLargeList(); },
                                               [&] { commands.DeleteMarkedCodes(); }, afterDelete);
    check(list.count() == n / 2, "delete marked");
    m_report.ratioLine(QStringLiteral("delete_marked"), deleteTime.ms, deleteTime.floor, 2.0,
                       QStringLiteral("rows after=%1").arg(list.count()), deleteTime.plain);
    reportPrompts(QStringLiteral("delete"));
}

void Scenarios::browsing()
{
    Session& s = m_form->session();
    WorkingList& list = s.list;
    LevelMoves& moves = m_form->levelMoves();
    // Cursor moves are timed in quick names mode; full mode is measured separately at the end.
    s.QuickNames = true;
    m_form->card()->namesPanel()->setQuickMode(true);

    // Does what a cursor key does: it moves the row, then refreshes the code card and the names
    // panel.
    auto keyUp = [&](int row) {
        list.setCurrentRow(row);
        m_form->ShowCurrentCode();
        m_form->RefreshNamesPanel();
    };

    // A sibling: the next row under the same parent, on the deepest level.
    resetLargeList();
    const QString deepPrefix = m_c.wideParent.left(2);
    const int parentColumn = list.records().columnIndex(QStringLiteral("REL_KOD"));
    int first = -1;
    // Looks for a deepest-level row whose row m_runs + 1 further on has the same level and parent,
    // while the loop bound keeps that row inside the list; the timed steps then move forward one
    // row at a time from `first`.
    for (int r = 0; r + m_runs + 1 < list.count() && first < 0; ++r) {
        if (list.levelAt(r) == m_c.maxLevel && list.levelAt(r + m_runs + 1) == m_c.maxLevel &&
            list.records().textAt(r, parentColumn) ==
                list.records().textAt(r + m_runs + 1, parentColumn))
            first = r;
    }
    check(first >= 0, "no run of siblings in the list");
    keyUp(first);
    settle();
    int step = 0;
    const double siblingMs = measure(settle, [&] { keyUp(first + ++step); });
    m_report.limitLine(QStringLiteral("cursor_sibling"), siblingMs, -1, 5,
                       QStringLiteral("level %1").arg(list.currentLevel()));

    // Another branch: deepest-level codes of different sections, one after another.
    std::vector<int> far;
    for (int section = 1; section <= 20; ++section) {
        const int r =
            rowOfLevel(m_c.maxLevel, QStringLiteral("%1").arg(section, 2, 10, QLatin1Char('0')));
        if (r >= 0)
            far.push_back(r);
    }
    if (far.size() < 2) {
        // Not the commodity layout: take deepest rows spread over the list.
        for (int r = 0; r < list.count(); r += std::max(1, list.count() / 20)) {
            if (list.levelAt(r) == m_c.maxLevel)
                far.push_back(r);
        }
    }
    check(far.size() >= 2, "no deepest-level codes in different branches");
    size_t next = 0;
    // Each run moves to the next entry of `far`, wrapping around, so consecutive moves land in
    // different branches.
    const double branchMs = measure(settle, [&] { keyUp(far[++next % far.size()]); });
    m_report.limitLine(QStringLiteral("cursor_other_branch"), branchMs, -1, 15,
                       QStringLiteral("level %1").arg(list.currentLevel()));
    reportPrompts(QStringLiteral("cursor"));

    // Down into the wide level and back up.
    const QStringList downLines = sql::levelList(m_c.table, m_c.wideParent, QString());
    const QStringList upLines = sql::levelList(m_c.table, m_c.wideGrandParent, QString());
    // Reopens the grandparent's level without code sets and puts the cursor on the wide parent, so
    // that GoDown enters the wide level.
    auto atWideParent = [&] {
        list.setCodeSets(QString(), QString());
        list.open(upLines);
        list.setCurrentRow(list.findCode(m_c.wideParent));
        settle();
    };
    const Timing down = measureWithFloor(
        atWideParent, [&] { moves.GoDown(); }, downLines);
    check(list.count() == m_c.wideChildren, "GoDown did not list the wide level");
    m_report.ratioLine(QStringLiteral("go_down_wide_level"), down.ms, down.floor, 2.0,
                       QStringLiteral("rows=%1").arg(list.count()), down.plain);
    const Timing up = measureWithFloor(
        [&] {
            atWideParent();
            moves.GoDown();
            settle();
        },
        [&] { moves.GoUp(); }, upLines);
    check(list.currentCode() == m_c.wideParent, "GoUp did not come back");
    m_report.ratioLine(QStringLiteral("go_up_from_wide_level"), up.ms, up.floor, 2.0,
                       QStringLiteral("rows=%1 (undo snapshot of %2 rows included)")
                           .arg(list.count())
                           .arg(m_c.wideChildren),
                       up.plain);
    // The same move without the undo snapshot of the level it leaves, to show what that costs.
    s.setUndoEnabled(false);
    const Timing upNoUndo = measureWithFloor(
        [&] {
            atWideParent();
            moves.GoDown();
            settle();
        },
        [&] { moves.GoUp(); }, upLines);
    // Undo is switched back on for the scenarios that follow.
    s.setUndoEnabled(true);
    m_report.ratioLine(
        QStringLiteral("go_up_from_wide_level_undo_off"), upNoUndo.ms, upNoUndo.floor, 2.0,
        QStringLiteral("for comparison: undo disabled in the options"), upNoUndo.plain);
    reportPrompts(QStringLiteral("level moves"));

    // Every code below a level-1 code with a third of the classifier under it.
    const QStringList subtreeLines = sql::listAllBelow(m_c.table, m_c.index, 1, m_c.bigRoot);
    int subtreeRows = 0;
    const Timing subtree = measureWithFloor(
        [&] {
            list.setCodeSets(QString(), QString());
            list.ShowTopLevel();
            list.setCurrentRow(list.findCode(m_c.bigRoot));
            settle();
        },
        [&] { moves.showAllBelow(); }, subtreeLines, &subtreeRows);
    // The window must list exactly as many rows as the floor statement returned, and as many as
    // the classifier description expects.
    check(list.count() == subtreeRows && subtreeRows == m_c.bigSubtree,
          "the subtree list is incomplete");
    m_report.ratioLine(QStringLiteral("all_codes_below_subtree"), subtree.ms, subtree.floor, 2.0,
                       QStringLiteral("rows=%1").arg(list.count()), subtree.plain);
    reportPrompts(QStringLiteral("subtree"));

    // The names panel in full mode on the large list.
    resetLargeList();
    s.QuickNames = false;
    m_form->card()->namesPanel()->setQuickMode(false);
    settle();
    resetPeakMemory();
    const Memory before = memoryUsage();
    const double fullMs = measure([this] { resetLargeList(); },
                                  [&] {
                                      m_form->RefreshNamesPanel();
                                      settle();
                                  });
    const Memory after = memoryUsage();
    // The peak was reset just before, so its growth is what the panel needed at most.
    const long growthMb = (after.peakKb - before.peakKb) / 1024;
    // The memory bound appears only as PASS or FAIL in the note; the line's own verdict rests on
    // the time limit.
    const bool memoryOk = growthMb < 400;
    m_report.limitLine(
        QStringLiteral("names_panel_full"), fullMs, -1, 1500,
        QStringLiteral("lines=%1 VmHWM %2->%3 MB, VmRSS %4->%5 MB, peak growth %6 MB (<400 MB: %7)")
            .arg(m_form->card()->namesPanel()->model()->rowCount())
            .arg(before.peakKb / 1024)
            .arg(after.peakKb / 1024)
            .arg(before.currentKb / 1024)
            .arg(after.currentKb / 1024)
            .arg(growthMb)
            .arg(memoryOk ? QStringLiteral("PASS") : QStringLiteral("FAIL")));
    // Quick mode is put back for the scenarios that follow.
    s.QuickNames = true;
    m_form->card()->namesPanel()->setQuickMode(true);
    m_form->RefreshNamesPanel();
    reportPrompts(QStringLiteral("names panel"));
}

void Scenarios::search()
{
    Session& s = m_form->session();
    WorkingList& list = s.list;
    CodeSearch& search = m_form->codeSearch();
    const QString text = QStringLiteral("зерновых");

    // The name search over the whole table, against the engine's own LIKE.
    const QStringList probe = sql::probeNames(m_c.table, text);
    // The engine's ASCII LIKE on the same file, and on the unencrypted copy.
    const PlainConnection asciiLike(m_c.dbPath, m_c.key, m_c.layout.pageSize);
    // An empty key means this connection reads the unencrypted copy without keying.
    const PlainConnection plainAsciiLike(m_c.plainPath, QByteArray(), 0);
    int asciiRows = 0;
    int ourRows = 0;
    std::vector<double> floorTimes;
    std::vector<double> plainTimes;
    std::vector<double> ourTimes;
    std::vector<double> probeTimes;
    // The four timings are interleaved within each run, so that drifting cache state affects them
    // alike.
    for (int i = 0; i < m_runs; ++i) {
        floorTimes.push_back(timeMs([&] { asciiRows = asciiLike.run(joined(probe)); }));
        plainTimes.push_back(timeMs([&] { plainAsciiLike.run(joined(probe)); }));
        ourTimes.push_back(timeMs([&] { ourRows = m_floorDb.query(probe).recordCount(); }));
        probeTimes.push_back(timeMs([&] { search.ProbeNames(text, false); }));
    }
    // The window's probe is set against the engine's LIKE on the encrypted file with a factor of
    // 2.0, and against the plain copy with 2.5.
    m_report.ratioLine(
        QStringLiteral("name_search_table"), median(probeTimes), median(floorTimes), 2.0,
        QStringLiteral("rows=%1 (ascii like rows=%2); same statement through Database: %3 ms")
            .arg(s.probe.recordCount())
            .arg(asciiRows)
            .arg(median(ourTimes), 0, 'f', 2),
        median(plainTimes), 2.5);

    // Find next after a part-of-code search and after a name search on the large list.
    struct Kind {
        QString name;
        QString typed;
        std::function<void()> start;
    };
    const std::vector<Kind> kinds{
        {QStringLiteral("find_next_part_of_code"), QStringLiteral("55"),
         [&] { search.findCodePart(); }},
        {QStringLiteral("find_next_name"), text, [&] { search.SearchNames(false); }},
    };
    for (const Kind& k : kinds) {
        resetLargeList();
        // The typed text must be in place before the search starts, because the search takes it
        // from searchTexts.
        m_form->searchTexts = {k.typed};
        k.start();
        settle();
        std::vector<double> steps;
        QStringList visited{list.currentCode()};
        // At least 7 steps whatever m_runs is, and the number of distinct codes visited shows
        // whether findNext really moved on.
        for (int i = 0; i < std::max(m_runs, 7); ++i) {
            steps.push_back(timeMs([&] { search.findNext(); }));
            visited << list.currentCode();
            settle();
        }
        visited.removeDuplicates();
        m_report.limitLine(k.name, median(steps), -1, 20,
                           QStringLiteral("codes visited=%1, last=%2")
                               .arg(visited.size())
                               .arg(list.currentCode()));
        reportPrompts(k.name);
    }
}

// This and the two that follow pass the open window on, so they too need openWindow to have run.
void Scenarios::catalogue()
{
    runCatalogueBenchmarks(*m_form, m_c, m_runs, m_report, m_log);
}

void Scenarios::exchange()
{
    runExchangeBenchmarks(*m_form, m_c, m_runs, m_report, m_log);
}

void Scenarios::searchLine(const QString& tempPath)
{
    runSearchLineBenchmarks(*m_form, m_c, m_runs, tempPath, m_report, m_log);
}

} // namespace ravk::bench
