#pragma once

#include "platform/db/recordset.h"
#include "reportsettings.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ravk
{

// Everything a report is made from: the current classifier, the working list with its two code
// set texts, the option to report the whole list, and the settings.
struct ReportInput {
    int classifier = 0;
    QString table;
    const RecordSet* workingList = nullptr; // the rows of the main list, in list order
    QString unmarkedSet;
    QString markedSet;
    bool reportAllCodes = false;
    ReportChoices choices;
};

// Whether the report is the working list as it stands: the option to report every listed code
// is on, or the classifier has level items and every one of them is checked (parameter items
// play no part).
bool reportsWholeList(int classifier, const std::vector<bool>& checks, bool reportAllCodes);
// Whether the report rows are the working list itself: the whole-list test holds and all codes
// are chosen.
bool reportUsesWorkingList(const ReportInput& input);

// The levels whose codes a report statement selects: the level of each checked level item, in
// list order; every level 1 to 9 for a classifier that has no level items.
std::vector<int> reportLevels(int classifier, const std::vector<bool>& checks);

// The set the statement selects from: the marked set, the unmarked set, or for all codes the
// codes of the working list (both sets, joined by joinCodeSets).
QString reportCodeSet(ReportCodes codes, const QString& unmarkedSet, const QString& markedSet);

// The report statement over `table`, line by line:
//   "SELECT * FROM <table> WHERE "
//   "(K_O_D IN <set>) and "                 only for a non-empty set
//   "("
//   "NUM_UR = <l1>", " or NUM_UR = <l2>"... one term per level, only with a non-empty set
//   "NUM_UR = 0"                             when no term was added (selects nothing)
//   ")"
//   " ORDER BY K_O_D"
// `codeSet` is a code set text, inserted as it stands.
QStringList reportStatement(const QString& table, const QString& codeSet,
                            const std::vector<int>& levels);
// The statement of a report whose rows are not the working list itself.
QStringList reportStatement(const ReportInput& input);

// Builds the lines of the report text from the report rows: a heading line, then one line per
// row; values separated by one TAB, every line ending in CR LF.
class ReportRowBuilder
{
  public:
    ReportRowBuilder(const ReportChoices& choices, const RecordSet& rows);

    // As many columns as there are width entries.
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const RecordSet& rows() const { return m_rows; }

    // The headings, each made one line, separated by TAB, with CR LF.
    QString headingLine() const;
    // The line of row `row`: each parameter's value with every TAB made a blank (a name that
    // begins with "-" gets one blank in front), the values joined by TAB, then every CR LF pair
    // made one blank (a lone CR or LF stays), then CR LF.
    QString BuildReportRow(int row) const;
    // The value of a classifier's own parameter (not "Код" or "Наименование группировки") on
    // row `row`: its column as text, empty for a null, for an unknown name or while the
    // parameter's item is unchecked.
    QString ReadParameterValue(int row, const QString& name) const;

  private:
    enum class Kind { Code, Name, Other };
    struct Column {
        Kind kind;
        int index; // column of the rows; -1 when not read
    };
    int parameterIndex(const QString& name) const;

    ReportChoices m_choices;
    RecordSet m_rows; // shares the rows of the set it was made from
    std::vector<Column> m_columns;
};

// The whole report text: the heading line and the lines of every row, in row order.
QString reportText(const ReportChoices& choices, const RecordSet& rows);

} // namespace ravk
