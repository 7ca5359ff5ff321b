#pragma once

#include "classifierdata.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ravk::admin
{

// Reads a classifier from CSV files: <fromDir>/<TABLE>.csv for the main table and, for each side
// table of the classifier, <fromDir>/<TABLE><SUFFIX>.csv when that file exists. Throws AdminError
// for an unknown table or an unreadable file.
ClassifierData readClassifierCsv(const QString& table, const QString& fromDir);

struct ImportSummary {
    qsizetype codes = 0;
    QStringList sideTables;
};

// Reads, checks and writes one classifier database. On any violation nothing is written and an
// AdminError carries every violation as "FILE:LINE: reason".
ImportSummary importClassifier(const QString& table, const QString& fromDir,
                               const QString& outputPath, const QByteArray& key);

} // namespace ravk::admin
