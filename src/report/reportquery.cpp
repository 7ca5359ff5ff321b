/*
 * Decides where a report's rows come from and turns those rows into text. When every code is
 * chosen and the whole-list test holds, the working list is used as it stands. Otherwise a SELECT
 * statement is built from the chosen code set and the checked level items. ReportRowBuilder maps
 * each width entry to a column of the rows once, in its constructor, and then writes the heading
 * line and one TAB-separated, CR LF-ended line per row.
 */
#include "reportquery.h"

#include "classifier/classifiers.h"
#include "worklist/codeset.h"

namespace ravk
{

namespace
{

const QChar kTab = QLatin1Char('\t');
const QChar kBlank = QLatin1Char(' ');

QString crlf()
{
    return QStringLiteral("\r\n");
}

} // namespace

bool reportsWholeList(int classifier, const std::vector<bool>& checks, bool reportAllCodes)
{
    if (reportAllCodes)
        return true;
    // A classifier with no level items, including an out-of-range one whose item list is empty,
    // never reports the whole list unless reportAllCodes is set.
    const qsizetype levels = reportLevelItems(classifier).size();
    if (levels == 0)
        return false;
    // Only the leading level slots of `checks` are tested; parameter slots after them are ignored.
    // For OKP with 4 levels, checks[0..3] decide.
    for (qsizetype i = 0; i < levels; ++i) {
        const size_t at = static_cast<size_t>(i);
        // A `checks` vector shorter than the level list counts the missing slots as unchecked.
        if (at >= checks.size() || !checks[at])
            return false;
    }
    return true;
}

bool reportUsesWorkingList(const ReportInput& input)
{
    return input.choices.codes == ReportCodes::All &&
           reportsWholeList(input.classifier, input.choices.checks, input.reportAllCodes);
}

std::vector<int> reportLevels(int classifier, const std::vector<bool>& checks)
{
    std::vector<int> levels;
    const qsizetype items = reportLevelItems(classifier).size();
    // Without level items the statement asks for every level from 1 to kMaxLevels.
    if (items == 0) {
        for (int level = 1; level <= kMaxLevels; ++level)
            levels.push_back(level);
        return levels;
    }
    // The level number is the item's position plus one. For OKP with checks
    // {true,false,true,true,...} the result is {1,3,4}.
    for (qsizetype i = 0; i < items; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (at < checks.size() && checks[at])
            levels.push_back(static_cast<int>(i) + 1);
    }
    return levels;
}

QString reportCodeSet(ReportCodes codes, const QString& unmarkedSet, const QString& markedSet)
{
    switch (codes) {
    case ReportCodes::Marked:
        return markedSet;
    case ReportCodes::Unmarked:
        return unmarkedSet;
    case ReportCodes::All:
        break;
    }
    // Reached only for All: both sets are joined into one code set.
    return joinCodeSets(unmarkedSet, markedSet);
}

QStringList reportStatement(const QString& table, const QString& codeSet,
                            const std::vector<int>& levels)
{
    QStringList lines;
    lines << QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ");
    // With an empty set there is no IN clause and no level terms, so the statement falls back to
    // "NUM_UR = 0". A non-empty set with no levels does the same.
    const bool withSet = !codeSet.isEmpty();
    if (withSet)
        lines << QStringLiteral("(K_O_D IN ") + codeSet + QStringLiteral(") and ");
    lines << QStringLiteral("(");
    // Tells whether a level term has been written, so that only the first term lacks " or ".
    bool term = false;
    if (withSet) {
        for (int level : levels) {
            lines << (term ? QStringLiteral(" or NUM_UR = ") : QStringLiteral("NUM_UR = ")) +
                         QString::number(level);
            term = true;
        }
    }
    if (!term)
        lines << QStringLiteral("NUM_UR = 0");
    lines << QStringLiteral(")");
    lines << QStringLiteral(" ORDER BY K_O_D");
    return lines;
}

QStringList reportStatement(const ReportInput& input)
{
    return reportStatement(input.table,
                           reportCodeSet(input.choices.codes, input.unmarkedSet, input.markedSet),
                           reportLevels(input.classifier, input.choices.checks));
}

// ---------------------------------------------------------------- report lines

ReportRowBuilder::ReportRowBuilder(const ReportChoices& choices, const RecordSet& rows)
    : m_choices(choices), m_rows(rows)
{
    // One column per width entry. Where `parameters` is shorter, value(i) gives an empty name,
    // which goes through the Other path.
    const qsizetype count = m_choices.widths.size();
    m_columns.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QString name = m_choices.parameters.value(i);
        if (name == codeParameter()) {
            m_columns.push_back({Kind::Code, m_rows.columnIndex(QStringLiteral("K_O_D"))});
        } else if (name == nameParameter()) {
            m_columns.push_back({Kind::Name, m_rows.columnIndex(QStringLiteral("INTERPRET"))});
        } else {
            m_columns.push_back({Kind::Other, parameterIndex(name)});
        }
    }
}

