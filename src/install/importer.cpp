#include "importer.h"

#include "classifier/classifiers.h"
#include "install/adminerror.h"
#include "install/csvreader.h"

#include <QDir>
#include <QFileInfo>

namespace ravk::admin
{

ClassifierData readClassifierCsv(const QString& table, const QString& fromDir, CsvEncoding encoding)
{
    const int index = FindClassifierIndex(table);
    if (tableNameAt(index) != table)
        throw AdminError(QStringLiteral("unknown classifier table \"%1\"").arg(table));

    const QDir dir(fromDir);
    ClassifierData data;
    data.table = table;
    data.sourceFile = dir.filePath(table + QStringLiteral(".csv"));
    if (!QFileInfo::exists(data.sourceFile))
        throw AdminError(QStringLiteral("%1: file not found").arg(data.sourceFile));
    CsvTable main = readCsvFile(data.sourceFile, encoding);
    data.columns = std::move(main.header);
    data.rows = std::move(main.records);
    data.lines = std::move(main.lines);

    for (const SideTable& side : sideTables(index)) {
        SideTableData sideData;
        sideData.name = table + side.suffix;
        sideData.sourceFile = dir.filePath(sideData.name + QStringLiteral(".csv"));
        if (!QFileInfo::exists(sideData.sourceFile)) {
            sideData.columns = sideTableColumns(side);
            sideData.sourceMissing = true;
            data.sideTables.push_back(std::move(sideData));
            continue;
        }
        CsvTable csv = readCsvFile(sideData.sourceFile, encoding);
        sideData.columns = std::move(csv.header);
        sideData.rows = std::move(csv.records);
        sideData.lines = std::move(csv.lines);
        data.sideTables.push_back(std::move(sideData));
    }
    return data;
}

ImportSummary importClassifier(const QString& table, const QString& fromDir,
                               const QString& outputPath, const QByteArray& key,
                               CsvEncoding encoding)
{
    const ClassifierData data = readClassifierCsv(table, fromDir, encoding);
    const std::vector<Violation> violations = validateClassifierData(data);
    if (!violations.empty()) {
        QStringList messages;
        for (const Violation& v : violations)
            messages << v.toString();
        throw AdminError(messages);
    }
    const FileLayout layout = FileLayout::standard();
    writeClassifierDatabase(data, outputPath, key, layout);

    ImportSummary summary;
    summary.codes = static_cast<qsizetype>(data.rows.size());
    summary.pageSize = layout.pageSize;
    for (const SideTableData& side : data.sideTables) {
        summary.sideTables << side.name;
        if (side.sourceMissing)
            summary.emptySideTables << side.name;
    }
    return summary;
}

} // namespace ravk::admin
