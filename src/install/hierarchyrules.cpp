#include "hierarchyrules.h"

#include "classifier/classifiers.h"
#include "install/sectionset.h"
#include "platform/utf8.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace ravk::admin
{

namespace
{

// ---------------------------------------------------------------------------------------------
// The codes of each classifier as publishers write them. A level of 0 means "not a code".

bool allDigits(QStringView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The sizes of the groups of digits of a dotted code ("01.11.1": 2, 2, 1), at most four; false for
// anything else, an empty group too. Read by hand: it runs for every prefix of every code.
bool dottedGroups(QStringView code, std::array<qsizetype, 4>& sizes, int& count)
{
    count = 0;
    qsizetype run = 0;
    for (const QChar c : code) {
        if (c == u'.') {
            if (run == 0 || count == 3)
                return false;
            sizes[static_cast<size_t>(count++)] = run;
            run = 0;
        } else if (c >= u'0' && c <= u'9') {
            ++run;
        } else {
            return false;
        }
    }
    if (run == 0)
        return false;
    sizes[static_cast<size_t>(count++)] = run;
    return true;
}

// Whether the groups are two digits, then groups of one or two digits, each after a group of two.
bool divisionThenGroups(const std::array<qsizetype, 4>& sizes, int count)
{
    if (sizes[0] != 2)
        return false;
    for (int i = 1; i < count; ++i) {
        const qsizetype size = sizes[static_cast<size_t>(i)];
        if (size < 1 || size > 2 || (i > 1 && sizes[static_cast<size_t>(i - 1)] != 2))
            return false;
    }
    return true;
}

// ОКВЭД: 01 (2), 01.1 (3), 01.11 (4), 01.11.1 (5), 01.11.11 (6): as many as its digits.
int okvedLevel(QStringView code)
{
    std::array<qsizetype, 4> sizes{};
    int count = 0;
    if (!dottedGroups(code, sizes, count) || count > 3 || !divisionThenGroups(sizes, count))
        return 0;
    return static_cast<int>(sizes[0] + sizes[1] * (count > 1) + sizes[2] * (count > 2));
}

// ОКПД: 01 (3), 01.1 (4), 01.11 (5), 01.11.1 (6), 01.11.11 (7), 01.11.11.110 (8; a category
// such as 01.11.11.111 goes to 9 when placed, see Below::OkpdCategories).
int okpdLevel(QStringView code)
{
    std::array<qsizetype, 4> sizes{};
    int count = 0;
    if (!dottedGroups(code, sizes, count))
        return 0;
    if (count == 4) {
        // Three digits after a whole subgroup.
        if (sizes[3] != 3 || sizes[2] != 2 || !divisionThenGroups(sizes, 3))
            return 0;
        return 8;
    }
    if (!divisionThenGroups(sizes, count))
        return 0;
    return static_cast<int>(sizes[0] + sizes[1] * (count > 1) + sizes[2] * (count > 2)) + 1;
}

// ОКДП: seven digits, the level told by the digits left when the trailing zeros are dropped:
// 01 00000 (2), 011 0000 (3), 0111 000 (4), 01111 00 and 011101 0 (5), 0111011 (6).
int okdpLevel(QStringView code)
{
    if (code.size() != 7 || !allDigits(code))
        return 0;
    qsizetype significant = 7;
    while (significant > 0 && code[significant - 1] == u'0')
        --significant;
    static const int kLevels[8] = {0, 2, 2, 3, 4, 5, 5, 6};
    return kLevels[significant];
}

// ТН ВЭД: a group of two digits (1), a heading of four (2), a ten-digit code below it (its level
// comes from the dashes of its name).
int tnvedLevel(QStringView code)
{
    if (!allDigits(code))
        return 0;
    switch (code.size()) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 10:
        return 3;
    default:
        return 0;
    }
}

// The codes a code may hang from, nearest first: the shorter codes it begins with.
QStringList prefixAncestors(QStringView code, int (*level)(QStringView))
{
    QStringList out;
    for (qsizetype n = code.size() - 1; n >= 2; --n) {
        if (level(code.first(n)) > 0)
            out << code.first(n).toString();
    }
    return out;
}

QStringList okvedAncestors(QStringView code)
{
    return prefixAncestors(code, okvedLevel);
}

QStringList okpdAncestors(QStringView code)
{
    return prefixAncestors(code, okpdLevel);
}

QStringList tnvedAncestors(QStringView code)
{
    return prefixAncestors(code, tnvedLevel);
}

// ОКДП: the code with its trailing digits zeroed, from one digit kept fewer to two kept.
QStringList okdpAncestors(QStringView code)
{
    QStringList out;
    for (qsizetype keep = code.size() - 1; keep >= 2; --keep) {
        QString candidate = code.first(keep).toString() + QString(code.size() - keep, u'0');
        if (candidate != code && !out.contains(candidate))
            out << candidate;
    }
    return out;
}

// How the codes below the shapes' own levels are placed.
enum class Below {
    Prefixes,       // each code hangs from the nearest code it begins with (or is zeroed to)
    OkpdCategories, // ОКПД: a code 01.11.11.111 is a category of the kind before it
    NameDashes,     // ТН ВЭД: a ten-digit code hangs from the code before it with fewer dashes
};

} // namespace

// The rules of one classifier.
struct HierarchyRules::Rules {
    int classifier;
    bool letterInCode; // the program's code is the section letter, a blank and the code
    bool blanksInCode; // publishers may write blanks inside a code ("0101 21 000 0"); dropped
    int (*level)(QStringView);
    QStringList (*ancestors)(QStringView);
    Below below;
    std::span<const SectionSet> sectionSets; // empty: the classifier has no sections
    const char16_t* sample;
    std::vector<TextColumnWords> words;
};

namespace
{

// The table of rules, one row per classifier:
//
// ОКВЭД   sections "A" or "Раздел A" at level 1; codes 01 (2), 01.1 (3), 01.11 (4), 01.11.1 (5),
//         01.11.11 (6), stored with their section letter and a blank ("A 01.11"); each hangs from
//         the nearest code it begins with, a division from its section.
// ОКПД    sections at level 1; codes 01 (3), 01.1 (4), 01.11 (5), 01.11.1 (6), 01.11.11 (7),
//         01.11.11.110 (8), stored as written, each below the nearest code it begins with (level 2
//         does not occur: a division hangs from its section); a category 01.11.11.111 (9) below
//         the code ending in 0 before it in its subgroup, at level 8 when there is none.
// ОКДП    sections at level 1; seven digits, with or without their letter, stored as "A 0111111";
//         the level told by the digits left of the trailing zeros (01 2, 011 3, 0111 4, 01111 and
//         011101 5, 0111011 6); each below the nearest code with trailing digits zeroed and a
//         lower level, else below its section.
// ТН ВЭД  groups 01 (1); headings 0101 (2) below their group; a ten-digit code one level below
//         the code before it in its heading whose name opens with fewer dashes ("- - прочие"), or
//         below the heading; never deeper than level 6 (a deeper one stands beside the code at 6).
//
// A division belongs to the section row above it in the table; without one, to the section
// whose divisions hold it in the set of sections that fits the table's codes best (for ОКВЭД the
// 2014 edition or the 2001 one). Sections the table lacks get the set's names.
const std::array<HierarchyRules::Rules, 4>& rulesTable()
{
    static const std::array<HierarchyRules::Rules, 4> table = {{
        {.classifier = OKVED,
         .letterInCode = true,
         .blanksInCode = false,
         .level = okvedLevel,
         .ancestors = okvedAncestors,
         .below = Below::Prefixes,
         .sectionSets = okvedSectionSets(),
         .sample = u"01.11.1",
         .words = {{u("GROUP_NAME"),
                    {u("group_name"), u("описание группировки"), u("описание"), u("пояснение"),
                     u("пояснения"), u("включает"), u("эта группировка включает"),
                     u("группировка включает")}},
                   {u("ISKL"),
                    {u("iskl"), u("исключения"), u("исключение"), u("исключает"), u("не включает"),
                     u("эта группировка не включает"), u("группировка не включает")}}}},
        {.classifier = OKPD,
         .letterInCode = false,
         .blanksInCode = false,
         .level = okpdLevel,
         .ancestors = okpdAncestors,
         .below = Below::OkpdCategories,
         .sectionSets = okpdSectionSets(),
         .sample = u"01.11.11.110",
         .words = {{u("Include"),
                    {u("include"), u("включает"), u("эта группировка включает"),
                     u("группировка включает"), u("описание группировки"), u("описание")}},
                   {u("Exclude"),
                    {u("exclude"), u("не включает"), u("эта группировка не включает"),
                     u("группировка не включает"), u("исключает"), u("исключения")}}}},
        {.classifier = OKDP,
         .letterInCode = true,
         .blanksInCode = true,
         .level = okdpLevel,
         .ancestors = okdpAncestors,
         .below = Below::Prefixes,
         .sectionSets = okdpSectionSets(),
         .sample = u"0111111",
         .words = {}},
        {.classifier = TNVDR,
         .letterInCode = false,
         .blanksInCode = true,
         .level = tnvedLevel,
         .ancestors = tnvedAncestors,
         .below = Below::NameDashes,
         .sectionSets = {},
         .sample = u"0101210000",
         .words = {{u("PRIM"),
                    {u("prim"), u("примечание"), u("примечания"), u("примечание к группе")}}}},
    }};
    return table;
}

// A letter as a section letter: Latin, or the Cyrillic letter that looks the same (publishers
// mix them up); nothing for any other character.
QChar sectionLetter(QChar c)
{
    const QChar upper = c.toUpper();
    if (upper >= u'A' && upper <= u'Z')
        return upper;
    static const QString cyrillic = QStringLiteral("АВСЕНКМОРТХ");
    static const QString latin = QStringLiteral("ABCEHKMOPTX");
    const qsizetype at = cyrillic.indexOf(upper);
    return at >= 0 ? latin.at(at) : QChar();
}

struct SectionRow {
    QChar letter;
    QString name;
};

// A row that opens a section: "A" or "Раздел A" (and the name after it) in the code cell, or an
// empty code cell and a name that begins "РАЗДЕЛ A".
std::optional<SectionRow> sectionRowOf(const QString& codeCell, const QString& nameCell)
{
    static const QRegularExpression named(
        QStringLiteral(R"(^(?:РАЗДЕЛ|SECTION)\s+(\w)(?:$|[\s.:\-–—]+(.*)$))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption |
            QRegularExpression::DotMatchesEverythingOption);
    const QString code = codeCell.trimmed();
    // Most rows hold a code: they open with a digit.
    if (!code.isEmpty() && code.at(0).isDigit())
        return std::nullopt;
    if (code.size() == 1) {
        // A capital alone: a name or a note is never one letter, but "a" may head a column.
        const QChar letter = code.at(0).isUpper() ? sectionLetter(code.at(0)) : QChar();
        if (letter.isNull())
            return std::nullopt;
        return SectionRow{letter, nameCell};
    }
    if (!code.isEmpty()) {
        const QRegularExpressionMatch m = named.match(code);
        const QChar letter = m.hasMatch() ? sectionLetter(m.captured(1).at(0)) : QChar();
        if (letter.isNull())
            return std::nullopt;
        return SectionRow{letter,
                          nameCell.trimmed().isEmpty() ? m.captured(2).trimmed() : nameCell};
    }
    const QRegularExpressionMatch m = named.match(nameCell.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QChar letter = sectionLetter(m.captured(1).at(0));
    if (letter.isNull())
        return std::nullopt;
    return SectionRow{letter, nameCell};
}

// The dashes that open a ТН ВЭД name ("- - прочие": 2).
int leadingDashes(const QString& name)
{
    int dashes = 0;
    for (const QChar c : name) {
        if (c == u'-' || c == u'\u2013' || c == u'\u2014')
            ++dashes;
        else if (!c.isSpace())
            break;
    }
    return dashes;
}

} // namespace

const HierarchyRules* HierarchyRules::of(int classifier)
{
    static const std::vector<HierarchyRules> all = [] {
        std::vector<HierarchyRules> v;
        for (const Rules& r : rulesTable())
            v.emplace_back(r);
        return v;
    }();
    for (const HierarchyRules& r : all) {
        if (r.m_rules.classifier == classifier)
            return &r;
    }
    return nullptr;
}

QStringList HierarchyRules::supportedTitles()
{
    QStringList titles;
    for (const Rules& r : rulesTable())
        titles << classifierAt(r.classifier).shortTitle;
    return titles;
}

const std::vector<TextColumnWords>& HierarchyRules::textColumnWords() const
{
    return m_rules.words;
}

QString HierarchyRules::sampleCode() const
{
    return QString::fromUtf16(m_rules.sample);
}

namespace
{

struct ParsedCode {
    QChar letter; // the section letter written before the code, if any
    QString code;
    int level = 0;
};

ParsedCode parseCode(const HierarchyRules::Rules& rules, const QString& cell)
{
    QString text = cell.trimmed();
    text.replace(QChar(0x00A0), u' ');
    ParsedCode parsed;
    if (!rules.sectionSets.empty() && text.size() >= 2 && text.at(0).isLetter()) {
        parsed.letter = sectionLetter(text.at(0));
        if (parsed.letter.isNull())
            return {};
        text = text.mid(1).trimmed();
    }
    if (rules.blanksInCode)
        text.remove(u' ');
    parsed.level = rules.level(text);
    parsed.code = std::move(text);
    return parsed;
}

} // namespace

bool HierarchyRules::isCode(const QString& cell) const
{
    return parseCode(m_rules, cell).level > 0;
}

bool HierarchyRules::isCodeCell(const QString& cell) const
{
    if (isCode(cell))
        return true;
    return !m_rules.sectionSets.empty() && !cell.trimmed().isEmpty() &&
           sectionRowOf(cell, QString()).has_value();
}

bool HierarchyRules::isDataRow(const QStringList& cells, int codeColumn) const
{
    const QString code = cells.value(codeColumn);
    if (isCodeCell(code))
        return true;
    if (m_rules.sectionSets.empty() || !code.trimmed().isEmpty())
        return false;
    return std::any_of(cells.begin(), cells.end(), [](const QString& cell) {
        return !cell.trimmed().isEmpty() && sectionRowOf(QString(), cell).has_value();
    });
}

PlacedCodes HierarchyRules::place(const std::vector<PublisherRow>& rows, const QString& file) const
{
    const Rules& rules = m_rules;
    const bool sectioned = !rules.sectionSets.empty();
    const QString title = classifierAt(rules.classifier).shortTitle;
    const int textCount = static_cast<int>(rules.words.size());
    const int deepest = static_cast<int>(levelTitles(rules.classifier).size());
    PlacedCodes out;
    auto refuse = [&](int line, const QString& reason) {
        out.violations.push_back({file, line, reason});
    };

    // Table order: section rows, and the codes with the section row above them.
    struct Entry {
        size_t row;
        ParsedCode parsed;
        QChar sectionAbove;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    QHash<QChar, size_t> tableSections; // letter -> its first row
    std::vector<std::pair<size_t, SectionRow>> sectionRows;
    QChar current;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PublisherRow& row = rows[i];
        const bool blank = row.code.trimmed().isEmpty() && row.name.trimmed().isEmpty() &&
                           std::all_of(row.texts.begin(), row.texts.end(),
                                       [](const QString& t) { return t.trimmed().isEmpty(); });
        if (blank)
            continue;
        if (sectioned) {
            if (std::optional<SectionRow> section = sectionRowOf(row.code, row.name)) {
                current = section->letter;
                if (!tableSections.contains(current))
                    tableSections.insert(current, i);
                sectionRows.emplace_back(i, std::move(*section));
                continue;
            }
        }
        ParsedCode parsed = parseCode(rules, row.code);
        if (parsed.level == 0 && row.code.trimmed().isEmpty()) {
            refuse(row.line, QStringLiteral("в строке нет кода"));
            continue;
        }
        if (parsed.level == 0) {
            refuse(row.line, QStringLiteral("«%1» — не код %2 (коды записываются так: «%3»%4)")
                                 .arg(row.code.trimmed().left(60), title, sampleCode(),
                                      sectioned ? QStringLiteral(", разделы — «A» или «Раздел A»")
                                                : QString()));
            continue;
        }
        entries.push_back({i, std::move(parsed), current});
    }

    // The set of sections that fits the codes best: the divisions it holds, in the sections the
    // table gives them (ОКВЭД of 2001 has other divisions in other sections than that of 2014).
    const SectionSet* set = nullptr;
    bool rangesUsed = false;
    if (sectioned) {
        size_t bestFit = 0;
        for (const SectionSet& candidate : rules.sectionSets) {
            size_t fit = 0;
            for (const Entry& e : entries) {
                const QChar given = !e.parsed.letter.isNull() ? e.parsed.letter : e.sectionAbove;
                const QChar range = candidate.sectionOf(e.parsed.code);
                fit += !range.isNull() && (given.isNull() || given == range) ? 1 : 0;
            }
            if (set == nullptr || fit > bestFit) {
                set = &candidate;
                bestFit = fit;
            }
        }
    }

    // Code order: a parent before its children, the kinds and dashes before the codes they lead.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return entries[a].parsed.code < entries[b].parsed.code;
    });

    struct Placed {
        bool ok = false;
        int level = 0;
        int parent = -1; // entry; -1: the section or nothing
        QChar section;
        QString code; // in the program's form
    };
    std::vector<Placed> placed(entries.size());
    QHash<QString, int> byCode;
    byCode.reserve(static_cast<qsizetype>(entries.size()));
    QString dashHeading;                        // the heading whose ten-digit codes the stack holds
    std::vector<std::pair<int, int>> dashStack; // entry, its dashes
    int lastKind = -1;                          // ОКПД: the last code ending in 0 at level 8
    std::vector<QChar> builtInSections;         // sections added from the set, in order of need
    QHash<QChar, int> builtInLine;

    for (const size_t index : order) {
        const int e = static_cast<int>(index);
        const Entry& entry = entries[index];
        const QString& code = entry.parsed.code;
        const int line = rows[entry.row].line;
        Placed& p = placed[index];
        p.level = entry.parsed.level;
        bool ancestorsLooked = false;

        if (rules.below == Below::NameDashes && code.size() == 10) {
            const auto heading = byCode.constFind(code.left(4));
            if (heading == byCode.constEnd() || !placed[*heading].ok) {
                refuse(line, QStringLiteral("код «%1» не к чему отнести: в таблице нет кода «%2»")
                                 .arg(code, code.left(4)));
                continue;
            }
            if (dashHeading != code.left(4)) {
                dashHeading = code.left(4);
                dashStack.clear();
            }
            const int dashes = leadingDashes(rows[entry.row].name);
            while (!dashStack.empty() && dashStack.back().second >= dashes)
                dashStack.pop_back();
            int parent = dashStack.empty() ? *heading : dashStack.back().first;
            // Deeper than the classifier's levels: beside the code at the deepest level.
            while (placed[parent].level >= deepest)
                parent = placed[parent].parent;
            p.parent = parent;
            p.level = placed[parent].level + 1;
            dashStack.emplace_back(e, dashes);
            ancestorsLooked = true;
        } else if (rules.below == Below::OkpdCategories && code.size() == 12) {
            if (!code.endsWith(u'0') && lastKind >= 0 &&
                QStringView(entries[lastKind].parsed.code).first(8) == QStringView(code).first(8)) {
                p.parent = lastKind;
                p.level = 9;
                ancestorsLooked = true;
            }
        }
        if (!ancestorsLooked) {
            for (const QString& candidate : rules.ancestors(code)) {
                const auto it = byCode.constFind(candidate);
                if (it != byCode.constEnd() && placed[*it].ok && placed[*it].level < p.level) {
                    p.parent = *it;
                    break;
                }
            }
        }

        if (p.parent >= 0) {
            p.section = placed[p.parent].section;
            if (!entry.parsed.letter.isNull() && entry.parsed.letter != p.section) {
                refuse(line,
                       QStringLiteral("код «%1» записан в разделе %2, а код «%3», под которым он "
                                      "стоит, — в разделе %4")
                           .arg(code, QString(entry.parsed.letter), entries[p.parent].parsed.code,
                                QString(p.section)));
                continue;
            }
        } else if (sectioned) {
            QChar section =
                !entry.parsed.letter.isNull() ? entry.parsed.letter : entry.sectionAbove;
            if (section.isNull()) {
                section = set->sectionOf(code);
                rangesUsed = true;
            }
            if (section.isNull()) {
                refuse(line, QStringLiteral("код «%1» не входит ни в один раздел %2: строки "
                                            "раздела над ним в таблице нет")
                                 .arg(code, set->label()));
                continue;
            }
            if (!tableSections.contains(section) && !builtInLine.contains(section)) {
                if (set->find(section) == nullptr) {
                    refuse(line, QStringLiteral("раздела %1 кода «%2» нет ни в таблице, ни в %3")
                                     .arg(QString(section), code, set->label()));
                    continue;
                }
                builtInSections.push_back(section);
                builtInLine.insert(section, line);
            }
            p.section = section;
        } else if (p.level != 1) {
            const QStringList candidates = rules.ancestors(code);
            refuse(line, QStringLiteral("код «%1» не к чему отнести: в таблице нет кода «%2»")
                             .arg(code, candidates.value(0)));
            continue;
        }
        p.code = rules.letterInCode ? QString(p.section) + u' ' + code : code;
        p.ok = true;
        if (!byCode.contains(code))
            byCode.insert(code, e);
        if (rules.below == Below::OkpdCategories && code.size() == 12 && code.endsWith(u'0'))
            lastKind = e;
    }

    // The rows in the program's form: sections added from the set first, then the table's own
    // rows in table order.
    const auto textsOf = [textCount](const PublisherRow& row) {
        QStringList texts = row.texts.mid(0, textCount);
        while (texts.size() < textCount)
            texts << QString();
        return texts;
    };
    const auto builtInName = [&](QChar letter) {
        const Section* s = set != nullptr ? set->find(letter) : nullptr;
        return s != nullptr ? s->title() : QString();
    };
    std::sort(builtInSections.begin(), builtInSections.end());
    for (const QChar letter : builtInSections) {
        out.rows.push_back(
            QStringList{QString(letter), QStringLiteral("1"), QString(), builtInName(letter)} +
            QStringList(textCount, QString()));
        out.lines.push_back(builtInLine.value(letter));
    }
    std::vector<int> entryOfRow(rows.size(), -1);
    for (size_t e = 0; e < entries.size(); ++e)
        entryOfRow[entries[e].row] = static_cast<int>(e);
    size_t nextSection = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PublisherRow& row = rows[i];
        if (nextSection < sectionRows.size() && sectionRows[nextSection].first == i) {
            const SectionRow& section = sectionRows[nextSection++].second;
            const QString name =
                section.name.trimmed().isEmpty() ? builtInName(section.letter) : section.name;
            out.rows.push_back(
                QStringList{QString(section.letter), QStringLiteral("1"), QString(), name} +
                textsOf(row));
            out.lines.push_back(row.line);
            continue;
        }
        const int e = entryOfRow[i];
        if (e < 0 || !placed[e].ok)
            continue;
        const Placed& p = placed[e];
        const QString parent = p.parent >= 0        ? placed[p.parent].code
                               : p.section.isNull() ? QString()
                                                    : QString(p.section);
        out.rows.push_back(QStringList{p.code, QString::number(p.level), parent, row.name} +
                           textsOf(row));
        out.lines.push_back(row.line);
    }

    if (sectioned && (rangesUsed || !builtInSections.empty())) {
        QStringList notes;
        if (rangesUsed)
            notes << QStringLiteral("разделы кодов определены по границам разделов %1")
                         .arg(set->label());
        if (!builtInSections.empty()) {
            // Runs of letters shown as "A–U", "A, C–F".
            QStringList runs;
            for (size_t i = 0; i < builtInSections.size();) {
                size_t j = i;
                while (j + 1 < builtInSections.size() &&
                       builtInSections[j + 1].unicode() == builtInSections[j].unicode() + 1)
                    ++j;
                QString run(builtInSections[i]);
                if (j > i)
                    run += (j == i + 1 ? QStringLiteral(", ") : QStringLiteral("–")) +
                           QString(builtInSections[j]);
                runs << run;
                i = j + 1;
            }
            const QString letters = runs.join(QStringLiteral(", "));
            notes << QStringLiteral("строк разделов %1 в таблице нет, их наименования взяты из %2")
                         .arg(letters, set->label());
        }
        out.sectionsNote = notes.join(QStringLiteral("; "));
    }
    std::stable_sort(out.violations.begin(), out.violations.end(),
                     [](const Violation& a, const Violation& b) { return a.line < b.line; });
    return out;
}

} // namespace ravk::admin
