/*
 * Builds a classifier database from CSV files. readClassifierCsv resolves the table name, then
 * loads the main CSV and whichever side-table CSVs exist into one ClassifierData. importClassifier
 * validates that data, writes the database only when no violation is found, and reports how many
 * codes and which side tables were written.
 */
#include "importer.h"

#include "adminerror.h"
#include "classifier/classifiers.h"
#include "csvreader.h"

#include <QDir>
#include <QFileInfo>

namespace ravk::admin
{

ClassifierData readClassifierCsv(const QString& table, const QString& fromDir)
{
    // The lookup result is accepted only when the name at that index equals the argument exactly;
    // any other result is reported as an unknown table.
    const int index = FindClassifierIndex(table);
    if (tableNameAt(index) != table)
        throw AdminError(QStringLiteral("unknown classifier table \"%1\"").arg(table));

    const QDir dir(fromDir);
    ClassifierData data;
    data.table = table;
    data.sourceFile = dir.filePath(table + QStringLiteral(".csv"));
    if (!QFileInfo::exists(data.sourceFile))
        throw AdminError(QStringLiteral("%1: file not found").arg(data.sourceFile));
    CsvTable main = readCsvFile(data.sourceFile);
    data.columns = std::move(main.header);
    data.rows = std::move(main.records);
    data.lines = std::move(main.lines);

    // A side table whose file is absent is skipped rather than treated as an error, so
    // data.sideTables holds only the side tables actually read, in the order sideTables gives
    // them.
    for (const SideTable& side : sideTables(index)) {
        SideTableData sideData;
        sideData.name = table + side.suffix;
        sideData.sourceFile = dir.filePath(sideData.name + QStringLiteral(".csv"));
        if (!QFileInfo::exists(sideData.sourceFile))
            continue;
        CsvTable csv = readCsvFile(sideData.sourceFile);
        sideData.columns = std::move(csv.header);
        sideData.rows = std::move(csv.records);
        sideData.lines = std::move(csv.lines);
        data.sideTables.push_back(std::move(sideData));
    }
    return data;
}

ImportSummary importClassifier(const QString& table, const QString& fromDir,
                               const QString& outputPath, const QByteArray& key)
{
    const ClassifierData data = readClassifierCsv(table, fromDir);
    const std::vector<Violation> violations = validateClassifierData(data);
    // All violations are gathered into one AdminError, so nothing reaches writeClassifierDatabase
    // unless the whole data set passes.
    if (!violations.empty()) {
        QStringList messages;
        for (const Violation& v : violations)
            messages << v.toString();
        throw AdminError(messages);
    }
    writeClassifierDatabase(data, outputPath, key);

    ImportSummary summary;
    // codes counts the data rows of the main table only; rows of the side tables are not included.
    summary.codes = static_cast<qsizetype>(data.rows.size());
    for (const SideTableData& side : data.sideTables)
        summary.sideTables << side.name;
    return summary;
}

} // namespace ravk::admin
