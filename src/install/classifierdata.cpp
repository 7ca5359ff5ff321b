/*
 * Checks classifier data held as text against the rules the program relies on, and writes it into
 * a new database file. validateClassifierData collects every violation rather than stopping at the
 * first. It checks the column names, then the main header, then makes two passes over the rows,
 * then checks the side tables. writeClassifierDatabase builds the file as a temporary beside the
 * target, in one transaction, writing each table through writeTable and adding indexes after the
 * rows. It can then reorder the file, and only at the end renames it into place. The import record
 * is a small name–value table that readImportRecord reads back.
 */
#include "classifierdata.h"

#include "install/adminerror.h"
#include "install/csvsniffer.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <numeric>

namespace ravk::admin
{

namespace
{

// The main table's column names, in the order the program reads them by position: code, level,
// parent, name.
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
    return sourceFile.isEmpty() ? table + QStringLiteral(".csv") : sourceFile;
}

// Quotes a name as an SQL identifier by doubling each embedded double quote and wrapping the whole
// in double quotes, so any name taken from a file can appear in a statement: a"b becomes "a""b".
QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A value as messages show it: control characters spelled out, and cut short, so that a broken
// file cannot flood the report with one huge line.
QString shown(const QString& value)
{
    // The cut is made before escaping, so the result can still exceed 60 characters, since each
    // other control character becomes four, for example \x01.
    constexpr qsizetype kMax = 60;
    QString out;
    for (const QChar c : value.left(kMax)) {
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (value.size() > kMax)
        out += QStringLiteral("...");
    return out;
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Control here means C0 characters, DEL, the C1 range 0x80–0x9F and the Unicode line and
        // paragraph separators, which can also end a line.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

// Column names become the table's columns: each must be there, printable and unlike the others
// (the engine compares column names without regard to case).
void checkColumnNames(const QStringList& columns, const QString& file, std::vector<Violation>& out)
{
    // Keys are case-folded names mapped to the first column that used them: for columns K_O_D, x,
    // k_o_d the third is reported as repeating column 1.
    QHash<QString, int> seen;
    for (int i = 0; i < columns.size(); ++i) {
        const QString& name = columns[i];
        // A blank name or a name with a control character is reported and kept out of the
        // duplicate check, so each column yields at most one violation.
        if (name.trimmed().isEmpty()) {
            out.push_back({file, 1, QStringLiteral("у столбца %1 нет имени").arg(i + 1)});
            continue;
        }
        if (hasControlCharacter(name)) {
            out.push_back({file, 1,
                           QStringLiteral("имя столбца %1 («%2») содержит управляющий символ")
                               .arg(i + 1)
                               .arg(shown(name))});
            continue;
        }
        const QString key = name.toCaseFolded();
        const auto it = seen.constFind(key);
        if (it != seen.constEnd()) {
            out.push_back({file, 1,
                           QStringLiteral("столбец %1 повторяет имя «%2» столбца %3")
                               .arg(i + 1)
                               .arg(shown(name))
                               .arg(*it + 1)});
            continue;
        }
        seen.insert(key, i);
    }
}

// Levels are read as plain decimal integers: "01" or " 1" would sort and compare differently
// from what the program expects, so only the canonical form is accepted.
int parseLevel(const QString& text)
{
    // The round trip rejects any text whose decimal rendering differs, such as "01", which parses
    // to 1 but prints as "1". Failure returns 0, which the caller's 1–9 range check reports, so
    // "0" itself is reported the same way.
    bool ok = false;
    const int level = text.toInt(&ok);
    if (!ok || QString::number(level) != text)
        return 0;
    return level;
}

// In this file it is called only for side tables; the main table counts its fields during its
// first row pass.
void checkFieldCounts(const QStringList& columns, const std::vector<QStringList>& rows,
                      const QString& file, const std::vector<int>& lines,
                      std::vector<Violation>& out)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() != columns.size()) {
            out.push_back({file, lineOf(lines, i),
                           QStringLiteral("ожидалось полей: %1, найдено: %2")
                               .arg(columns.size())
                               .arg(rows[i].size())});
        }
    }
}

} // namespace

