#pragma once

#include "install/classifierdata.h"
#include "install/csvreader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ravk::admin
{

// Reads a classifier from CSV files in `encoding`: <fromDir>/<TABLE>.csv for the main table and,
// for each side table of the classifier, <fromDir>/<TABLE><SUFFIX>.csv. A side table without a
// file is there all the same, empty, with its usual columns (the program reads every side table
// of its classifier). Throws AdminError for an unknown table, an unreadable file or one that is
// not valid text in the encoding.
ClassifierData readClassifierCsv(const QString& table, const QString& fromDir,
                                 CsvEncoding encoding = CsvEncoding::Utf8);

struct ImportSummary {
    qsizetype codes = 0;
    QStringList sideTables;      // every side table written
    QStringList emptySideTables; // those of them created empty because there was no file
    int pageSize = 0;            // the page size the database was written with
};

// Reads, checks and writes one classifier database in the installer's layout. On any violation
// nothing is written and an AdminError carries every violation as "FILE:LINE: reason".
ImportSummary importClassifier(const QString& table, const QString& fromDir,
                               const QString& outputPath, const QByteArray& key,
                               CsvEncoding encoding = CsvEncoding::Utf8);

} // namespace ravk::admin
