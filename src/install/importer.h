#pragma once

#include "install/classifierdata.h"
#include "install/csvreader.h"
#include "install/progress.h"
#include "install/publishertable.h"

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
                                 CsvEncoding encoding = CsvEncoding::Utf8,
                                 const Progress& progress = {});

// The CSV files of the classifier `table` that `fromDir` holds (file names, the main table's
// first); empty when the main table's file is not there.
QStringList classifierCsvFiles(const QString& table, const QString& fromDir);

// The encoding those files are most likely in: Windows-1251 when any of them is not valid UTF-8
// (the installer window offers these two).
CsvEncoding guessFolderEncoding(const QString& table, const QString& fromDir);

// The edition label an import gets when none is given: the name of the folder it reads.
QString defaultEdition(const QString& fromDir);

struct ImportSummary {
    qsizetype codes = 0;
    QString readAs;              // a publisher's table: how it was read and laid out
    QStringList sideTables;      // every side table written
    QStringList emptySideTables; // those of them created empty because there was no file
    int pageSize = 0;            // the page size the database was written with
    ImportRecord record;         // what the database records about its data
};

// Reads, checks and writes one classifier database in the installer's layout, recording in it
// the source folder, the day and `edition` (empty: the folder's name). On any violation nothing
// is written and an AdminError carries every violation with its file and line.
ImportSummary importClassifier(const QString& table, const QString& fromDir,
                               const QString& outputPath, const QByteArray& key,
                               CsvEncoding encoding = CsvEncoding::Utf8,
                               const QString& edition = QString(), const Progress& progress = {});

// The same from the table the classifier's publisher gives out (see readPublisherTable): one
// file, its side tables written empty. The record names the file as the source, and by default
// its name without the extension as the edition.
ImportSummary importClassifierTable(const QString& table, const QString& fromFile,
                                    const QString& outputPath, const QByteArray& key,
                                    const PublisherTableOptions& options = {},
                                    const QString& edition = QString(),
                                    const Progress& progress = {});

} // namespace ravk::admin
