/*
 * Times closing the main window on an installed ОКПД, either the real one or a generated one of
 * the real size. installOkpd writes and registers the classifier once. Each run then creates a new
 * BenchForm with a BenchPrompter, starts it on OKPD, shows it, loads a 51-code list and browses
 * it. Only close() and the form's destruction are timed. The prompter's messages from the last run
 * that had any are logged, cut to 200 characters.
 */
#include "exitbench.h"

#include "classifier/classifiers.h"
#include "install/classifierdata.h"
#include "install/demogenerator.h"
#include "install/importer.h"
#include "install/installation.h"
#include "worklist/codeset.h"
#include "worklist/listcommands.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// The list size; the final check expects the list to hold exactly this many rows, so the
// classifier needs at least 9051 codes past the offset used below.
constexpr int kListCodes = 51;
// The size of the real ОКПД, for the generated stand-in.
constexpr int kRealSize = 19475;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("exit benchmark: ") + what);
}

// Installs ОКПД: the real one from the shared data folder when it is there.
QString installOkpd(QTextStream& log)
{
    admin::initInstallation();
    const admin::InstallationPaths paths = admin::installationPaths();
    const QString dbPath = paths.classifiersDir + QStringLiteral("/exit-OKPD.db");
    QDir().mkpath(paths.classifiersDir);
    // The macro is a string literal joined with the folder name at compile time.
    const QString real = QStringLiteral(RAVK_BENCH_SHARED_DATA_DIR "/okpd2014");
    // Whether OKPD.csv is there decides the source; either way the file is written with the
    // installed database key and then registered under "OKPD".
    if (QFileInfo::exists(real + QStringLiteral("/OKPD.csv"))) {
        admin::importClassifier(QStringLiteral("OKPD"), real, dbPath,
                                admin::installedDatabaseKey());
        log << "# exit: the real OKPD from " << real << Qt::endl;
    } else {
        admin::writeClassifierDatabase(admin::generateDemoClassifier(OKPD, kRealSize), dbPath,
                                       admin::installedDatabaseKey());
        log << "# exit: a generated OKPD of " << kRealSize << " codes (no shared data at " << real
            << ")" << Qt::endl;
    }
    admin::installClassifier(QStringLiteral("OKPD"), dbPath);
    return dbPath;
}

} // namespace

void runExitBenchmark(int runs, Report& report, QTextStream& log)
{
    installOkpd(log);
    std::vector<double> times;
    int rows = 0;
    QString said;
    for (int i = 0; i < runs; ++i) {
        auto form = std::make_unique<BenchForm>();
        auto* prompter = new BenchPrompter;
        // The form takes ownership of the prompter; the raw pointer is kept to read its log.
        form->setPrompter(std::unique_ptr<Prompter>(prompter));
        form->setStartClassifier(QStringLiteral("OKPD"));
        check(form->FormCreate(), "FormCreate refused the installation");
        form->resize(1200, 800);
        showAndActivate(*form);
        settle();
        // A working list of 51 codes somewhere in the middle of the classifier, browsed a little
        // as a user would before leaving.
        Session& s = form->session();
        // 51 codes taken from offset 9000 in code order.
        const RecordSet codes = s.classifierDb.query(
            {QStringLiteral("SELECT K_O_D FROM OKPD ORDER BY K_O_D LIMIT %1 OFFSET 9000")
                 .arg(kListCodes)});
        CodeSetBuilder set;
        for (int r = 0; r < codes.recordCount(); ++r)
            set.append(codes.at(r, 0).toString());
        // The sets are captured and an undo snapshot saved before replacing them, as a user change
        // would; all codes go in unmarked, and RebuildList reads their rows.
        s.list.CaptureCodeSets();
        form->commands().SaveUndoSnapshot();
        s.list.setCodeSets(set.take(), QString());
        check(form->commands().RebuildList(), "the list was not rebuilt");
        s.list.RestoreMarks();
        // Every fifth row made current: for 51 rows that is rows 0, 5, …, 50, eleven moves.
        for (int r = 0; r < s.list.count(); r += 5) {
            s.list.setCurrentRow(r);
            form->ShowCurrentCode();
        }
        form->RefreshNamesPanel();
        settle();
        rows = s.list.count();
        times.push_back(timeMs([&] {
            // close() must report true for the run to count.
            check(form->close(), "the window did not close");
            form.reset();
        }));
        if (!prompter->log.isEmpty())
            said = prompter->log.join(QStringLiteral("; "));
    }
    // rows comes from the last run.
    check(rows == kListCodes, "the list does not hold 51 codes");
    log << "# exit said: " << said.left(200) << Qt::endl;
    report.limitLine(QStringLiteral("exit_yes_real_okpd"), median(times), -1, 300,
                     QStringLiteral("rows=%1").arg(rows));
}

} // namespace ravk::bench