// The suffix selects the text column; any suffix other than the three listed gets three columns
// (key, OKZ, NAME) instead of two.
QStringList sideTableColumns(const SideTable& side)
{
    if (side.suffix == QLatin1String("_UNIT"))
        return {side.keyColumn, QStringLiteral("UNIT")};
    if (side.suffix == QLatin1String("_ETKC"))
        return {side.keyColumn, QStringLiteral("ETKC")};
    if (side.suffix == QLatin1String("_KT"))
        return {side.keyColumn, QStringLiteral("KT")};
    return {side.keyColumn, QStringLiteral("OKZ"), QStringLiteral("NAME")};
}

std::vector<Violation> validateClassifierData(const ClassifierData& data)
{
    std::vector<Violation> out;
    const QString file = fileOf(data.sourceFile, data.table);
    const QStringList expected{kCode, kLevel, kParent, kName};
    // Which column is which can only be told once every column has a readable name of its own.
    checkColumnNames(data.columns, file, out);
    const bool namesOk = out.empty();
    if (namesOk && data.columns.value(0).compare(kCode, Qt::CaseInsensitive) != 0) {
        // Nothing else can be read by position when the code is not where the program takes it
        // from.
        // A whole header in one name is a file separated by something else than commas.
        QString hint;
        const QString first = data.columns.value(0);
        // One of these separators inside the first name means the whole header line landed in a
        // single column; the message names the first separator found.
        for (const char separator : {';', '\t', '|'}) {
            if (first.contains(QLatin1Char(separator))) {
                hint =
                    QStringLiteral("; похоже, поля разделены знаком «%1» (%2), а в файлах CSV "
                                   "программы их разделяет запятая; таблицу издателя "
                                   "импортируйте как файл, а не как папку")
                        .arg(shown(QString(QLatin1Char(separator))), csvSeparatorName(separator));
                break;
            }
        }
        out.push_back({file, 1,
                       QStringLiteral("первым должен быть столбец кода K_O_D, а не «%1»%2")
                           .arg(shown(first), hint)});
    } else if (namesOk) {
        // Columns 2 to 4 must be NUM_UR, REL_KOD, INTERPRET in any letter case; further columns
        // are not checked here. value() gives an empty name when the header is shorter, so a
        // missing column is reported as «».
        for (int i = 1; i < expected.size(); ++i) {
            if (data.columns.value(i).compare(expected[i], Qt::CaseInsensitive) != 0) {
                out.push_back({file, 1,
                               QStringLiteral("столбец %1 должен называться %2, а не «%3»")
                                   .arg(i + 1)
                                   .arg(expected[i], shown(data.columns.value(i)))});
            }
        }
    }
    const bool headerOk = out.empty();

    // What the first pass keeps of each code's first row: its line for duplicate messages, and its
    // parsed level (0 when invalid) for the parent check.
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
            // A row with the wrong field count is reported once and still checked when it has the
            // four fields read below; it is skipped only when it has fewer.
            if (row.size() != data.columns.size()) {
                rowViolations.push_back({file, line,
                                         QStringLiteral("ожидалось полей: %1, найдено: %2")
                                             .arg(data.columns.size())
                                             .arg(row.size())});
                if (row.size() < 4)
                    continue;
            }
            // The checks are independent, so one row can collect several violations. An invalid
            // code is still recorded below, so later duplicates and children of it are judged
            // against it.
            const QString& code = row[0];
            const int level = parseLevel(row[1]);
            if (code.isEmpty())
                rowViolations.push_back({file, line, QStringLiteral("пустой код")});
            // Codes are written into code sets as quoted items separated by commas.
            if (code.contains(QLatin1Char('\'')))
                rowViolations.push_back(
                    {file, line, QStringLiteral("код «%1» содержит апостроф").arg(shown(code))});
            if (code.contains(QLatin1Char(',')))
                rowViolations.push_back(
                    {file, line, QStringLiteral("код «%1» содержит запятую").arg(shown(code))});
            if (hasControlCharacter(code))
                rowViolations.push_back(
                    {file, line,
                     QStringLiteral("код «%1» содержит управляющий символ (перевод строки, "
                                    "табуляцию или NUL)")
                         .arg(shown(code))});
            if (level < 1 || level > 9) {
                rowViolations.push_back(
                    {file, line,
                     QStringLiteral("уровень «%1» кода «%2» — не целое число от 1 до 9")
                         .arg(shown(row[1]), shown(code))});
            }
            // The first row of a code wins: later rows with the same code are reported and not
            // stored, so the parent check uses the first row's level.
            const auto it = codes.constFind(code);
            if (it != codes.constEnd()) {
                rowViolations.push_back(
                    {file, line,
                     QStringLiteral("код «%1» повторяется (впервые в строке %2)")
                         .arg(shown(code))
                         .arg(it->line)});
            } else {
                codes.insert(code, Seen{line, level});
            }
        }
        // Second pass: the parents.
        for (size_t i = 0; i < data.rows.size(); ++i) {
            const QStringList& row = data.rows[i];
            // Rows too short to hold a parent were already reported by the first pass.
            if (row.size() < 4)
                continue;
            const int line = lineOf(data.lines, i);
            const QString& code = row[0];
            const QString& parent = row[2];
            // An invalid level parses to 0: such a row is not treated as level 1, its parent is
            // still looked up, and the ordering check below is skipped for it.
            const int level = parseLevel(row[1]);
            if (level == 1) {
                if (!parent.isEmpty())
                    rowViolations.push_back(
                        {file, line,
                         QStringLiteral("у кода «%1» уровня 1 указан родитель «%2»")
                             .arg(shown(code), shown(parent))});
                continue;
            }
            // A deeper code without a parent is tolerated: the official data has such strays, and
            // the program only reaches them through the working list, never by walking up.
            if (parent.isEmpty())
                continue;
            // A parent must have a strictly smaller level. A parent at level 2 with a child at
            // level 2 is reported, as is a code naming itself; a parent whose own level was
            // invalid is stored as 0 and never fails this test.
            const auto it = codes.constFind(parent);
            if (it == codes.constEnd()) {
                rowViolations.push_back({file, line,
                                         QStringLiteral("родителя «%1» кода «%2» нет среди кодов")
                                             .arg(shown(parent), shown(code))});
            } else if (level > 0 && it->level >= level) {
                rowViolations.push_back(
                    {file, line,
                     QStringLiteral("родитель «%1» (уровень %2) не выше кода «%3» (уровень %4)")
                         .arg(shown(parent))
                         .arg(it->level)
                         .arg(shown(code))
                         .arg(level)});
            }
        }
        // A stable sort by line interleaves the two passes into file order, while within one row
        // the first pass's messages stay before its parent message.
        std::stable_sort(rowViolations.begin(), rowViolations.end(),
                         [](const Violation& a, const Violation& b) { return a.line < b.line; });
        out.insert(out.end(), rowViolations.begin(), rowViolations.end());
    }

    for (const SideTableData& side : data.sideTables) {
        const QString sideFile = fileOf(side.sourceFile, side.name);
        checkColumnNames(side.columns, sideFile, out);
        // A side table with fewer than two columns is reported, and its rows are still counted
        // against its header.
        if (side.columns.size() < 2)
            out.push_back(
                {sideFile, 1,
                 QStringLiteral("во вспомогательной таблице нужны столбец ключа и хотя бы один "
                                "текстовый столбец")});
        checkFieldCounts(side.columns, side.rows, sideFile, side.lines, out);
    }
    return out;
}

