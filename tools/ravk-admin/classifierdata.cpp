/*
 * Checks a classifier read from CSV against the rules the program relies on, and writes it into
 * one database file. validateClassifierData checks the main header first, then only when it is
 * right walks the rows twice: once to collect every code with its line and level, once to check
 * each parent against that collection; side tables are checked on their own, and row findings are
 * sorted by line. writeClassifierDatabase builds every table and index inside one transaction in a
 * temporary file beside the target and renames it into place at the end. writeTable picks column
 * types and NULL handling by column position, the same positions the validation checks.
 */
#include "classifierdata.h"

#include "adminerror.h"
#include "platform/database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <cstdio>

namespace ravk::admin
{

namespace
{

const QString kCode = QStringLiteral("K_O_D");
const QString kLevel = QStringLiteral("NUM_UR");
const QString kParent = QStringLiteral("REL_KOD");
const QString kName = QStringLiteral("INTERPRET");

int lineOf(const std::vector<int>& lines, size_t row)
{
    return row < lines.size() ? lines[row] : static_cast<int>(row) + 2;
}

QString fileOf(const QString& sourceFile, const QString& table)
{
    // An empty source name becomes the table name plus ".csv"; for table OKVED that is
    // "OKVED.csv".
    return sourceFile.isEmpty() ? table + QStringLiteral(".csv") : sourceFile;
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // Embedded double quotes are doubled and the whole name wrapped, so a"b becomes "a""b" and is
    // read as one identifier.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Levels are read as plain decimal integers: "01" or " 1" would sort and compare differently
// from what the program expects, so only the canonical form is accepted.
int parseLevel(const QString& text)
{
    bool ok = false;
    const int level = text.toInt(&ok);
    // 0 stands for a rejected level and fails the caller's 1-to-9 check: "3" gives 3, while "03",
    // " 3" and "3.0" all give 0.
    if (!ok || QString::number(level) != text)
        return 0;
    return level;
}

// Reports each row whose field count differs from the header; the side tables use it, while the
// main table makes the same check inside its first pass.
void checkFieldCounts(const QStringList& columns, const std::vector<QStringList>& rows,
                      const QString& file, const std::vector<int>& lines,
                      std::vector<Violation>& out)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() != columns.size()) {
            out.push_back({file, lineOf(lines, i),
                           QStringLiteral("expected %1 fields, found %2")
                               .arg(columns.size())
                               .arg(rows[i].size())});
        }
    }
}

} // namespace

