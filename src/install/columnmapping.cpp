/*
 * Decides which columns of a publisher's table hold the code, the name and the classifier's own
 * text columns. The answer comes either from an explicit KEY=NUMBER list read by
 * ColumnMapping::parse or from a guess over the first rows. guessTableLayout needs the
 * classifier's HierarchyRules to recognise codes and data rows, and refuses without them. It picks
 * the code column, from it the first data row and the header row above it, then matches header
 * words to text columns, then finds the name column by its header or by how full and long its
 * texts are. Column numbers are stored 0-based and shown 1-based, and every failure throws
 * AdminError.
 */
#include "columnmapping.h"

#include "classifier/classifiers.h"
#include "install/hierarchyrules.h"

#include <QSet>
#include <algorithm>

namespace ravk::admin
{

namespace
{

// Lower-case words that mark a name column's header, compared with headerKey output.
const QStringList& nameWords()
{
    static const QStringList words{QStringLiteral("наименование"), QStringLiteral("название"),
                                   QStringLiteral("name"), QStringLiteral("naim"),
                                   QStringLiteral("interpret")};
    return words;
}

// A header as the words compare with it: lower case, blanks made single, no colon or full stop
// at the end.
QString headerKey(const QString& header)
{
    // "  Unit  Name:" becomes "unit name"; any number of trailing colons and full stops go, but a
    // blank left before them stays.
    QString key = header.simplified().toLower();
    while (key.endsWith(u':') || key.endsWith(u'.'))
        key.chop(1);
    return key;
}

// How well a header matches a list of words: the length of the longest word it is or begins
// with (followed by a blank); 0 for none.
qsizetype matchLength(const QString& key, const QStringList& words)
{
    qsizetype best = 0;
    for (const QString& word : words) {
        // A word counts only as the whole key or as its leading words followed by a blank: with
        // the word "name", "name of unit" scores 4 and "names" scores 0.
        if ((key == word || key.startsWith(word + u' ')) && word.size() > best)
            best = word.size();
    }
    return best;
}

bool isBlankRow(const TableRow& row)
{
    // A row with no cells also counts as blank, since all_of holds on an empty range.
    return std::all_of(row.cells.begin(), row.cells.end(),
                       [](const QString& c) { return c.trimmed().isEmpty(); });
}

[[noreturn]] void refuse(const QString& file, const QString& reason)
{
    throw AdminError(QStringLiteral("%1: %2").arg(file, reason));
}

} // namespace

int ColumnMapping::textColumn(const QString& column) const
{
    // Linear search; -1 when the text column is not mapped.
    for (const auto& [name, at] : texts) {
        if (name == column)
            return at;
    }
    return -1;
}

QString ColumnMapping::toString() const
{
    // Writes code, then name, then text columns in stored order, with 1-based numbers, such as
    // "code=1,name=3"; an unset code or name is left out.
    QStringList parts;
    if (code >= 0)
        parts << QStringLiteral("code=%1").arg(code + 1);
    if (name >= 0)
        parts << QStringLiteral("name=%1").arg(name + 1);
    for (const auto& [column, at] : texts)
        parts << QStringLiteral("%1=%2").arg(column).arg(at + 1);
    return parts.join(u',');
}

ColumnMapping ColumnMapping::parse(const QString& text, int classifier)
{
    ColumnMapping mapping;
    QSet<int> used;
    // Accepted keys: code and name, then the text columns the classifier's rules define, which the
    // error lists when a key is unknown.
    QStringList known{QStringLiteral("code"), QStringLiteral("name")};
    if (const HierarchyRules* rules = HierarchyRules::of(classifier)) {
        for (const TextColumnWords& c : rules->textColumnWords())
            known << c.column;
    }
    // Always throws, so the loop never continues past a failed part.
    const auto fail = [&](const QString& reason) {
        throw AdminError(QStringLiteral("столбцы «%1»: %2").arg(text, reason));
    };
    // Each comma-separated part is KEY=NUMBER: "code=1, name=3" gives code 0 and name 2. Empty
    // parts from doubled commas are skipped.
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            fail(QStringLiteral("«%1» — не ИМЯ=НОМЕР").arg(part.trimmed()));
        const QString key = part.left(eq).trimmed();
        bool ok = false;
        // A number toInt cannot read and a number below 1 both fail: "0" becomes -1 and is
        // rejected.
        const int column = part.mid(eq + 1).trimmed().toInt(&ok) - 1;
        if (!ok || column < 0)
            fail(QStringLiteral("номер столбца «%1» — не число от 1")
                     .arg(part.mid(eq + 1).trimmed()));
        // One column cannot serve two keys, whatever the keys are.
        if (used.contains(column))
            fail(QStringLiteral("столбец %1 указан дважды").arg(column + 1));
        used.insert(column);
        const QString lower = key.toLower();
        if (lower == QLatin1String("code") || lower == QStringLiteral("код")) {
            if (mapping.code >= 0)
                fail(QStringLiteral("столбец кода указан дважды"));
            mapping.code = column;
            continue;
        }
        if (lower == QLatin1String("name") || lower == QStringLiteral("наименование")) {
            if (mapping.name >= 0)
                fail(QStringLiteral("столбец наименования указан дважды"));
            mapping.name = column;
            continue;
        }
        // The search starts after code and name. It stores the rules' own spelling of the column,
        // so a key typed in any letter case ends up as one entry.
        const auto it = std::find_if(known.begin() + 2, known.end(), [&](const QString& k) {
            return k.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (it == known.end())
            fail(QStringLiteral("неизвестное имя «%1»; допустимы: %2")
                     .arg(key, known.join(QStringLiteral(", "))));
        if (mapping.textColumn(*it) >= 0)
            fail(QStringLiteral("столбец %1 указан дважды").arg(*it));
        mapping.texts.emplace_back(*it, column);
    }
    if (mapping.code < 0)
        fail(QStringLiteral("не указан столбец кода (code=НОМЕР)"));
    if (mapping.name < 0)
        fail(QStringLiteral("не указан столбец наименования (name=НОМЕР)"));
    return mapping;
}

TableLayout guessTableLayout(const std::vector<TableRow>& rows, int classifier, const QString& file,
                             const ColumnMapping* given)
{
    // A given mapping is used as it is, and only the first data row and header row are located
    // with its code column.
    const HierarchyRules* rules = HierarchyRules::of(classifier);
    const QString title = classifierAt(classifier).shortTitle;
    if (rules == nullptr)
        refuse(file, QStringLiteral("для классификатора %1 правила построения иерархии по кодам не "
                                    "заданы (они есть для: %2); импортируйте папку файлов CSV в "
                                    "формате программы")
                         .arg(title, HierarchyRules::supportedTitles().join(QStringLiteral(", "))));

    // The first rows that hold anything.
    std::vector<int> sample;
    int width = 0;
    // Samples up to kGuessedRows non-blank rows by their index in rows. width is the widest of
    // them, so short rows read as empty cells through value().
    for (int i = 0; i < static_cast<int>(rows.size()) && sample.size() < kGuessedRows; ++i) {
        if (isBlankRow(rows[static_cast<size_t>(i)]))
            continue;
        sample.push_back(i);
        width = std::max(width, static_cast<int>(rows[static_cast<size_t>(i)].cells.size()));
    }
    const auto cell = [&](int row, int column) {
        return rows[static_cast<size_t>(row)].cells.value(column);
    };

    TableLayout layout;
    if (given != nullptr) {
        layout.columns = *given;
    } else {
        // The column that holds codes in most rows, then with the section rows ("A", "Раздел A")
        // in most; the leftmost of equals. A column of section letters beside the codes is not
        // the code.
        int bestCodes = 0;
        int best = 0;
        for (int c = 0; c < width; ++c) {
            int codes = 0;
            int hits = 0;
            for (const int r : sample) {
                codes += rules->isCode(cell(r, c)) ? 1 : 0;
                hits += rules->isDataRow(rows[static_cast<size_t>(r)].cells, c) ? 1 : 0;
            }
            // Strictly more wins, so ties keep the leftmost column. codes counts cells that look
            // like codes, and hits counts rows the rules take as data rows with that code column.
            if (codes > bestCodes || (codes == bestCodes && hits > best)) {
                bestCodes = codes;
                best = hits;
                layout.columns.code = c;
            }
        }
        // Codes in at least half of the rows from the first one on (the rows above it are the
        // header and titles).
        const int code = layout.columns.code;
        const auto first = std::find_if(sample.begin(), sample.end(), [&](int r) {
            return rules->isDataRow(rows[static_cast<size_t>(r)].cells, code);
        });
        // Hits in the chosen column must cover at least half the sampled rows from the first data
        // row on: with 16 such rows, 8 hits pass and 7 refuse. No hits at all always refuse.
        if (best == 0 || best * 2 < static_cast<int>(sample.end() - first))
            refuse(file, QStringLiteral("не найден столбец кодов: ни в одном столбце первых строк "
                                        "таблицы нет кодов %1, записанных так, как их пишет "
                                        "издатель (например, «%2»); укажите столбцы явно")
                             .arg(title, rules->sampleCode()));
    }

    // The data starts at the first row with a code; the row above it names the columns.
    const int code = layout.columns.code;
    // Recomputed because a given mapping skips the guess. The header is the nearest sampled
    // non-blank row above the first data row, so blank rows between them are passed over; with no
    // data row in the sample both keep their defaults.
    const auto first = std::find_if(sample.begin(), sample.end(), [&](int r) {
        return rules->isDataRow(rows[static_cast<size_t>(r)].cells, code);
    });
    if (first != sample.end()) {
        layout.firstDataRow = *first;
        if (first != sample.begin())
            layout.headerRow = *(first - 1);
    }
    if (given != nullptr)
        return layout;

    QStringList header;
    if (layout.headerRow >= 0)
        header = rows[static_cast<size_t>(layout.headerRow)].cells;
    // The code column never doubles as a text or name column; each column assigned below joins it.
    QSet<int> taken{code};

    // Text columns: by their header words only, the best match of each header.
    for (int c = 0; c < static_cast<int>(header.size()); ++c) {
        if (taken.contains(c))
            continue;
        const QString key = headerKey(header[c]);
        qsizetype bestLength = 0;
        QString column;
        for (const TextColumnWords& words : rules->textColumnWords()) {
            // A header also matches a text column when it is that column's name in lower case,
            // scoring its full length.
            const qsizetype length = std::max(matchLength(key, words.words),
                                              key == words.column.toLower() ? key.size() : 0);
            if (length > bestLength) {
                bestLength = length;
                column = words.column;
            }
        }
        // Accepted only when this match is longer than any name word the header matches, so a
        // header that is just a name word stays for the name. Only the first header matching each
        // text column is taken.
        if (bestLength > 0 && matchLength(key, nameWords()) < bestLength &&
            layout.columns.textColumn(column) < 0) {
            layout.columns.texts.emplace_back(column, c);
            taken.insert(c);
        }
    }

    // The name: as the header calls it, else the longest texts filled in nearly every row.
    for (int c = 0; c < static_cast<int>(header.size()) && layout.columns.name < 0; ++c) {
        if (!taken.contains(c) && matchLength(headerKey(header[c]), nameWords()) > 0)
            layout.columns.name = c;
    }
    if (layout.columns.name < 0) {
        // Fallback over sampled rows from the first data row on: fill is the share of those rows
        // with text in the column, and average is the mean length of the filled cells.
        int dataRows = 0;
        for (const int r : sample)
            dataRows += r >= layout.firstDataRow ? 1 : 0;
        double bestLength = -1;
        double bestFill = 0;
        for (int c = 0; c < width; ++c) {
            if (taken.contains(c))
                continue;
            int filled = 0;
            qsizetype length = 0;
            for (const int r : sample) {
                if (r < layout.firstDataRow)
                    continue;
                const QString text = cell(r, c).trimmed();
                filled += text.isEmpty() ? 0 : 1;
                length += text.size();
            }
            const double fill = dataRows > 0 ? double(filled) / dataRows : 0;
            const double average = filled > 0 ? double(length) / filled : 0;
            // Nearly always filled beats sometimes filled; then the longer texts.
            const bool nearlyAlways = fill >= 0.9;
            const bool bestNearlyAlways = bestFill >= 0.9;
            // The first filled column is taken outright. A later one replaces it when it reaches
            // 90% fill and the current one does not, or when both are on the same side of 90% and
            // its texts are longer: 95% fill with 12 characters beats 50% with 80.
            if (filled > 0 && (layout.columns.name < 0 || (nearlyAlways && !bestNearlyAlways) ||
                               (nearlyAlways == bestNearlyAlways && average > bestLength))) {
                layout.columns.name = c;
                bestLength = average;
                bestFill = fill;
            }
        }
    }
    if (layout.columns.name < 0)
        refuse(file, QStringLiteral("не найден столбец наименований: кроме столбца кодов, в "
                                    "таблице нет заполненных столбцов"));
    // Text columns end up in the table's left-to-right order, whatever order they were matched in.
    std::sort(layout.columns.texts.begin(), layout.columns.texts.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return layout;
}

} // namespace ravk::admin
