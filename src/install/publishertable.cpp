/*
 * Turns a publisher's classifier table into the program's classifier data, and shows a bounded
 * preview before that. Both paths resolve the classifier from the table name, read the file
 * through TableSource, and guess the column layout or take the given one. The preview keeps a
 * layout failure as text, while the full read throws. The full read then checks that every used
 * column exists, builds one PublisherRow per data row, and lets the classifier's HierarchyRules
 * place the codes. It fills ClassifierData with four fixed columns, the rules' text columns and
 * empty side tables, reporting progress at 0, 40, 60 and 100.
 */
#include "publishertable.h"

#include "classifier/classifiers.h"
#include "install/hierarchyrules.h"

#include <QFileInfo>
#include <algorithm>

namespace ravk::admin
{

namespace
{

// Resolves a table name to its classifier index; an unknown name throws AdminError, so both
// readers fail before opening the file.
int classifierOf(const QString& table)
{
    const std::optional<Classifier> classifier = findClassifier(table);
    if (!classifier)
        throw AdminError(QStringLiteral("неизвестная таблица классификатора «%1»").arg(table));
    return classifier->index();
}

const ColumnMapping* givenColumns(const PublisherTableOptions& options)
{
    // A null pointer means no columns were given, so the layout is guessed entirely from the rows.
    return options.columns ? &*options.columns : nullptr;
}

// Builds the report text from the source's own description, then the header and data-start
// positions as file lines (not row indexes), then the chosen columns, joined by "; ".
QString layoutDescription(const TableSource& source, const TableLayout& layout)
{
    QStringList parts{source.description()};
    if (layout.headerRow >= 0)
        parts << QStringLiteral("заголовок в строке %1")
                     .arg(source.rows[static_cast<size_t>(layout.headerRow)].line);
    else
        parts << QStringLiteral("без строки заголовка");
    // The data start is mentioned only when rows lie between it and the header: with no header
    // (-1) and data from row 0, nothing is added.
    if (layout.firstDataRow > layout.headerRow + 1)
        parts << QStringLiteral("данные со строки %1")
                     .arg(source.rows[static_cast<size_t>(layout.firstDataRow)].line);
    parts << QStringLiteral("столбцы: %1").arg(layout.columns.toString());
    return parts.join(QStringLiteral("; "));
}

} // namespace

// Unlike classifierOf, an unknown table gives false instead of throwing.
bool hasPublisherRules(const QString& table)
{
    const std::optional<Classifier> classifier = findClassifier(table);
    return classifier && HierarchyRules::of(classifier->index()) != nullptr;
}

PublisherTablePreview previewPublisherTable(const QString& table, const QString& path,
                                            const PublisherTableOptions& options, int maxRows)
{
    const int index = classifierOf(table);
    PublisherTablePreview preview;
    // The targets are what a column may be assigned to, in this order; a classifier without rules
    // offers only code and name.
    preview.targets << QStringLiteral("code") << QStringLiteral("name");
    if (const HierarchyRules* rules = HierarchyRules::of(index)) {
        for (const TextColumnWords& c : rules->textColumnWords())
            preview.targets << c.column;
    }
    preview.source = TableSource::readHead(path, options.read);
    try {
        // A failed guess is kept as text so the preview still shows the rows, and layout stays
        // empty.
        preview.layout = guessTableLayout(preview.source.rows, index, path, givenColumns(options));
    } catch (const AdminError& e) {
        preview.layoutProblem = e.messages().join(QLatin1Char('\n'));
    }
    // The guess saw more rows than a preview shows.
    const size_t shown = static_cast<size_t>(
        std::max(maxRows, preview.layout ? preview.layout->firstDataRow + 1 : 0));
    // With maxRows 100 and the first data row at index 120, 121 rows are kept, so the first data
    // row stays visible; cutting any rows marks the source as not whole.
    if (preview.source.rows.size() > shown) {
        preview.source.rows.resize(shown);
        preview.source.whole = false;
    }
    return preview;
}

ClassifierData readPublisherTable(const QString& table, const QString& path,
                                  const PublisherTableOptions& options, const Progress& progress,
                                  QString* description)
{
    const int index = classifierOf(table);
    report(progress, 0, QStringLiteral("чтение %1").arg(QFileInfo(path).fileName()));
    const TableSource source = TableSource::read(path, options.read);
    report(progress, 40, QStringLiteral("разбор столбцов"));
    const TableLayout layout = guessTableLayout(source.rows, index, path, givenColumns(options));
    const HierarchyRules* rules = HierarchyRules::of(index);

    // A column given beyond the widest row is a mistake, not a column of empty cells.
    qsizetype width = 0;
    // Rows may be ragged, so the width is the longest row's cell count.
    for (const TableRow& row : source.rows)
        width = std::max(width, row.cells.size());
    const std::vector<TextColumnWords>& texts = rules->textColumnWords();
    std::vector<int> textAt;
    textAt.reserve(texts.size());
    for (const TextColumnWords& c : texts)
        textAt.push_back(layout.columns.textColumn(c.column));
    std::vector<int> used{layout.columns.code, layout.columns.name};
    used.insert(used.end(), textAt.begin(), textAt.end());
    // An unmapped text column (-1) always passes. With width 5, column index 5 is refused as "нет
    // столбца 6 (столбцов: 5)".
    for (const int column : used) {
        if (column >= width)
            throw AdminError(QStringLiteral("%1: в таблице нет столбца %2 (столбцов: %3)")
                                 .arg(path)
                                 .arg(column + 1)
                                 .arg(width));
    }

    std::vector<PublisherRow> rows;
    rows.reserve(source.rows.size());
    for (size_t r = static_cast<size_t>(layout.firstDataRow); r < source.rows.size(); ++r) {
        const TableRow& row = source.rows[r];
        // QStringList::value gives an empty string for a cell past the end of a short row.
        PublisherRow out{row.line,
                         row.cells.value(layout.columns.code),
                         row.cells.value(layout.columns.name),
                         {}};
        // Texts follow the order of the rules' text columns, matching data.columns after the four
        // fixed names; an unmapped column gives an empty text.
        for (const int column : textAt)
            out.texts << (column >= 0 ? row.cells.value(column) : QString());
        rows.push_back(std::move(out));
    }
    report(progress, 60, QStringLiteral("построение иерархии кодов"));
    PlacedCodes placed = rules->place(rows, path);
    // Any row the rules cannot place aborts the whole read, and all such rows are reported
    // together.
    if (!placed.violations.empty())
        throw AdminError(std::move(placed.violations));

    ClassifierData data;
    data.table = table;
    data.columns = QStringList{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"),
                               QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET")};
    for (const TextColumnWords& c : texts)
        data.columns << c.column;
    data.rows = std::move(placed.rows);
    data.lines = std::move(placed.lines);
    data.sourceFile = path;
    // Each side table gets its name and columns but no rows, and is marked sourceMissing.
    for (const SideTable& side : sideTables(index)) {
        SideTableData sideData;
        sideData.name = table + side.suffix;
        sideData.columns = sideTableColumns(side);
        sideData.sourceMissing = true;
        data.sideTables.push_back(std::move(sideData));
    }
    if (description != nullptr) {
        *description = layoutDescription(source, layout);
        if (!placed.sectionsNote.isEmpty())
            *description += QStringLiteral("; ") + placed.sectionsNote;
    }
    report(progress, 100, QStringLiteral("таблица прочитана"));
    return data;
}

} // namespace ravk::admin
