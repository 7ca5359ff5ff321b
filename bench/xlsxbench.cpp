/*
 * Compares reading a classifier table from an .xlsx workbook with reading the same table from CSV,
 * in time and in peak memory growth. The table is the real CSV when the shared data folder has it;
 * otherwise a generated table is written to CSV. Either way the workbook is written from that
 * table with libxlsxwriter. Each run reads the CSV, the whole workbook table, and the workbook row
 * by row, each inside peakGrowthMb and timeMs, then checks that the row counts agree. The results
 * are reported as information lines with the median times and the last run's peaks.
 */
#include "xlsxbench.h"

#include "install/csvreader.h"
#include "platform/xlsx/xlsxreader.h"

#include <QFile>
#include <QFileInfo>
#include <malloc.h>
#include <stdexcept>
#include <xlsxwriter.h>

namespace ravk::bench
{

namespace
{

// The size of the real ОКПД, for the generated stand-in.
constexpr int kRealRows = 19475;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("xlsx benchmark: ") + what);
}

QByteArray csvField(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // A field holding a comma, a quote or a line break is quoted, with each inner quote doubled,
    // so a"b becomes "a""b". Other fields are written as plain UTF-8.
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n'))
        return bytes;
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

// A table of the real ОКПД's shape: code, level, parent, name, and for one code in eighteen
// long texts of several lines.
admin::CsvTable generatedTable()
{
    admin::CsvTable table;
    table.header = {QStringLiteral("K_O_D"),   QStringLiteral("NUM_UR"),
                    QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET"),
                    QStringLiteral("Include"), QStringLiteral("Exclude")};
    const QString name = QString::fromUtf8("Культуры зерновые (кроме риса), зернобобовые, семена "
                                           "масличных культур");
    const QString note = QString::fromUtf8("Эта группировка включает:\n- культуры зерновые, "
                                           "зернобобовые, а также семена и плоды масличных "
                                           "культур\n");
    for (int i = 0; i < kRealRows; ++i) {
        // For i = 1234 the parts are 1 + 1 = 2 → "02", 12 % 10 = 2 and 34, giving "02.2.34". Its
        // parent is code.left(5) = "02.2." and its level is 3 + 1234 % 7 = 5.
        const QString code = QStringLiteral("%1.%2.%3")
                                 .arg(1 + i / 1000, 2, 10, QLatin1Char('0'))
                                 .arg(i / 100 % 10)
                                 .arg(i % 100, 2, 10, QLatin1Char('0'));
        QStringList row = {code, QString::number(3 + i % 7), code.left(5),
                           name + QString::number(i)};
        // Rows 0, 18, 36 and so on (1,082 of 19,475) get the Include and Exclude texts. The others
        // have four cells against a six-column header.
        if (i % 18 == 0)
            row << note.repeated(3) << note;
        table.records.push_back(row);
    }
    return table;
}

void writeCsv(const admin::CsvTable& table, const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly), "cannot write the CSV file");
    const auto writeRow = [&file](const QStringList& cells) {
        QByteArrayList fields;
        for (const QString& c : cells)
            fields << csvField(c);
        file.write(fields.join(',') + "\r\n");
    };
    writeRow(table.header);
    for (const QStringList& r : table.records)
        writeRow(r);
}

void writeWorkbook(const admin::CsvTable& table, const QString& path)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    check(book != nullptr, "cannot start the workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "ОКПД");
    const auto writeRow = [sheet](int r, const QStringList& cells) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // Empty cells are skipped, so the workbook has no cell there at all. Rows are 0-based,
            // with the header in row 0 and record i in row i + 1.
            if (!cells[c].isEmpty())
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       cells[c].toUtf8().constData(), nullptr);
        }
    };
    writeRow(0, table.header);
    for (size_t i = 0; i < table.records.size(); ++i)
        writeRow(static_cast<int>(i) + 1, table.records[i]);
    // libxlsxwriter writes the file during workbook_close and frees the workbook there, so its
    // result is the write's result.
    check(workbook_close(book) == LXW_NO_ERROR, "cannot write the workbook");
}

