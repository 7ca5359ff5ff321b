#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace ravk
{

// The rules of the context search window: which columns its five search field items search for
// each classifier, how a click changes their check marks, how the typed text becomes the searched
// one, and the search statement.

// The five search field items of "Область поиска", in their menu order.
enum SearchFieldItem : int {
    MSRGroup = 0,
    MSRDescription = 1,
    MSRExcl = 2,
    MSRIncl = 3,
    MSRPost = 4,
};
inline constexpr int kSearchFieldCount = 5;

// What one item searches for the current classifier: the column and the item's caption. An item
// without a column is hidden for that classifier.
struct SearchField {
    QString column;
    QString caption;
    bool visible() const { return !column.isEmpty(); }
};
using SearchFields = std::array<SearchField, kSearchFieldCount>;

// The items of classifier `classifier` (index 0 to 13; any other index shows the names alone).
// MSRGroup always searches the names (INTERPRET).
const SearchFields& searchFields(int classifier);

// The check marks of the five items.
using FieldChecks = std::array<bool, kSearchFieldCount>;

int CheckedFieldCount(const FieldChecks& checks);
// A click on `item`: an unchecked item becomes checked; a checked one becomes unchecked only while
// another item is checked too, so that at least one always stays checked.
void clickSearchField(FieldChecks& checks, int item);
// The marks every showing of the window starts with: the names alone.
FieldChecks initialFieldChecks();

// The text that is searched for: the typed text without control characters (a pasted line
// break or tab, and the NUL that would cut the statement short) and without leading and trailing
// blanks.
QString searchTextOf(const QString& typed);
// Whether the typed text can be searched: at least 3 characters once trimmed.
bool canSearchText(const QString& typed);

enum class SearchMethod { Union, Intersection };

// What one search asks for.
struct ContextSearchRequest {
    QString table;
    int classifier = 0;
    FieldChecks checks{};
    SearchMethod method = SearchMethod::Union;
    // Search only among the codes of `unmarkedSet` (a code set text) instead of the whole table.
    bool inFound = false;
    QString unmarkedSet;
    // The searched text, already through searchTextOf().
    QString text;
};

// One condition line: " COLUMN LIKE '%text%' ESCAPE '\'". The text is searched for as typed: its
// quotes are doubled in the literal, and "%", "_" and the escape character "\" are escaped, so
// that each stands for itself and the condition holds exactly where the column contains the text
// (letters compared without regard to case).
QString searchCondition(const QString& column, const QString& text);

// The search statement as its lines: "SELECT DISTINCT K_O_D", " FROM " table, then (when a
// condition applies or the search is among found codes) " WHERE", " (" for a search among found
// codes, one condition line per checked item that the classifier has, joined by " or" (union) or
// " and" (intersection) lines, then ") and" or ")" and " K_O_D IN " with the set, and at last
// " ORDER BY K_O_D".
QStringList contextSearchStatement(const ContextSearchRequest& request);

// The window's messages.
QString emptySearchTextMessage(); // "Строка поиска пуста..."
QString nothingFoundMessage(); // "Нет кодов, соответствующих заданным условиям поиска"

} // namespace ravk