std::vector<Violation> validateClassifierData(const ClassifierData& data)
{
    std::vector<Violation> out;
    const QString file = fileOf(data.sourceFile, data.table);
    const QStringList expected{kCode, kLevel, kParent, kName};
    // value(0) gives an empty string when there is no header, so an empty file is reported as
    // found "". All header names are compared case-insensitively.
    if (data.columns.value(0).compare(kCode, Qt::CaseInsensitive) != 0) {
        // Nothing else can be read by position when the code is not where the program takes it
        // from.
        out.push_back(
            {file, 1,
             QStringLiteral("the code column K_O_D must be the first column, found \"%1\"")
                 .arg(data.columns.value(0))});
    } else {
        // Columns 2 to 4 are checked only when the code column is right; the message numbers
        // columns from 1.
        for (int i = 1; i < expected.size(); ++i) {
            if (data.columns.value(i).compare(expected[i], Qt::CaseInsensitive) != 0) {
                out.push_back({file, 1,
                               QStringLiteral("column %1 must be %2, found \"%3\"")
                                   .arg(i + 1)
                                   .arg(expected[i], data.columns.value(i))});
            }
        }
    }
    // Rows are read by position, so they are only checked when the header is right.
    const bool headerOk = out.empty();

    // The first line of each code, for duplicate messages, and its parsed level (0 when invalid),
    // for the parent check.
    struct Seen {
        int line;
        int level;
    };
    QHash<QString, Seen> codes;
    codes.reserve(static_cast<qsizetype>(data.rows.size()));
    std::vector<Violation> rowViolations;
    if (headerOk) {
        // First pass: the codes themselves, so that a parent listed after its child is found.
        for (size_t i = 0; i < data.rows.size(); ++i) {
            const QStringList& row = data.rows[i];
            const int line = lineOf(data.lines, i);
            if (row.size() != data.columns.size()) {
                rowViolations.push_back({file, line,
                                         QStringLiteral("expected %1 fields, found %2")
                                             .arg(data.columns.size())
                                             .arg(row.size())});
                // A row with a wrong field count is still checked when it has the four leading
                // fields; with fewer it is skipped in both passes, since row[1] to row[3] cannot
                // be read.
                if (row.size() < 4)
                    continue;
            }
            const QString& code = row[0];
            const int level = parseLevel(row[1]);
            if (code.isEmpty())
                rowViolations.push_back({file, line, QStringLiteral("empty code")});
            if (code.contains(QLatin1Char('\'')))
                rowViolations.push_back(
                    {file, line, QStringLiteral("code \"%1\" contains a single quote").arg(code)});
            if (level < 1 || level > 9) {
                rowViolations.push_back(
                    {file, line,
                     QStringLiteral("level \"%1\" of code \"%2\" is not an integer from 1 to 9")
                         .arg(row[1], code)});
            }
            // The first occurrence of a code is kept; each later one is reported with that first
            // line.
            const auto it = codes.constFind(code);
            if (it != codes.constEnd()) {
                rowViolations.push_back({file, line,
                                         QStringLiteral("duplicate code \"%1\" (first on line %2)")
                                             .arg(code)
                                             .arg(it->line)});
            } else {
                // Empty codes and codes with quotes are recorded too, so a second copy of them is
                // still reported as a duplicate.
                codes.insert(code, Seen{line, level});
            }
        }
        // Second pass: the parents.
        for (size_t i = 0; i < data.rows.size(); ++i) {
            const QStringList& row = data.rows[i];
            if (row.size() < 4)
                continue;
            const int line = lineOf(data.lines, i);
            const QString& code = row[0];
            const QString& parent = row[2];
            // Parsed again here; 0 marks a level the first pass already reported.
            const int level = parseLevel(row[1]);
            if (level == 1) {
                if (!parent.isEmpty())
                    rowViolations.push_back(
                        {file, line,
                         QStringLiteral("code \"%1\" of level 1 has a parent \"%2\"")
                             .arg(code, parent)});
                continue;
            }
            // A deeper code without a parent is tolerated: the official data has such strays, and
            // the program only reaches them through the working list, never by walking up.
            if (parent.isEmpty())
                continue;
            const auto it = codes.constFind(parent);
            if (it == codes.constEnd()) {
                rowViolations.push_back(
                    {file, line,
                     QStringLiteral("parent \"%1\" of code \"%2\" does not exist")
                         .arg(parent, code)});
            } else if (level > 0 && it->level >= level) {
                rowViolations.push_back(
                    {file, line,
                     QStringLiteral("parent \"%1\" (level %2) is not above code \"%3\" (level %4)")
                         .arg(parent)
                         .arg(it->level)
                         .arg(code)
                         .arg(level)});
            }
        }
        // A stable sort keeps, within one line, the order the passes found things: field count,
        // code, level, duplicate, then parent.
        std::stable_sort(rowViolations.begin(), rowViolations.end(),
                         [](const Violation& a, const Violation& b) { return a.line < b.line; });
        out.insert(out.end(), rowViolations.begin(), rowViolations.end());
    }

    // Side tables are checked even when the main header is wrong.
    for (const SideTableData& side : data.sideTables) {
        const QString sideFile = fileOf(side.sourceFile, side.name);
        // A side table with too few columns is reported once, and its rows' field counts are still
        // checked.
        if (side.columns.size() < 2)
            out.push_back(
                {sideFile, 1,
                 QStringLiteral("a side table needs a key column and at least one text column")});
        checkFieldCounts(side.columns, side.rows, sideFile, side.lines, out);
    }
    return out;
}