// The most the resident memory grew while `work` ran, in megabytes; -1 when it cannot be told.
double peakGrowthMb(const std::function<void()>& work)
{
    // What the allocator keeps of earlier work goes back first, so that the growth is this work's.
    malloc_trim(0);
    // When the peak cannot be reset, the work still runs so its time is recorded, but the growth
    // is reported as -1.
    if (!resetPeakMemory()) {
        work();
        return -1;
    }
    const Memory before = memoryUsage();
    work();
    // The growth is the peak during the work less the resident size before it. A 120,000 KB start
    // and a 171,200 KB peak give 51,200 / 1024 = 50 MB.
    return static_cast<double>(memoryUsage().peakKb - before.currentKb) / 1024.0;
}

} // namespace

void runXlsxBenchmark(int runs, const QString& tempPath, Report& report, QTextStream& log)
{
    QString csv = QStringLiteral(RAVK_BENCH_SHARED_DATA_DIR "/okpd2014/OKPD.csv");
    admin::CsvTable table;
    if (QFileInfo::exists(csv)) {
        table = admin::readCsvFile(csv);
        log << "# xlsx: the real OKPD from " << csv << Qt::endl;
    } else {
        table = generatedTable();
        csv = tempPath + QStringLiteral("/okpd.csv");
        writeCsv(table, csv);
        log << "# xlsx: a generated table of " << kRealRows << " rows (no shared data)" << Qt::endl;
    }
    const QString xlsx = tempPath + QStringLiteral("/okpd.xlsx");
    QFile::remove(xlsx);
    writeWorkbook(table, xlsx);
    log << "# xlsx: " << table.records.size() << " rows, CSV " << QFileInfo(csv).size()
        << " bytes, workbook " << QFileInfo(xlsx).size() << " bytes" << Qt::endl;

    std::vector<double> csvTimes, tableTimes, rowTimes;
    double csvPeak = 0, tablePeak = 0, rowPeak = 0;
    // The loop runs at least once, so the medians below always have a value. The peaks kept are
    // those of the last run.
    for (int i = 0; i < std::max(runs, 1); ++i) {
        size_t csvRows = 0, tableRows = 0, streamedRows = 0;
        csvPeak = peakGrowthMb([&] {
            csvTimes.push_back(timeMs([&] { csvRows = admin::readCsvFile(csv).records.size(); }));
        });
        tablePeak = peakGrowthMb([&] {
            tableTimes.push_back(timeMs([&] {
                XlsxReader reader(xlsx);
                tableRows = reader.readTable().rows.size();
            }));
        });
        rowPeak = peakGrowthMb([&] {
            rowTimes.push_back(timeMs([&] {
                XlsxReader reader(xlsx);
                reader.readRows(0, [&streamedRows](int, QStringList&) {
                    ++streamedRows;
                    return true;
                });
            }));
        });
        // The workbook has the header as a row of its own.
        check(tableRows == csvRows + 1 && streamedRows == tableRows, "the tables differ");
    }
    // A growth of -1, meaning the peak could not be measured, prints as "?".
    const auto megabytes = [](double mb) {
        return mb < 0 ? QStringLiteral("?") : QString::number(mb, 'f', 1) + QStringLiteral(" MB");
    };
    const double tableMs = median(tableTimes);
    const double csvMs = median(csvTimes);
    // The ratio falls back to 0 when the CSV median is 0, so there is no division by zero.
    report.infoLine(QStringLiteral("xlsx_read_table"), tableMs,
                    QStringLiteral("%1 rows; the CSV reader on the same table %2 ms (%3x); peak "
                                   "memory %4, CSV %5")
                        .arg(table.records.size())
                        .arg(csvMs, 0, 'f', 2)
                        .arg(csvMs > 0 ? tableMs / csvMs : 0, 0, 'f', 2)
                        .arg(megabytes(tablePeak), megabytes(csvPeak)));
    report.infoLine(
        QStringLiteral("xlsx_read_rows"), median(rowTimes),
        QStringLiteral("row by row, nothing kept; peak memory %1").arg(megabytes(rowPeak)));
}

} // namespace ravk::bench
