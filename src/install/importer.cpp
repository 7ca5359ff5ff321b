/*
 * Reads a classifier's tables, either from a folder of CSV files or from one publisher's table,
 * checks them, writes them as one database file and returns a summary of what was written. Both
 * imports end in checkAndWrite. Reading fills the first 30 percent of the caller's progress,
 * validation is reported at 30, and writing fills 35 to 100. Any violation throws before
 * writeClassifierDatabase is called, so a failed check leaves no output. The folder helpers
 * resolve the same file names that readClassifierCsv reads, <TABLE>.csv and <TABLE><SUFFIX>.csv,
 * so the installer window can list the files and propose an encoding before importing.
 */
#include "importer.h"

#include "classifier/classifiers.h"
#include "install/adminerror.h"
#include "install/csvreader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ravk::admin
{

namespace
{

// Resolves a table name to its classifier or throws, so readClassifierCsv stops before touching
// any file for a name the program does not know.
Classifier checkTable(const QString& table)
{
    const std::optional<Classifier> classifier = findClassifier(table);
    if (!classifier)
        throw AdminError(QStringLiteral("неизвестная таблица классификатора «%1»").arg(table));
    return *classifier;
}

} // namespace

ClassifierData readClassifierCsv(const QString& table, const QString& fromDir, CsvEncoding encoding,
                                 const Progress& progress)
{
    const int index = checkTable(table).index();
    const QDir dir(fromDir);
    ClassifierData data;
    data.table = table;
    data.sourceFile = dir.filePath(table + QStringLiteral(".csv"));
    // Only the main table's file is required; a missing side-table file is tolerated below.
    if (!QFileInfo::exists(data.sourceFile))
        throw AdminError(QStringLiteral("%1: файл не найден").arg(data.sourceFile));

    // Progress follows the bytes read, the main table's file being the bulk of them.
    qint64 total = QFileInfo(data.sourceFile).size();
    // A side table without a file adds 0 to the total, since QFileInfo::size gives 0 for a path
    // that does not exist.
    for (const SideTable& side : sideTables(index))
        total += QFileInfo(dir.filePath(table + side.suffix + QStringLiteral(".csv"))).size();
    qint64 done = 0;
    // Reports before each read, so the percentage is the share of bytes already read. With a 900
    // KB main file and one 100 KB side file, the reports are 0 and then 90, and the 100 comes
    // after the loop. A total of 0 (all files empty) reports 0 instead of dividing by zero.
    const auto readOne = [&](const QString& path) {
        report(progress, total > 0 ? static_cast<int>(done * 100 / total) : 0,
               QStringLiteral("чтение %1").arg(QFileInfo(path).fileName()));
        CsvTable csv = readCsvFile(path, encoding);
        done += QFileInfo(path).size();
        return csv;
    };

    CsvTable main = readOne(data.sourceFile);
    data.columns = std::move(main.header);
    data.rows = std::move(main.records);
    data.lines = std::move(main.lines);

    for (const SideTable& side : sideTables(index)) {
        SideTableData sideData;
        sideData.name = table + side.suffix;
        sideData.sourceFile = dir.filePath(sideData.name + QStringLiteral(".csv"));
        // A missing side file still yields an entry with the table's usual columns and no rows,
        // marked sourceMissing so the summary can list it as created empty.
        if (!QFileInfo::exists(sideData.sourceFile)) {
            sideData.columns = sideTableColumns(side);
            sideData.sourceMissing = true;
            data.sideTables.push_back(std::move(sideData));
            continue;
        }
        CsvTable csv = readOne(sideData.sourceFile);
        sideData.columns = std::move(csv.header);
        sideData.rows = std::move(csv.records);
        sideData.lines = std::move(csv.lines);
        data.sideTables.push_back(std::move(sideData));
    }
    report(progress, 100, QStringLiteral("файлы прочитаны"));
    return data;
}

QStringList classifierCsvFiles(const QString& table, const QString& fromDir)
{
    const std::optional<Classifier> classifier = findClassifier(table);
    const QDir dir(fromDir);
    // Unlike checkTable, this does not throw: an empty folder path, an unknown table or a main
    // file that is not a regular file all give an empty list.
    if (fromDir.isEmpty() || !classifier ||
        !QFileInfo(dir.filePath(table + QStringLiteral(".csv"))).isFile())
        return {};
    QStringList files{table + QStringLiteral(".csv")};
    for (const SideTable& side : sideTables(classifier->index())) {
        const QString name = table + side.suffix + QStringLiteral(".csv");
        // Side files follow the order of sideTables(), and only those that are regular files are
        // listed.
        if (QFileInfo(dir.filePath(name)).isFile())
            files << name;
    }
    return files;
}

CsvEncoding guessFolderEncoding(const QString& table, const QString& fromDir)
{
    const QDir dir(fromDir);
    // Returns at the first file not judged UTF-8. A file that cannot be opened is skipped, and a
    // folder with no listed files yields UTF-8.
    for (const QString& name : classifierCsvFiles(table, fromDir)) {
        QFile file(dir.filePath(name));
        // The installer window offers UTF-8 and Windows-1251: text in another single-byte code
        // page is proposed as Windows-1251, as before CP866 could be read.
        if (file.open(QIODevice::ReadOnly) && guessCsvEncoding(file.readAll()) != CsvEncoding::Utf8)
            return CsvEncoding::Windows1251;
    }
    return CsvEncoding::Utf8;
}

QString defaultEdition(const QString& fromDir)
{
    // cleanPath drops a trailing separator and "." parts, so "imports/second/" gives "second" and
    // "." gives the name of the current directory.
    return QDir(QDir::cleanPath(QFileInfo(fromDir).absoluteFilePath())).dirName();
}

namespace
{

// Checks the data read, records where it came from and writes the database.
ImportSummary checkAndWrite(ClassifierData& data, const QString& source,
                            const QString& defaultLabel, const QString& outputPath,
                            const QByteArray& key, const QString& edition, const Progress& progress)
{
    // Progress here is the caller's whole range: 30 marks validation after reading has filled 0 to
    // 30, and writing is mapped onto 35 to 100.
    report(progress, 30, QStringLiteral("проверка кодов"));
    std::vector<Violation> violations = validateClassifierData(data);
    // Every violation travels in one AdminError, thrown before the origin is set or anything is
    // written.
    if (!violations.empty())
        throw AdminError(std::move(violations));
    const QString label = edition.trimmed();
    // The record keeps the source as an absolute path and the day as YYYY-MM-DD. An edition that
    // is blank after trimming falls back to defaultLabel.
    data.origin = ImportRecord{QFileInfo(source).absoluteFilePath(),
                               QDate::currentDate().toString(Qt::ISODate),
                               label.isEmpty() ? defaultLabel : label};
    const FileLayout layout = FileLayout::standard();
    writeClassifierDatabase(data, outputPath, key, layout, progressPart(progress, 35, 100));

    ImportSummary summary;
    // Counts the main table's rows only; side-table rows are not included.
    summary.codes = static_cast<qsizetype>(data.rows.size());
    summary.pageSize = layout.pageSize;
    summary.record = *data.origin;
    for (const SideTableData& side : data.sideTables) {
        summary.sideTables << side.name;
        // Every side table goes into sideTables, but only those marked sourceMissing also go into
        // emptySideTables.
        if (side.sourceMissing)
            summary.emptySideTables << side.name;
    }
    return summary;
}

} // namespace

ImportSummary importClassifier(const QString& table, const QString& fromDir,
                               const QString& outputPath, const QByteArray& key,
                               CsvEncoding encoding, const QString& edition,
                               const Progress& progress)
{
    // Reading takes the first 30 percent. checkAndWrite receives the undivided progress because it
    // reports in absolute percentages.
    ClassifierData data =
        readClassifierCsv(table, fromDir, encoding, progressPart(progress, 0, 30));
    return checkAndWrite(data, fromDir, defaultEdition(fromDir), outputPath, key, edition,
                         progress);
}

ImportSummary importClassifierTable(const QString& table, const QString& fromFile,
                                    const QString& outputPath, const QByteArray& key,
                                    const PublisherTableOptions& options, const QString& edition,
                                    const Progress& progress)
{
    QString readAs;
    ClassifierData data =
        readPublisherTable(table, fromFile, options, progressPart(progress, 0, 30), &readAs);
    // completeBaseName drops only the last suffix, so "okved.v2.csv" gives the default edition
    // "okved.v2".
    ImportSummary summary = checkAndWrite(data, fromFile, QFileInfo(fromFile).completeBaseName(),
                                          outputPath, key, edition, progress);
    // readAs is filled by readPublisherTable through the pointer, and it reaches the summary only
    // if checking and writing succeeded.
    summary.readAs = readAs;
    return summary;
}

} // namespace ravk::admin
