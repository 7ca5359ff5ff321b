/*
 * Holds the rules of the context search. They are a per-classifier table of what each of the five
 * field items searches, the click rule that keeps one item checked, the cleaning of typed text,
 * and the assembly of the statement lines. The table is built once and read through searchFields;
 * contextSearchStatement uses it to pick columns and escapes the text for LIKE before quoting it.
 */
#include "contextsearch.h"

#include "classifier/classifiers.h"
#include "classifier/statements.h"
#include "platform/utf8.h"

namespace ravk
{

namespace
{

// Item 0 is always the names column INTERPRET, and the four arguments fill items 1 to 4 in order;
// an entry without a bar gives an empty column, which visible() reports as hidden.
SearchFields fieldsOf(const char* description, const char* excl, const char* incl, const char* post)
{
    // Each argument is "COLUMN|Caption", or empty for a hidden item.
    const auto field = [](const char* entry) {
        const QString s = u(entry);
        const qsizetype bar = s.indexOf(QLatin1Char('|'));
        return bar < 0 ? SearchField{} : SearchField{s.left(bar), s.mid(bar + 1)};
    };
    return {SearchField{QStringLiteral("INTERPRET"), u("Наименования группировок")},
            field(description), field(excl), field(incl), field(post)};
}

// There is one slot per classifier plus a last slot for out-of-range indexes; every slot starts as
// names only, and the listed classifiers then get their own columns.
std::array<SearchFields, kClassifierCount + 1> buildFieldTable()
{
    std::array<SearchFields, kClassifierCount + 1> t;
    const SearchFields namesOnly = fieldsOf("", "", "", "");
    t.fill(namesOnly); // OKDP, OKONX, OKZ, OK_P, OK_D, TNVD, TNVDR and unknown indexes
    const SearchFields activities =
        fieldsOf("GROUP_NAME|Описание группировки", "ISKL|Исключения", "", "");
    t[OKDP_VD] = activities;
    t[OKVED] = activities;
    t[OKP] = fieldsOf("NB1|Примечание", "NB2|ПП РФ N 908", "NB3|ПП РФ N 19", "NB4|ПП РФ N 766");
    t[OKOF] = fieldsOf("AMRT|Группа амортизации", "PRIM|Примечание", "", "");
    t[ENAO] = fieldsOf("PRIM|Примечание", "", "", "");
    t[EKPS] =
        fieldsOf("INCLUDE|Описание группировки", "EXCLUDE|Исключения", "NB|Федеральные органы", "");
    t[OKPD] = fieldsOf("", "Exclude|Группировка не включает", "Include|Группировка включает", "");
    return t;
}

// The escape character of the search patterns.
constexpr QChar kLikeEscape = QLatin1Char('\\');

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace

const SearchFields& searchFields(int classifier)
{
    // Built on the first call only, as a function-local static.
    static const std::array<SearchFields, kClassifierCount + 1> table = buildFieldTable();
    // A negative index, or one from kClassifierCount up, falls to the extra names-only slot.
    if (classifier < 0 || classifier >= kClassifierCount)
        return table[kClassifierCount];
    return table[static_cast<size_t>(classifier)];
}

int CheckedFieldCount(const FieldChecks& checks)
{
    int n = 0;
    for (const bool c : checks)
        n += c ? 1 : 0;
    return n;
}

void clickSearchField(FieldChecks& checks, int item)
{
    if (item < 0 || item >= kSearchFieldCount)
        return;
    bool& c = checks[static_cast<size_t>(item)];
    // Checking always succeeds; unchecking is refused when this is the only checked item, so a
    // click on the sole mark leaves it on.
    if (!c)
        c = true;
    else if (CheckedFieldCount(checks) > 1)
        c = false;
}

FieldChecks initialFieldChecks()
{
    return {true, false, false, false, false};
}

QString searchTextOf(const QString& typed)
{
    QString text;
    text.reserve(typed.size());
    for (const QChar c : typed) {
        if (!isControl(c))
            text += c;
    }
    // Example: "  ab\ncd " loses its line break and then its outer blanks, giving "abcd".
    return text.trimmed();
}

bool canSearchText(const QString& typed)
{
    // Counted after cleaning: " ab " has two characters and cannot be searched, while "abc" can.
    return searchTextOf(typed).size() >= 3;
}

QString searchCondition(const QString& column, const QString& text)
{
    // Users type a percent sign or an underscore meaning the character itself: both are escaped,
    // and so is the escape character, so that the pattern finds exactly the text as written.
    QString pattern;
    pattern.reserve(text.size() + 8);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        // Example: the text 50%_a gives the pattern %50\%\_a%, which matches anywhere in the
        // column.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kLikeEscape)
            pattern += kLikeEscape;
        pattern += c;
    }
    pattern += QLatin1Char('%');
    // sql::quote makes both literals, and the ESCAPE clause names the same backslash used in the
    // pattern.
    return QLatin1Char(' ') + column + QStringLiteral(" LIKE ") + sql::quote(pattern) +
           QStringLiteral(" ESCAPE ") + sql::quote(QString(kLikeEscape));
}

QStringList contextSearchStatement(const ContextSearchRequest& request)
{
    const SearchFields& fields = searchFields(request.classifier);
    QStringList conditions;
    for (int i = 0; i < kSearchFieldCount; ++i) {
        const SearchField& f = fields[static_cast<size_t>(i)];
        // An item that is checked but hidden for this classifier adds no condition.
        if (request.checks[static_cast<size_t>(i)] && f.visible())
            conditions << searchCondition(f.column, request.text);
    }

    QStringList lines{QStringLiteral("SELECT DISTINCT K_O_D"),
                      QStringLiteral(" FROM ") + request.table};
    // With at least one item checked, as the window always keeps it, there is a condition; the
    // WHERE never stands without something after it.
    if (!conditions.isEmpty() || request.inFound) {
        lines << QStringLiteral(" WHERE");
        // Among found codes, the text conditions are bracketed, so that or-joined conditions do
        // not bind to the IN clause that follows.
        if (request.inFound)
            lines << QStringLiteral(" (");
        const QString join =
            request.method == SearchMethod::Union ? QStringLiteral(" or") : QStringLiteral(" and");
        for (qsizetype i = 0; i < conditions.size(); ++i) {
            if (i > 0)
                lines << join;
            lines << conditions[i];
        }
        if (request.inFound) {
            lines << (conditions.isEmpty() ? QStringLiteral(")") : QStringLiteral(") and"));
            // The code must also lie in the unmarked set, whose text is placed after IN as given.
            lines << QStringLiteral(" K_O_D IN ") + request.unmarkedSet;
        }
    }
    // Codes come back sorted, and DISTINCT drops repeats.
    lines << QStringLiteral(" ORDER BY K_O_D");
    return lines;
}

QString emptySearchTextMessage()
{
    return u("Строка поиска пуста...");
}

QString nothingFoundMessage()
{
    return u("Нет кодов, соответствующих заданным условиям поиска");
}

} // namespace ravk