namespace
{

// Creates one table and fills it through a single prepared INSERT, bound, stepped and reset for
// each row. Every column is TEXT except the second column of the main table (NUM_UR), which is
// INTEGER.
void writeTable(Database& db, const QString& name, const QStringList& columns,
                const std::vector<QStringList>& rows, bool mainTable)
{
    QStringList definitions;
    QStringList placeholders;
    for (int i = 0; i < columns.size(); ++i) {
        const QString type =
            (mainTable && i == 1) ? QStringLiteral("INTEGER") : QStringLiteral("TEXT");
        definitions << quoteIdentifier(columns[i]) + QLatin1Char(' ') + type;
        placeholders << QStringLiteral("?");
    }
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(quoteIdentifier(name), definitions.join(QStringLiteral(", "))));
    Statement insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                             .arg(quoteIdentifier(name), placeholders.join(QStringLiteral(","))));
    for (const QStringList& row : rows) {
        for (int i = 0; i < columns.size(); ++i) {
            // value(i) gives an empty string for a missing field, so a short row is stored with
            // empty or NULL values in its missing columns.
            const QString value = row.value(i);
            if (mainTable && i == 1)
                insert.bind(i + 1, value.toInt());
            else if (mainTable && i == 2 && value.isEmpty())
                // A code without a parent keeps an empty REL_KOD, not NULL: going up from level 2
                // lists the codes whose REL_KOD equals the parent's own, empty for the top level.
                insert.bind(i + 1, QStringLiteral(""));
            else if (value.isEmpty() && i > 0 && !(mainTable && i == 3))
                insert.bind(i + 1,
                            QVariant()); // an absent text is NULL, as in the source databases
            else
                insert.bind(i + 1, value);
        }
        // reset makes the statement ready for the next row; every column is bound again for each
        // row, so no value carries over.
        insert.step();
        insert.reset();
    }
}

} // namespace

void writeClassifierDatabase(const ClassifierData& data, const QString& outputPath,
                             const QByteArray& key)
{
    const QFileInfo target(outputPath);
    // The target folder is created if needed; failure throws before any file is made.
    if (!QDir().mkpath(target.absolutePath()))
        throw AdminError(QStringLiteral("%1: cannot create the folder").arg(target.absolutePath()));

    // The temporary name is the target's name with a leading dot and a random suffix, in the same
    // folder, so the final rename stays within one file system.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        throw AdminError(QStringLiteral("%1: cannot create a temporary file: %2")
                             .arg(outputPath, temporary.errorString()));
    const QString temporaryPath = temporary.fileName();
    // The handle is closed so Database can open the path itself; the QTemporaryFile object lives
    // to the end of the function and removes the file at temporaryPath if the function leaves
    // early.
    temporary.close();

    {
        Database db;
        db.open(temporaryPath, Database::Mode::ReadWrite, key);
        // The file only becomes the database once it is complete, so durability on the way
        // there buys nothing.
        db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // Enough page cache that building the indexes of a large table stays in memory.
        db.exec(QStringLiteral("PRAGMA cache_size = -131072"));
        // One transaction covers every table and index, so a failure commits nothing.
        db.exec(QStringLiteral("BEGIN"));
        writeTable(db, data.table, data.columns, data.rows, true);
        for (const SideTableData& side : data.sideTables)
            writeTable(db, side.name, side.columns, side.rows, false);
        const QString table = quoteIdentifier(data.table);
        // Indexes the main table on code, parent and level, named <table>_<column>; the column
        // names come from the constants, not from the file's header.
        for (const QString& column : {kCode, kParent, kLevel}) {
            db.exec(
                QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                    .arg(quoteIdentifier(data.table + QLatin1Char('_') + column), table, column));
        }
        // Each side table is indexed on its first, key, column, named <name>_KEY.
        for (const SideTableData& side : data.sideTables) {
            db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                        .arg(quoteIdentifier(side.name + QStringLiteral("_KEY")),
                             quoteIdentifier(side.name), quoteIdentifier(side.columns.value(0))));
        }
        db.exec(QStringLiteral("COMMIT"));
        db.close();
    }

    // rename(2) replaces an existing database in one step.
    const QByteArray from = QFile::encodeName(temporaryPath);
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // On failure the finished database is left at the temporary path and removed when the function
    // throws.
    if (std::rename(from.constData(), to.constData()) != 0)
        throw AdminError(
            QStringLiteral("%1: cannot move the finished database into place").arg(outputPath));
}

} // namespace ravk::admin