int ReportRowBuilder::parameterIndex(const QString& name) const
{
    // A classifier's own parameter is read only while its item is checked.
    const int item = static_cast<int>(reportParameterItems(m_choices.classifier).indexOf(name));
    // `item` is the position among the classifier's parameter items; any other name reads as no
    // column.
    if (item < 0)
        return -1;
    // The parameter's check slot follows the level slots. For OKP, "ПП РФ N 19" is item 2 after 4
    // levels, so it uses checks[6].
    const size_t at = static_cast<size_t>(reportLevelItems(m_choices.classifier).size()) +
                      static_cast<size_t>(item);
    if (at >= m_choices.checks.size() || !m_choices.checks[at])
        return -1;
    return m_rows.columnIndex(reportParameterColumn(m_choices.classifier, name));
}

QString ReportRowBuilder::headingLine() const
{
    QStringList headings;
    headings.reserve(m_choices.headings.size());
    for (const QString& h : m_choices.headings)
        headings << oneLineHeading(h);
    return headings.join(kTab) + crlf();
}

QString ReportRowBuilder::ReadParameterValue(int row, const QString& name) const
{
    const int column = parameterIndex(name);
    // Each call repeats the parameter lookup; -1 gives an empty text.
    return column < 0 ? QString() : m_rows.textAt(row, column);
}

QString ReportRowBuilder::BuildReportRow(int row) const
{
    QString line;
    for (const Column& c : m_columns) {
        // A column with index -1 still contributes its TAB, so an empty cell keeps the columns
        // aligned.
        if (c.index >= 0) {
            const QVariant& v = m_rows.at(row, c.index);
            // `number` is declared outside the branches because `value` may view it and must not
            // outlive it.
            QString number;
            QStringView value;
            // A string value is viewed in place without a copy. Other non-null values are
            // converted to text, and a null leaves `value` empty.
            if (v.typeId() == QMetaType::QString) {
                value = *static_cast<const QString*>(v.constData());
            } else if (!v.isNull()) {
                number = v.toString();
                value = number;
            }
            if (c.kind == Kind::Name && value.startsWith(QLatin1Char('-')))
                line.append(kBlank);
            // A copy is made only when there is a TAB to replace, so that embedded TABs cannot
            // shift the columns.
            if (value.contains(kTab)) {
                QString copy = value.toString();
                copy.replace(kTab, kBlank);
                line.append(copy);
            } else {
                line.append(value);
            }
        }
        line.append(kTab);
    }
    // Removes the TAB after the last value. With 3 columns, "a\tb\tc\t" becomes "a\tb\tc".
    if (!m_columns.empty())
        line.chop(1);
    // Only CR LF pairs become one blank. The '\r' test skips the replace when the line has no CR.
    if (line.contains(QLatin1Char('\r')))
        line.replace(crlf(), QString(kBlank));
    line.append(crlf());
    return line;
}

QString reportText(const ReportChoices& choices, const RecordSet& rows)
{
    const ReportRowBuilder builder(choices, rows);
    QString text = builder.headingLine();
    // Rows are written in record order, each after the heading line.
    for (int r = 0; r < rows.recordCount(); ++r)
        text += builder.BuildReportRow(r);
    return text;
}

} // namespace ravk
