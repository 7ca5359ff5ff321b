// Benchmarks on large generated data. The groups startup, lists, browse, search, catalog,
// searchline and exchange run on a generated classifier in a temporary installation; the other
// groups build their own data.
// Prints one line per scenario:
//   scenario | median_ms | floor_ms | ratio | target | result | note
// The floor is the database engine running the same statement and fetching all its rows.
//
//   ravk-bench [--codes N] [--runs N] [--only GROUP]
//              [--page-size BYTES] [--rowid]   (the classifier file's layout, to compare layouts)
//              [--cpu-time]                    (process CPU time instead of wall time)
#include "app/application.h"
#include "benchdata.h"
#include "benchsupport.h"
#include "contextbench.h"
#include "exitbench.h"
#include "importbench.h"
#include "install/installation.h"
#include "pairbench.h"
#include "refsbench.h"
#include "reportbench.h"
#include "rtfbench.h"
#include "scenarios.h"
#include "setopsbench.h"
#include "treebench.h"
#include "xlsxbench.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

namespace
{

// Defaults: 300,000 codes and 5 runs; parseOptions rejects fewer than 6000 codes or fewer than one
// run.
struct Options {
    int codes = 300000;
    int runs = 5;
    QByteArray only; // one group of scenarios; empty: all
    // The classifier file's page size and clustered flag, changed by --page-size and --rowid.
    ravk::admin::FileLayout layout = ravk::admin::FileLayout::standard();
};

// Groups that need the installed classifier, in the order they run.
const std::vector<QByteArray> kInstallationGroups = {
    "startup", "lists", "browse", "search", "catalog", "searchline", "exchange", "history"};

// Groups that build their own data.
struct StandaloneGroup {
    QByteArray name;
    // Each group gets the options, the temporary folder, the report and the log; the lambdas
    // ignore what they do not use.
    std::function<void(const Options&, const QString& tempPath, ravk::bench::Report&,
                       QTextStream& log)>
        run;
};

const std::vector<StandaloneGroup>& standaloneGroups()
{
    using ravk::bench::Report;
    // A function-local static, built once on the first call; the list's order is the order the
    // groups run in.
    static const std::vector<StandaloneGroup> groups = {
        {"lists-ops", [](const Options& o, const QString&, Report& r,
                         QTextStream& log) { ravk::bench::listOperations(r, o.runs, log); }},
        {"report",
         [](const Options& o, const QString& temp, Report& r, QTextStream& log) {
             ravk::bench::runReportBenchmarks(o.codes, o.runs, temp, r, log);
         }},
        {"context",
         [](const Options& o, const QString& temp, Report& r, QTextStream& log) {
             ravk::bench::runContextSearchBenchmarks(o.codes, o.runs, temp, r, log);
         }},
        {"refs",
         [](const Options& o, const QString&, Report& r, QTextStream& log) {
             ravk::bench::referenceScenarios(o.codes, o.runs, r, log);
         }},
        {"rtf", [](const Options& o, const QString&, Report& r,
                   QTextStream& log) { ravk::bench::rtfBenchmark(o.runs, r, log); }},
        {"tree", [](const Options& o, const QString& temp, Report& r,
                    QTextStream& log) { ravk::bench::runTreeBenchmarks(o.runs, temp, r, log); }},
        {"exit", [](const Options& o, const QString&, Report& r,
                    QTextStream& log) { ravk::bench::runExitBenchmark(o.runs, r, log); }},
        {"pair", [](const Options& o, const QString&, Report& r,
                    QTextStream& log) { ravk::bench::runPairBenchmark(o.runs, r, log); }},
        {"xlsx", [](const Options& o, const QString& temp, Report& r,
                    QTextStream& log) { ravk::bench::runXlsxBenchmark(o.runs, temp, r, log); }},
        {"import", [](const Options& o, const QString& temp, Report& r,
                      QTextStream& log) { ravk::bench::runImportBenchmark(o.runs, temp, r, log); }},
    };
    return groups;
}

QByteArray groupNames()
{
    // Installation groups first, then standalone ones, joined by '|'; used both in the usage text
    // and by isGroup.
    QByteArrayList names(kInstallationGroups.begin(), kInstallationGroups.end());
    for (const StandaloneGroup& g : standaloneGroups())
        names << g.name;
    return names.join('|');
}

bool isGroup(const QByteArray& name)
{
    // An exact match against one of the joined names.
    return groupNames().split('|').contains(name);
}

Options parseOptions(int argc, char** argv, bool& ok)
{
    Options o;
    ok = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // A flag that needs a value but is last on the line has none, falls to the else branch and
        // makes the options invalid.
        const bool hasValue = i + 1 < argc;
        if (arg == "--codes" && hasValue)
            o.codes = QByteArray(argv[++i]).toInt(&ok);
        else if (arg == "--runs" && hasValue)
            o.runs = QByteArray(argv[++i]).toInt(&ok);
        else if (arg == "--only" && hasValue)
            o.only = argv[++i];
        else if (arg == "--page-size" && hasValue)
            o.layout.pageSize = QByteArray(argv[++i]).toInt(&ok);
        else if (arg == "--rowid")
            o.layout.clustered = false;
        else if (arg == "--cpu-time")
            ravk::bench::useCpuTime(true);
        else
            ok = false;
        if (!ok)
            break;
    }
    // Ranges are checked after the loop; --cpu-time has already taken effect even when the options
    // end up invalid.
    ok = ok && o.codes >= 6000 && o.runs >= 1 && (o.only.isEmpty() || isGroup(o.only)) &&
         ravk::Database::isValidPageSize(o.layout.pageSize);
    return o;
}