namespace
{

// The engine orders text by its UTF-8 bytes; rows are written in that order so that the pages
// of the table and of its indexes follow the code order in which the program reads them.
std::vector<size_t> codeOrder(const std::vector<QStringList>& rows)
{
    // A stable sort on the code's UTF-8 bytes returns row indexes. Rows with equal codes keep
    // their input order, and a row with no fields sorts as an empty code, first.
    std::vector<std::pair<QByteArray, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(rows[i].value(0).toUtf8(), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> order;
    order.reserve(rows.size());
    for (const auto& k : keys)
        order.push_back(k.second);
    return order;
}

// Creates the table and inserts every row through one prepared statement. In the main table NUM_UR
// is INTEGER and the rest TEXT; side tables are all TEXT. With a clustered layout the code becomes
// the primary key of a WITHOUT ROWID table, so inserting a repeated or NULL code fails.
void writeTable(Database& db, const QString& name, const QStringList& columns,
                const std::vector<QStringList>& rows, bool mainTable, const FileLayout& layout,
                const Progress& progress = {})
{
    QStringList definitions;
    QStringList placeholders;
    const bool clustered = mainTable && layout.clustered;
    for (int i = 0; i < columns.size(); ++i) {
        QString type = (mainTable && i == 1) ? QStringLiteral("INTEGER") : QStringLiteral("TEXT");
        if (clustered && i == 0)
            type += QStringLiteral(" PRIMARY KEY");
        definitions << quoteIdentifier(columns[i]) + QLatin1Char(' ') + type;
        placeholders << QStringLiteral("?");
    }
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)%3")
                .arg(quoteIdentifier(name), definitions.join(QStringLiteral(", ")),
                     clustered ? QStringLiteral(" WITHOUT ROWID") : QString()));
    // One placeholder per header column: a row with fewer fields binds empty values through
    // value(), and fields past the header are never bound.
    Statement insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                             .arg(quoteIdentifier(name), placeholders.join(QStringLiteral(","))));
    // Tuned layouts insert in code order; otherwise the order is 0, 1, 2, … and rows go in as
    // given.
    std::vector<size_t> order;
    if (layout.tuned) {
        order = codeOrder(rows);
    } else {
        order.resize(rows.size());
        std::iota(order.begin(), order.end(), size_t(0));
    }
    constexpr size_t kRowsPerReport = 1000;
    size_t written = 0;
    for (const size_t r : order) {
        // Reports every 1000th row as a share of all rows: after 150,000 of 300,000 the percent is
        // 50. The loop only runs when there are rows, so the division never sees zero.
        if (progress && ++written % kRowsPerReport == 0)
            progress(static_cast<int>(written * 100 / rows.size()),
                     QStringLiteral("запись кодов: %1 из %2").arg(written).arg(rows.size()));
        const QStringList& row = rows[r];
        for (int i = 0; i < columns.size(); ++i) {
            // Binding rules: NUM_UR goes in as an integer, with unreadable text becoming 0. An
            // empty code and an empty INTERPRET in the main table stay empty strings, and any
            // other empty field is NULL.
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
        // Reset after each step so that the same prepared statement takes the next row's bindings.
        insert.step();
        insert.reset();
    }
}

} // namespace

