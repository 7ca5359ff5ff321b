#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace ravk::admin
{

// A side table of a classifier: its key column first, then its text columns.
struct SideTableData {
    QString name;
    QStringList columns;
    std::vector<QStringList> rows;
    QString sourceFile;     // where the rows came from, for messages; empty: "<name>.csv"
    std::vector<int> lines; // line of each row in that file; empty: row i is on line i + 2
};

// The contents of one classifier database. The main table's columns are K_O_D, NUM_UR, REL_KOD,
// INTERPRET, then the classifier's text columns; every value is held as text, as read from CSV.
struct ClassifierData {
    QString table;
    QStringList columns;
    std::vector<QStringList> rows;
    std::vector<SideTableData> sideTables;
    QString sourceFile;
    std::vector<int> lines;
};

// One broken rule, located where the user can find it.
struct Violation {
    QString file;
    int line = 0;
    QString reason;

    QString toString() const { return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason); }
};

// Checks the rules the program relies on: the code is the first column, one row per code,
// levels are integers from 1 to 9, every parent named exists and stands above its child,
// level-1 codes have no parent, no code holds a single quote, every row has as many fields as its
// header. Every violation is reported, in file order.
std::vector<Violation> validateClassifierData(const ClassifierData& data);

// Writes the classifier database to `outputPath`: built in a temporary file beside it and moved
// into place only when complete, so a failure never leaves a half-written database behind.
// A non-empty key encrypts the file. Throws AdminError or DatabaseError.
void writeClassifierDatabase(const ClassifierData& data, const QString& outputPath,
                             const QByteArray& key);

} // namespace ravk::admin
