/*
 * Times the paired classifier row shown on the card, on the real ОКПД and ОКВЭД. The whole group
 * is left out when either CSV is missing. Both classifiers are imported and installed. For each
 * side, each run opens the classifier and reads the codes from a given level. It times the first
 * rowFor alone, then rowFor plus the grid update for each code. The median of the per-run means is
 * held to 2 ms, and first use is reported as info.
 */
#include "pairbench.h"

#include "card/descriptiongrid.h"
#include "card/pairedclassifier.h"
#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "install/importer.h"
#include "install/installation.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("pair benchmark: ") + what);
}

// Imports into pair-<table>.db in the classifiers folder with the installed key, then registers
// it; timeRows later finds the file through that registration.
QString installReal(const QString& table, const QString& folder)
{
    const admin::InstallationPaths paths = admin::installationPaths();
    QDir().mkpath(paths.classifiersDir);
    const QString dbPath =
        paths.classifiersDir + QStringLiteral("/pair-") + table + QStringLiteral(".db");
    admin::importClassifier(table, folder, dbPath, admin::installedDatabaseKey());
    admin::installClassifier(table, dbPath);
    return dbPath;
}

// Times in milliseconds; moves is the number of codes timed.
struct Timing {
    double firstUse = 0;
    double perMove = 0; // mean over the codes
    double worst = 0;
    int moves = 0;
};

// Every code of `table` at `fromLevel` or below made current in turn, as a cursor move asks the
// card for the row: the lookup, then the grid's row drawn as a link.
Timing timeRows(const QString& table, int classifier, int fromLevel)
{
    // The path is read from the registry, so installReal must have run first for this table.
    const Registry registry;
    Database db;
    openClassifier(db, registry, table,
                   registry.readString(classifierKey(table), QStringLiteral("Path")));
    const RecordSet rows = db.query(QStringLiteral("SELECT K_O_D, NUM_UR FROM %1 WHERE NUM_UR >= "
                                                   "%2 ORDER BY K_O_D")
                                        .arg(table)
                                        .arg(fromLevel));
    check(rows.recordCount() > 0, "no codes");
    DescriptionGrid grid;
    grid.setRows(3);
    grid.resize(800, 80);
    PairedClassifier paired;
    Timing t;
    // paired is new on each call, so every run measures its first use again; the same first code
    // is timed once more in the loop.
    t.firstUse = timeMs([&] {
        check(
            paired.rowFor(db, classifier, rows.textAt(0, 0), rows.textAt(0, 1).toInt()).has_value(),
            "the row is not shown");
    });
    std::vector<double> each;
    each.reserve(static_cast<size_t>(rows.recordCount()));
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString code = rows.textAt(r, 0);
        const int level = rows.textAt(r, 1).toInt();
        each.push_back(timeMs([&] {
            const auto row = paired.rowFor(db, classifier, code, level);
            // Linked rows go to grid row 2 as a link and other rows as plain text; an empty result
            // draws nothing but is still timed.
            if (row && row->linked)
                grid.setRowLink(2, row->text);
            else if (row)
                grid.setDescription(2, row->text, nullptr);
        }));
    }
    // The mean over all moves; the check above ensures there is at least one, so the division and
    // max_element are defined.
    double sum = 0;
    for (double v : each)
        sum += v;
    t.moves = static_cast<int>(each.size());
    t.perMove = sum / t.moves;
    t.worst = *std::max_element(each.begin(), each.end());
    return t;
}

} // namespace

void runPairBenchmark(int runs, Report& report, QTextStream& log)
{
    const QString data = QStringLiteral(RAVK_BENCH_SHARED_DATA_DIR);
    if (!QFileInfo::exists(data + QStringLiteral("/okpd2014/OKPD.csv")) ||
        !QFileInfo::exists(data + QStringLiteral("/okved2014/OKVED.csv"))) {
        log << "# pair: left out, no real OKPD and OKVED at " << data << Qt::endl;
        return;
    }
    admin::initInstallation();
    installReal(QStringLiteral("OKPD"), data + QStringLiteral("/okpd2014"));
    installReal(QStringLiteral("OKVED"), data + QStringLiteral("/okved2014"));
    struct Side {
        const char* name;
        QString table;
        int classifier;
        int fromLevel;
    };
    // ОКПД is timed from level 5, ОКВЭД from level 4.
    for (const Side& side : {Side{"okpd", QStringLiteral("OKPD"), OKPD, 5},
                             Side{"okved", QStringLiteral("OKVED"), OKVED, 4}}) {
        std::vector<double> first, perMove, worst;
        int moves = 0;
        // At least one run, so median always gets a value.
        for (int i = 0; i < std::max(runs, 1); ++i) {
            const Timing t = timeRows(side.table, side.classifier, side.fromLevel);
            first.push_back(t.firstUse);
            perMove.push_back(t.perMove);
            worst.push_back(t.worst);
            moves = t.moves;
        }
        const QString name = QString::fromLatin1(side.name);
        report.limitLine(
            QStringLiteral("pair_row_per_move_real_") + name, median(perMove), -1, 2,
            QStringLiteral("moves=%1 worst=%2ms").arg(moves).arg(median(worst), 0, 'f', 3));
        report.infoLine(QStringLiteral("pair_row_first_use_real_") + name, median(first),
                        QStringLiteral("opens and reads the other classifier"));
    }
}

} // namespace ravk::bench
