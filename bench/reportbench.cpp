/*
 * Times report generation on a generated OKVED classifier written into the given folder. One
 * ReportGenerator, prompter and CountingStatus serve every case. The writeList lambda writes the
 * first rows of the code-ordered table as a workbook and, for the larger list, measures peak
 * memory growth. The statement block runs the marked-codes report query and, as its floor, the
 * same statement on a second connection. Any unwritten workbook or mismatched row count throws.
 */
#include "reportbench.h"

#include "classifier/classifiers.h"
#include "install/classifierdata.h"
#include "install/demogenerator.h"
#include "platform/db/database.h"
#include "platform/waitguard.h"
#include "report/reportgenerator.h"
#include "worklist/codeset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <malloc.h>
#include <stdexcept>
#include <sys/resource.h>

namespace ravk::bench
{

namespace
{

// Counts what the generation shows, so that the status calls cost what they cost.
class CountingStatus : public StatusSink
{
  public:
    // Every call is counted, so the status updates really happen, as they would in the program.
    void setWaitText(const QString&) override { ++calls; }
    void setProgress(int) override { ++calls; }
    int calls = 0;
};

ReportChoices fourColumns()
{
    ReportChoices c;
    c.classifier = OKVED;
    // One flag per report level, all set; the columns are the parameters those levels make
    // available, headed by their own names.
    c.checks.assign(static_cast<size_t>(reportLevelsList(OKVED).size()), true);
    c.parameters = availableParameterNames(OKVED, c.checks);
    c.headings = c.parameters;
    for (const QString& p : c.parameters)
        c.widths << defaultColumnWidth(p);
    return c;
}

// Processor time of this process so far, user and system, in milliseconds: on a machine shared
// with other work it tells the cost apart from the waiting.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User plus system time: 1 s and 250,000 µs of user time with 0 s and 500,000 µs of system
    // time give 1,000 + 750 = 1,750 ms.
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) +
           (static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

QString megabytes(double bytes)
{
    // 1,572,864 bytes give "1.5 MB".
    return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

void runReportBenchmarks(int codes, int runs, const QString& folder, Report& report,
                         QTextStream& log)
{
    const QByteArray key("report-bench-key");
    const QString dbPath = QDir(folder).filePath(QStringLiteral("report-okved.db"));
    const QString workFolder =
        QDir(folder).filePath(QStringLiteral("report-work")) + QLatin1Char('/');
    QDir().mkpath(workFolder);
    log << "# report: generating OKVED with " << codes << " codes..." << Qt::endl;
    {
        // Generated and written inside a block, so the generated data is freed before any timing.
        const admin::ClassifierData data = admin::generateDemoClassifier(OKVED, codes);
        admin::writeClassifierDatabase(data, dbPath, key, admin::FileLayout::standard());
    }
    Database db;
    const int pageSize = admin::FileLayout::standard().pageSize;
    db.open(dbPath, Database::Mode::ReadOnly, key, pageSize);
    Database floorDb;
    // A second connection to the same file runs the floor statement, apart from the one the
    // generator uses.
    floorDb.open(dbPath, Database::Mode::ReadOnly, key, pageSize);
    const RecordSet table = db.query(QStringLiteral("SELECT * FROM OKVED ORDER BY K_O_D"));
    log << "# report: " << table.recordCount() << " codes" << Qt::endl;

    test::RecordingPrompter prompter;
    CountingStatus status;
    ReportGenerator generator(prompter, &status);
    const ReportChoices choices = fourColumns();

    // Writes the first `rows` codes of the table as the working list, `runs` times.
    const auto writeList = [&](int rows, const QString& name, double limitMs, bool memory) {
        // Asking for more rows than the table has takes all of them: 300,000 on a 100,000-code
        // table writes 100,000.
        std::vector<int> pick(static_cast<size_t>(std::min(rows, table.recordCount())));
        for (size_t i = 0; i < pick.size(); ++i)
            pick[i] = static_cast<int>(i);
        const RecordSet list = table.subset(pick);
        ReportInput in;
        in.classifier = OKVED;
        in.table = QStringLiteral("OKVED");
        in.workingList = &list;
        in.choices = choices;

        std::vector<double> times;
        std::vector<double> cpu;
        qint64 fileSize = 0;
        long growthKb = -1;
        for (int r = 0; r < runs; ++r) {
            // Free heap goes back to the system first, so that the growth is what the
            // generation needs rather than what earlier work left behind.
            if (memory)
                malloc_trim(0);
            // Growth is recorded only when the peak could be reset; if that never succeeds, the
            // note shows "n/a".
            const bool peakReset = memory && resetPeakMemory();
            const Memory before = memoryUsage();
            ReportGenerator::Result result;
            const double cpuBefore = cpuMs();
            times.push_back(timeMs([&] { result = generator.generate(db, in, workFolder); }));
            cpu.push_back(cpuMs() - cpuBefore);
            if (peakReset)
                growthKb = std::max(growthKb, memoryUsage().peakKb - before.currentKb);
            if (result.outcome != ReportGenerator::Outcome::Written)
                throw std::runtime_error("report benchmark: the workbook was not written: " +
                                         prompter.log.join(QStringLiteral("; ")).toStdString() +
                                         result.error.toStdString());
            fileSize = QFileInfo(result.path).size();
            // Each workbook is removed after its size is read, so the reported size is the last
            // run's.
            QFile::remove(result.path);
        }
        // The size of the report text the rows make, for comparison with the memory used.
        qint64 textChars = 0;
        if (memory) {
            const ReportRowBuilder builder(choices, list);
            for (int i = 0; i < list.recordCount(); ++i)
                textChars += builder.BuildReportRow(i).size();
        }
        QString note = QStringLiteral("rows=%1 cols=4 file=%2 cpu_ms=%3")
                           .arg(list.recordCount())
                           .arg(megabytes(static_cast<double>(fileSize)))
                           .arg(median(cpu), 0, 'f', 0);
        if (memory) {
            note += QStringLiteral(" peak_rss_growth=%1 (text would be %2)")
                        .arg(growthKb < 0 ? QStringLiteral("n/a")
                                          : megabytes(static_cast<double>(growthKb) * 1024.0),
                             megabytes(static_cast<double>(textChars) * 2.0));
        }
        report.limitLine(name, median(times), -1, limitMs, note);
    };
    // The smaller list has a 1,500 ms limit and no memory measure; the larger one has a 6,000 ms
    // limit with memory.
    writeList(65534, QStringLiteral("report_xlsx_65534x4"), 1500, false);
    writeList(300000, QStringLiteral("report_xlsx_300000x4"), 6000, true);

    // The statement: every third code marked, three levels of six checked.
    {
        CodeSetBuilder marked;
        // Marks indices 0, 3, 6 and so on: a table of 10 codes marks 4, which is the (10 + 2) / 3
        // given in the note.
        for (int i = 0; i < table.recordCount(); i += 3)
            marked.append(table.textAt(i, 0));
        ReportInput in;
        in.classifier = OKVED;
        in.table = QStringLiteral("OKVED");
        in.workingList = &table;
        in.markedSet = marked.take();
        in.choices = choices;
        in.choices.codes = ReportCodes::Marked;
        // Unchecks levels 0, 2 and 4, leaving the odd-numbered levels checked.
        in.choices.checks[0] = in.choices.checks[2] = in.choices.checks[4] = false;
        const QStringList lines = reportStatement(in);
        std::vector<double> times;
        std::vector<double> floors;
        int rows = 0;
        int floorRows = 0;
        for (int r = 0; r < runs; ++r) {
            // The statement's own lines run straight on the second connection, and the generator's
            // query must find the same rows.
            floors.push_back(timeMs([&] { floorRows = floorDb.query(lines).recordCount(); }));
            times.push_back(timeMs([&] {
                RecordSet query;
                generator.OpenReportQuery(db, in, query);
                rows = query.recordCount();
            }));
        }
        if (rows != floorRows || rows == 0)
            throw std::runtime_error("report benchmark: the statement found other rows");
        // Reported as a ratio to the floor, with a limit of 2.
        report.ratioLine(
            QStringLiteral("report_statement_marked"), median(times), median(floors), 2.0,
            QStringLiteral("set=%1 codes rows=%2").arg((table.recordCount() + 2) / 3).arg(rows));
    }
    // Anything the generator asked or said is logged, cut to 300 characters.
    if (!prompter.log.isEmpty())
        log << "# report said: " << prompter.log.join(QStringLiteral("; ")).left(300) << Qt::endl;
}

} // namespace ravk::bench
