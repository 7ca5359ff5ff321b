/*
 * Benchmarks the context search window on a newly generated OKVED database. The data is written
 * with a fixed key in the standard layout and opened read-only in a BenchWindowHost session. Each
 * search through the window is measured against the same statement run by PlainConnection. The
 * searches run first over the whole table, then within a working list of up to 100,000 codes. A
 * last scenario times filling the window with 100,000 rows already read; check throws on any wrong
 * result, and prompter messages are logged at the end.
 */
#include "contextbench.h"

#include "benchhost.h"
#include "classifier/classifiers.h"
#include "install/classifierdata.h"
#include "install/demogenerator.h"
#include "scenarios.h"
#include "search/contextsearch.h"
#include "search/contextsearchwindow.h"
#include "search/foundcodes.h"
#include "worklist/codeset.h"
#include "worklist/session.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// Throws runtime_error naming the failed condition.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("context search benchmark: ") + what);
}

} // namespace

void runContextSearchBenchmarks(int codes, int runs, const QString& folder, Report& report,
                                QTextStream& log)
{
    const QByteArray key("context-bench-key");
    const QString dbPath = QDir(folder).filePath(QStringLiteral("context-okved.db"));
    log << "# context search: generating OKVED with " << codes << " codes..." << Qt::endl;
    {
        const admin::ClassifierData data = admin::generateDemoClassifier(OKVED, codes);
        admin::writeClassifierDatabase(data, dbPath, key, admin::FileLayout::standard());
    }
    const int pageSize = admin::FileLayout::standard().pageSize;
    // Opens the same file with the same key and page size as the session, so both sides read the
    // same data.
    const PlainConnection plain(dbPath, key, pageSize);

    BenchWindowHost host;
    Session& s = host.s;
    s.classifier = OKVED;
    s.WorkFolder = QDir(folder).filePath(QStringLiteral("context-work")) + QLatin1Char('/');
    QDir().mkpath(s.WorkFolder);
    s.classifierDb.open(dbPath, Database::Mode::ReadOnly, key, pageSize);
    // The list reads through the session's connection; ShowTopLevel fills it before the window
    // opens.
    s.list.setConnection(&s.classifierDb, s.classifier.table());
    s.list.ShowTopLevel();

    ContextSearchWindow window(host, nullptr);
    auto* edit = window.findChild<QLineEdit*>(QStringLiteral("ContextString"));
    check(edit != nullptr, "no search text");
    // Looks up a window action by its object name and throws if it is missing.
    const auto item = [&window](const char* name) {
        auto* a = window.findChild<QAction*>(QString::fromLatin1(name));
        check(a != nullptr, name);
        return a;
    };
    // Opens the window as the main window does, with names, descriptions and exclusions checked.
    const auto open = [&](bool inFound) {
        // Closing first makes each scenario start from a newly shown window in the given search
        // mode.
        window.close();
        window.setSearchInFound(inFound);
        showAndActivate(window);
        item("MSRDescription")->trigger();
        item("MSRExcl")->trigger();
        settle();
    };
    // The statement the window sends for `text`.
    const auto statementFor = [&](const QString& text, bool inFound) {
        // Builds the request from the session, with the first three of five checks on, so the
        // statement follows the working list as it is when called. Its lines are joined into one
        // string for plain.run.
        ContextSearchRequest r;
        r.table = s.classifier.table();
        r.classifier = s.classifier.index();
        r.checks = {true, true, true, false, false};
        r.inFound = inFound;
        r.unmarkedSet = s.list.unmarkedSet();
        r.text = text;
        return contextSearchStatement(r).join(QLatin1Char('\n'));
    };
    // Median of the search through the window, painted, against the same statement with the
    // engine's ASCII LIKE, run in turns.
    const auto searchLine = [&](const QString& name, const QString& text, bool inFound,
                                const QString& what) {
        open(inFound);
        edit->setText(text);
        const QString sql = statementFor(text, inFound);
        std::vector<double> times;
        std::vector<double> floors;
        int plainRows = 0;
        // The floor and the window take turns within each run, so a slow period affects both
        // alike.
        for (int r = 0; r < runs; ++r) {
            floors.push_back(timeMs([&] { plainRows = plain.run(sql); }));
            times.push_back(timeMs([&] {
                window.BSearchClick();
                settle();
            }));
        }
        // Taken after the last run; a search that finds nothing throws instead of reporting a
        // time.
        const int found = window.foundCodes().count();
        check(found > 0, "the search found nothing");
        report.ratioLine(name, median(times), median(floors), 2.0,
                         QStringLiteral("%1; found=%2 (ascii like rows=%3)")
                             .arg(what)
                             .arg(found)
                             .arg(plainRows));
    };

    // The whole table, three columns, union.
    const QString text = QStringLiteral("пищевых");
    searchLine(QStringLiteral("context_search_three_columns"), text, false,
               QStringLiteral("%1 codes, names+descriptions+exclusions").arg(codes));

    // A working list of 100,000 codes (every third one), none marked.
    const RecordSet all =
        s.classifierDb.query(QStringLiteral("SELECT K_O_D FROM OKVED ORDER BY K_O_D"));
    CodeSetBuilder listed;
    int listCount = 0;
    // Takes every third code in code order, at most 100,000. For 300,000 codes that is indices 0,
    // 3 up to 299,997, which is 100,000 codes; 150,000 codes give 50,000.
    for (int r = 0; r < all.recordCount() && listCount < 100000; r += 3, ++listCount)
        listed.append(all.textAt(r, 0));
    s.list.setCodeSets(listed.take(), QString());
    s.list.RebuildList();
    // The rebuilt list must hold every listed code before the in-found searches, or check throws.
    check(s.list.count() == listCount, "the working list is incomplete");

    searchLine(QStringLiteral("context_search_in_found_100k"), text, true,
               QStringLiteral("among %1 listed codes").arg(listCount));
    // Every listed code holds the text: the search finds and shows all of them.
    searchLine(QStringLiteral("context_search_in_found_all_100k"), QStringLiteral("демо"), true,
               QStringLiteral("among %1 listed codes, every one found").arg(listCount));

    // A result of 100,000 codes put into the window and painted, once the rows are read.
    {
        open(false);
        // Indices 0 to n-1 pick the first n codes in order, with n at most 100,000 and smaller if
        // the table is smaller.
        std::vector<int> first(static_cast<size_t>(std::min(100000, all.recordCount())));
        for (size_t i = 0; i < first.size(); ++i)
            first[i] = static_cast<int>(i);
        const RecordSet rows = all.subset(first);
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            // Emptying the result before each run makes every timed fill start from nothing.
            window.showFound(RecordSet());
            settle();
            times.push_back(timeMs([&] {
                window.showFound(rows);
                // repaint paints at once, so painting falls inside the timing.
                window.repaint();
                settle();
            }));
        }
        const int shown = static_cast<int>(first.size());
        check(window.foundCodes().count() == shown, "the result list is incomplete");
        // The view has placed the last code too: the layout was part of the timed work.
        auto* list = window.findChild<QListView*>(QStringLiteral("DList"));
        check(list && list->visualRect(list->model()->index(shown - 1, 0)).isValid(),
              "the result list was not laid out");
        report.limitLine(QStringLiteral("context_result_shown_100k"), median(times), -1, 300,
                         QStringLiteral("rows=%1, list filled, laid out and painted").arg(shown));
    }
    window.close();
    // The log text is cut to 300 characters.
    if (!host.prompts.log.isEmpty())
        log << "# context search said: " << host.prompts.log.join(QStringLiteral("; ")).left(300)
            << Qt::endl;
}

} // namespace ravk::bench