// Sets an environment variable for the run and gives back a guard that restores it.
auto scopedEnv(const char* name, const QByteArray& value)
{
    // Whether the variable was set is kept apart from its value, so a variable that was unset is
    // removed again rather than left empty.
    const bool was = qEnvironmentVariableIsSet(name);
    const QByteArray old = qgetenv(name);
    qputenv(name, value);
    return qScopeGuard([name, was, old] {
        if (was)
            qputenv(name, old);
        else
            qunsetenv(name);
    });
}

// Builds one classifier for all installation groups and runs them in a fixed order on one
// Scenarios object. Not called when --only names a standalone group.
void runInstallationGroups(const Options& options, const QString& tempPath,
                           ravk::bench::Report& report, QTextStream& log)
{
    ravk::admin::initInstallation();
    log << "# building " << options.codes << " codes..." << Qt::endl;
    const ravk::bench::BenchClassifier classifier =
        ravk::bench::buildInstalledClassifier(options.codes, log, options.layout);
    log << "# " << classifier.table << ": " << classifier.total << " codes (" << classifier.origin
        << "), list " << classifier.listCodes.size() << " codes, wide level "
        << classifier.wideChildren << " under " << classifier.wideParent << ", subtree "
        << classifier.bigSubtree << " under " << classifier.bigRoot << ", runs " << options.runs
        << Qt::endl;
    log << "# file " << QFileInfo(classifier.dbPath).size() << " bytes, page "
        << classifier.layout.pageSize << (classifier.layout.clustered ? ", clustered" : ", rowid")
        << "; plain copy " << QFileInfo(classifier.plainPath).size() << " bytes" << Qt::endl;

    ravk::bench::Scenarios scenarios(classifier, options.runs, report, log);
    const auto wanted = [&](const char* group) {
        return options.only.isEmpty() || options.only == group;
    };
    // Runs for every installation group, before startUp.
    scenarios.prepareExitState();
    if (wanted("startup"))
        scenarios.startUp();
    // The window is opened for every installation group except startup alone.
    if (options.only != "startup") {
        scenarios.openWindow();
        if (wanted("lists"))
            scenarios.rebuildAndMarks();
        if (wanted("browse"))
            scenarios.browsing();
        if (wanted("search"))
            scenarios.search();
        if (wanted("catalog"))
            scenarios.catalogue();
        if (wanted("searchline"))
            scenarios.searchLine(tempPath);
        if (wanted("exchange"))
            scenarios.exchange();
        if (wanted("history"))
            scenarios.history(tempPath);
    }
    // Runs after the window groups, and only when startup is wanted.
    if (wanted("startup"))
        scenarios.settingsFileOfManyKeys();
}

} // namespace

int main(int argc, char** argv)
{
    bool ok = false;
    const Options options = parseOptions(argc, argv, ok);
    // Exit codes: 2 for bad options, 1 for no temporary folder or an exception, 3 when any
    // scenario failed, 0 otherwise.
    if (!ok) {
        std::fprintf(stderr,
                     "usage: ravk-bench [--codes N (>= 6000)] [--runs N] [--only %s] "
                     "[--page-size BYTES] [--rowid] [--cpu-time]\n",
                     groupNames().constData());
        return 2;
    }

    // Set before the application is constructed, so the bench runs without a display unless a
    // platform is chosen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    // Guards are destroyed in reverse order at the end of main: the application first, then the
    // current folder, then the variables, and the temporary folder last.
    const auto splash = scopedEnv("RAVK_NO_SPLASH", "1");
    const auto config =
        scopedEnv("RAVK_CONFIG_DIR", QFile::encodeName(temp.filePath(QStringLiteral("config"))));
    const auto data =
        scopedEnv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("data"))));
    // The error log goes to the current folder: keep it inside the temporary one.
    const QString oldDir = QDir::currentPath();
    // Changed before the application exists, so its error log lands in the temporary folder.
    QDir::setCurrent(temp.path());
    const auto restoreDir = qScopeGuard([oldDir] { QDir::setCurrent(oldDir); });

    ravk::Application app(argc, argv);
    QTextStream out(stdout);
    QTextStream log(stderr);

    try {
        ravk::bench::Report report(out);
        // With no --only, every installation group runs, then every standalone group in its list
        // order.
        const bool installationGroup =
            options.only.isEmpty() ||
            std::find(kInstallationGroups.begin(), kInstallationGroups.end(), options.only) !=
                kInstallationGroups.end();
        if (installationGroup)
            runInstallationGroups(options, temp.path(), report, log);
        for (const StandaloneGroup& g : standaloneGroups()) {
            if (options.only.isEmpty() || options.only == g.name)
                g.run(options, temp.path(), report, log);
        }
        log << "# " << report.lines() << " scenarios, " << report.failures() << " failed"
            << Qt::endl;
        return report.failures() == 0 ? 0 : 3;
    } catch (const std::exception& e) {
        log << "ravk-bench: " << e.what() << Qt::endl;
        return 1;
    }
}