void writeClassifierDatabase(const ClassifierData& data, const QString& outputPath,
                             const QByteArray& key)
{
    // Legacy layout and no progress reporting.
    writeClassifierDatabase(data, outputPath, key, FileLayout::legacy());
}

namespace
{

// The installer's own name–value table, holding the names Source, Date and Edition.
const QString kImportTable = QStringLiteral("RAVK_IMPORT");

void writeImportRecord(Database& db, const ImportRecord& record)
{
    // Name is the primary key, so each name is stored once. The caller writes this inside its open
    // transaction.
    db.exec(
        QStringLiteral("CREATE TABLE %1 (Name TEXT PRIMARY KEY, Value TEXT)").arg(kImportTable));
    Statement insert(db, QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(kImportTable));
    const std::pair<const char*, QString> values[] = {
        {"Source", record.source}, {"Date", record.date}, {"Edition", record.edition}};
    for (const auto& [name, value] : values) {
        insert.bind(1, QString::fromLatin1(name));
        insert.bind(2, value);
        insert.step();
        insert.reset();
    }
}

} // namespace

// No table gives nothing. A present table gives a record even with rows missing or unknown:
// missing fields stay empty and unknown names are ignored.
std::optional<ImportRecord> readImportRecord(const Database& db)
{
    if (!db.tableExists(kImportTable))
        return std::nullopt;
    const RecordSet rows = db.query(QStringLiteral("SELECT Name, Value FROM %1").arg(kImportTable));
    ImportRecord record;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString name = rows.textAt(r, 0);
        const QString value = rows.textAt(r, 1);
        if (name == QLatin1String("Source"))
            record.source = value;
        else if (name == QLatin1String("Date"))
            record.date = value;
        else if (name == QLatin1String("Edition"))
            record.edition = value;
    }
    return record;
}

