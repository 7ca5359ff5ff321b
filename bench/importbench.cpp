/*
 * Compares importing ОКПД from a publisher-style CSV table with importing the same data from the
 * project's CSV folder. The data is read from the shared folder or generated. It is then written
 * twice into a temporary folder. Each run imports both forms into separate database files with the
 * same key. The median table import is reported against the median folder import as its floor,
 * allowed up to 1.5 times.
 */
#include "importbench.h"

#include "classifier/classifiers.h"
#include "install/demogenerator.h"
#include "install/importer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// The size of the real ОКПД, for the generated stand-in.
constexpr int kRealSize = 19475;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("import benchmark: ") + what);
}

// A cell holding a comma, a quote, CR or LF is quoted with inner quotes doubled, so a "b" becomes
// "a ""b"""; others go in as they are. Every line ends in CRLF.
QString csvLine(const QStringList& cells)
{
    QStringList fields;
    for (const QString& cell : cells) {
        if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') ||
            cell.contains(u'\r')) {
            QString quoted = cell;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            fields << u'"' + quoted + u'"';
        } else {
            fields << cell;
        }
    }
    return fields.join(u',') + QStringLiteral("\r\n");
}

void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The open and the full write are checked together; a short write fails like a failed open.
    check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
          "cannot write a table");
}

} // namespace

void runImportBenchmark(int runs, const QString& tempPath, Report& report, QTextStream& log)
{
    const QString table = QStringLiteral("OKPD");
    const QString real = QStringLiteral(RAVK_BENCH_SHARED_DATA_DIR "/okpd2014");
    admin::ClassifierData data;
    QString origin;
    if (QFileInfo::exists(real + QStringLiteral("/OKPD.csv"))) {
        data = admin::readClassifierCsv(table, real);
        origin = QStringLiteral("the real OKPD");
    } else {
        data = admin::generateDemoClassifier(OKPD, kRealSize);
        origin = QStringLiteral("a generated OKPD");
    }

    // The same codes twice: as the project's CSV, and as the publisher gives them out (no levels
    // or parents, no section rows).
    const QString folder = tempPath + QStringLiteral("/import-bench");
    check(QDir().mkpath(folder), "cannot make a folder");
    QString project = csvLine(data.columns);
    QString publisher = csvLine({QStringLiteral("Код"), QStringLiteral("Наименование"),
                                 QStringLiteral("Включает"), QStringLiteral("Исключает")});
    for (const QStringList& row : data.rows) {
        project += csvLine(row);
        // Rows whose second column is "1" are left out of the publisher table; it takes columns 0
        // and 3, while value() gives an empty string for a missing column 4 or 5.
        if (row.value(1) != QLatin1String("1"))
            publisher += csvLine({row[0], row[3], row.value(4), row.value(5)});
    }
    writeText(folder + QStringLiteral("/OKPD.csv"), project.toUtf8());
    const QString tableFile = folder + QStringLiteral("/okpd-publisher.csv");
    // The three bytes are the UTF-8 byte order mark, put before the text.
    writeText(tableFile, "\xEF\xBB\xBF" + publisher.toUtf8());
    log << "# import: " << origin << ", " << data.rows.size() << " codes" << Qt::endl;

    // Both imports use the same key, so neither file is written differently from the other.
    const QByteArray key = "bench-key";
    std::vector<double> fromFolder;
    std::vector<double> fromTable;
    qsizetype codes = 0;
    for (int i = 0; i < runs; ++i) {
        fromFolder.push_back(timeMs([&] {
            admin::importClassifier(table, folder, folder + QStringLiteral("/folder.db"), key);
        }));
        fromTable.push_back(timeMs([&] {
            codes = admin::importClassifierTable(table, tableFile,
                                                 folder + QStringLiteral("/table.db"), key)
                        .codes;
        }));
    }
    // The table import's code count is compared with every row of the data, including the rows
    // left out of the table.
    check(codes == static_cast<qsizetype>(data.rows.size()), "the table gave other codes");
    report.ratioLine(
        QStringLiteral("import_okpd_publisher_csv"), median(fromTable), median(fromFolder), 1.5,
        QStringLiteral("%1 codes; floor: the same data from the project's CSV").arg(codes));
}

} // namespace ravk::bench