// The order of steps matters. The folder and temporary file exist before the engine opens the
// path, and all tables and rows go in one transaction. Indexes follow the rows, VACUUM runs only
// after COMMIT (the engine cannot vacuum inside a transaction), and the database is closed before
// the rename.
void writeClassifierDatabase(const ClassifierData& data, const QString& outputPath,
                             const QByteArray& key, const FileLayout& layout,
                             const Progress& progress)
{
    const QFileInfo target(outputPath);
    if (!QDir().mkpath(target.absolutePath()))
        throw AdminError(QStringLiteral("%1: не удается создать папку").arg(target.absolutePath()));

    // A name starting with a dot in the target's own folder keeps the final rename within one file
    // system. The QTemporaryFile removes its file when destroyed, which clears a partial database
    // after any exception below.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        throw AdminError(QStringLiteral("%1: не удается создать временный файл: %2")
                             .arg(outputPath, temporary.errorString()));
    const QString temporaryPath = temporary.fileName();
    // Closed before the engine opens the same path; the object lives on until the function
    // returns.
    temporary.close();

    {
        Database db;
        db.open(temporaryPath, Database::Mode::ReadWrite, key, layout.pageSize);
        // The file only becomes the database once it is complete, so durability on the way
        // there buys nothing.
        db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // Enough page cache (in KiB, whatever the page size) that building the indexes of a
        // large table stays in memory.
        db.exec(QStringLiteral("PRAGMA cache_size = -131072"));
        db.exec(QStringLiteral("BEGIN"));
        // Progress points: the main table's rows take 0 to 60, side tables report nothing, then 65
        // for indexes, 80 for reordering when tuned, and 100 once renamed.
        writeTable(db, data.table, data.columns, data.rows, true, layout,
                   progressPart(progress, 0, 60));
        for (const SideTableData& side : data.sideTables)
            writeTable(db, side.name, side.columns, side.rows, false, layout);
        if (data.origin)
            writeImportRecord(db, *data.origin);
        report(progress, 65, QStringLiteral("построение индексов"));
        const QString table = quoteIdentifier(data.table);
        // One index each on K_O_D, REL_KOD and NUM_UR, named <table>_<column>; these fixed column
        // names go in unquoted.
        for (const QString& column : {kCode, kParent, kLevel}) {
            // The clustered table is its own index on the code.
            if (layout.clustered && column == kCode)
                continue;
            db.exec(
                QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                    .arg(quoteIdentifier(data.table + QLatin1Char('_') + column), table, column));
        }
        for (const SideTableData& side : data.sideTables) {
            // Each side table gets an index on its first column, its key, named <name>_KEY.
            db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                        .arg(quoteIdentifier(side.name + QStringLiteral("_KEY")),
                             quoteIdentifier(side.name), quoteIdentifier(side.columns.value(0))));
        }
        db.exec(QStringLiteral("COMMIT"));
        if (layout.tuned) {
            report(progress, 80, QStringLiteral("упорядочение файла"));
            // Statistics for the query planner, then every table and index rewritten in order
            // into pages packed without gaps.
            db.exec(QStringLiteral("ANALYZE"));
            db.exec(QStringLiteral("VACUUM"));
        }
        db.close();
    }

    // rename(2) replaces an existing database in one step.
    const QByteArray from = QFile::encodeName(temporaryPath);
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // On failure the finished database stays at the temporary path until the QTemporaryFile is
    // destroyed on the way out, which removes it.
    if (std::rename(from.constData(), to.constData()) != 0)
        throw AdminError(QStringLiteral("%1: не удается поставить готовую базу данных на место")
                             .arg(outputPath));
    report(progress, 100, QStringLiteral("база данных записана"));
}

} // namespace ravk::admin
