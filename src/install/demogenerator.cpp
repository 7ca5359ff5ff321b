/*
 * Generates demonstration classifier tables whose codes follow each classifier's own layout.
 * schemeFor gives each classifier a template and per-level rules, and planFor decides how many
 * codes each level gets so that the total reaches the requested count. generateDemoClassifier then
 * builds the levels top down: allocate spreads each level's codes over its parents, makeChild
 * builds each code, and makeRow turns it into a row. TNVD and TNVDR can also get one extra parent
 * with thousands of children, and a units side table is added where extraUnitsLevel asks for one.
 * OK_P and OK_D take a flat path with check digits and two side tables instead. Names and texts
 * come from small word lists picked by a deterministic hash, so the same index and row always give
 * the same text.
 */
#include "demogenerator.h"

#include "classifier/classifiers.h"

#include <algorithm>
#include <cmath>

namespace ravk::admin
{

namespace
{

// How the codes of one level are made from their parent's. Most conventions are a fixed-width
// template (`A 0000000`, `00 0000`) in which each level fills its own digits; the code of a
// level is the template cut to the level's length. A few append to the parent's code instead.
struct LevelRule {
    int pos = -1;        // first character of the level's digits in the template; -1: appended
    int width = 1;       // digits of the level (0: the number unpadded)
    int base = 1;        // value of the first child
    int cap = 9;         // children per parent (per level when `global`)
    int length = 0;      // length of the code; 0: the whole template
    bool letter = false; // the value is a Latin capital letter
    bool global = false; // numbered across the whole level, not per parent (OKPD classes)
    QString fresh;       // a template that restarts here instead of the parent's
};

// Level 1 gets at most topCount codes under the root template. The wide fields describe one extra
// parent on level wideLevel-1 whose children append wideWidth digits, counting from wideBase.
struct Scheme {
    QString root;
    std::vector<LevelRule> levels;
    int topCount = 10;
    int wideLevel = 0; // level that may get one very wide parent
    int wideWidth = 0;
    int wideBase = 0;
    int wideCap = 0;
};

LevelRule rule(int pos, int width, int base, int cap, int length = 0)
{
    LevelRule r;
    r.pos = pos;
    r.width = width;
    r.base = base;
    r.cap = cap;
    r.length = length;
    return r;
}

LevelRule letterRule(int pos, int length = 0)
{
    // Base 0 and cap 26 make the values 0..25, which valueText turns into 'A'..'Z'.
    LevelRule r = rule(pos, 1, 0, 26, length);
    r.letter = true;
    return r;
}

Scheme schemeFor(int index)
{
    Scheme s;
    // An index not listed here gets an empty Scheme with no root and no levels.
    switch (index) {
    case OKDP_VD:
        s.root = QStringLiteral("A 0000");
        // Traced on root "A 0000": level 1 gives "A", value 1 at pos 2 cut to 4 gives "A 01", then
        // "A 011", then "A 0111".
        s.levels = {letterRule(0, 1), rule(2, 2, 1, 99, 4), rule(4, 1, 1, 9, 5),
                    rule(5, 1, 1, 9, 6)};
        s.topCount = 21;
        break;
    case OKDP:
        s.root = QStringLiteral("A 0000000");
        s.levels = {letterRule(0),    rule(2, 2, 1, 99), rule(4, 1, 1, 9),
                    rule(5, 1, 1, 9), rule(6, 2, 1, 99), rule(8, 1, 1, 9)};
        s.topCount = 21;
        break;
    case OKP:
        s.root = QStringLiteral("00 0000");
        s.levels = {rule(0, 2, 1, 99), rule(3, 1, 1, 9), rule(4, 1, 1, 9), rule(5, 1, 1, 9)};
        s.topCount = 20;
        break;
    case OKONX:
        s.root = QStringLiteral("00000");
        // Level 1 has no length, so every code keeps all five characters: "10000", then "11100"
        // for the first child (values 110..999).
        s.levels = {rule(0, 1, 1, 9), rule(1, 3, 110, 890)};
        s.topCount = 9;
        break;
    case OKVED:
        // Value 1 at pos 5 of "A 01.00.00", cut to 6 characters, gives "A 01.1".
        s.root = QStringLiteral("A 00.00.00");
        s.levels = {letterRule(0, 1),    rule(2, 2, 1, 99, 4), rule(5, 1, 1, 9, 6),
                    rule(6, 1, 1, 9, 7), rule(8, 1, 1, 9, 9),  rule(9, 1, 1, 9, 10)};
        s.topCount = 21;
        break;
    case OKOF:
        s.root = QStringLiteral("00 0000000");
        s.levels = {rule(0, 1, 1, 9), rule(1, 1, 1, 9), rule(3, 3, 100, 900), rule(6, 1, 1, 9),
                    rule(7, 2, 1, 99)};
        s.topCount = 9;
        break;
    case OKZ:
        s.root = QStringLiteral("0000");
        s.levels = {rule(0, 1, 1, 9, 1), rule(1, 1, 1, 9, 2), rule(2, 1, 1, 9, 3),
                    rule(3, 1, 1, 9, 4)};
        s.topCount = 9;
        break;
    case TNVD:
        s.root = QStringLiteral("0000000000");
        s.levels = {rule(0, 2, 1, 97, 2), rule(2, 2, 1, 99, 4), rule(4, 2, 10, 90, 6),
                    rule(6, 1, 1, 9, 10)};
        s.topCount = 20;
        // The wide parent sits on level 3 (6 characters) and its children append four digits,
        // 0000..9999, which gives ten-character codes.
        s.wideLevel = 4;
        s.wideWidth = 4;
        s.wideBase = 0;
        s.wideCap = 10000;
        break;
    case ENAO:
        // With no root every code is appended to its parent's: "1".."99" unpadded, then "100",
        // "101", then "10000".
        s.levels = {rule(-1, 0, 1, 99), rule(-1, 2, 0, 100), rule(-1, 2, 0, 100)};
        s.topCount = 12;
        break;
    case TNVDR:
        s.root = QStringLiteral("0000000000");
        s.levels = {rule(0, 2, 1, 97, 2), rule(2, 2, 1, 99, 4), rule(4, 2, 1, 99),
                    rule(6, 1, 1, 9),     rule(7, 1, 1, 9),     rule(8, 2, 1, 99)};
        s.topCount = 20;
        // The wide parent is on level 2 (4 characters), and its children append six digits
        // starting at 000001.
        s.wideLevel = 3;
        s.wideWidth = 6;
        s.wideBase = 1;
        s.wideCap = 999999;
        break;
    case EKPS:
        s.root = QStringLiteral("0000");
        // Codes are "10".."99", then four digits under each.
        s.levels = {rule(0, 2, 10, 90, 2), rule(2, 2, 1, 99, 4)};
        s.topCount = 15;
        break;
    case OKPD: {
        LevelRule classes = rule(0, 2, 1, 99, 2);
        classes.global = true;
        classes.fresh = QStringLiteral("00.00.00.000");
        s.levels = {letterRule(-1),      letterRule(-1),         classes,
                    rule(3, 1, 1, 9, 4), rule(4, 1, 1, 9, 5),    rule(6, 1, 1, 9, 7),
                    rule(7, 1, 1, 9, 8), rule(9, 2, 11, 89, 12), rule(11, 1, 1, 9, 12)};
        s.topCount = 21;
        break;
    }
    default:
        break;
    }
    return s;
}

// tmpl is the filled template from which the children cut their codes. A level-1 node's parent is
// empty, because the root's code is empty.
struct Node {
    QString tmpl;
    QString code;
    QString parent;
    int level = 1;
    int section = 0; // position of the level-1 ancestor
};

QString valueText(const LevelRule& r, int value)
{
    // A letter value is an offset from 'A'. Width 0 prints the number as it is, and any other
    // width pads it with zeros: 7 at width 2 is "07".
    if (r.letter)
        return QString(QChar(u'A' + value));
    if (r.width == 0)
        return QString::number(value);
    return QStringLiteral("%1").arg(value, r.width, 10, QLatin1Char('0'));
}

Node makeChild(const Node& parent, const LevelRule& r, int value, int level)
{
    Node n;
    n.level = level;
    n.parent = parent.code;
    n.section = parent.section;
    const QString text = valueText(r, value);
    // An appended level builds on the parent's visible code. A template level instead writes into
    // the parent's full template, so that deeper levels keep the digits of all their ancestors.
    if (r.pos < 0) {
        n.tmpl = parent.code + text;
        n.code = n.tmpl;
    } else {
        n.tmpl = r.fresh.isEmpty() ? parent.tmpl : r.fresh;
        // Exactly as many characters are replaced as the value has, so the template keeps its
        // length.
        n.tmpl.replace(r.pos, static_cast<qsizetype>(text.size()), text);
        n.code = r.length > 0 ? n.tmpl.left(r.length) : n.tmpl;
    }
    return n;
}

// Spreads `total` children over parents as evenly as their room allows.
std::vector<int> allocate(long long total, const std::vector<int>& caps)
{
    // Works in rounds: each round gives each parent that still has room up to remaining/open (at
    // least 1) more children. Example, total 10 and caps {9,2,9}: round one gives {3,2,3}, round
    // two gives {4,2,4}. Anything beyond the sum of the caps is dropped.
    std::vector<int> given(caps.size(), 0);
    long long remaining = total;
    while (remaining > 0) {
        long long open = 0;
        for (size_t i = 0; i < caps.size(); ++i)
            open += given[i] < caps[i] ? 1 : 0;
        if (open == 0)
            break;
        const long long share = std::max<long long>(1, remaining / open);
        for (size_t i = 0; i < caps.size() && remaining > 0; ++i) {
            const long long add =
                std::min<long long>({share, static_cast<long long>(caps[i] - given[i]), remaining});
            if (add > 0) {
                given[i] += static_cast<int>(add);
                remaining -= add;
            }
        }
    }
    return given;
}

// OKPD shows both forms of section: odd sections have level-2 subsections (`DA`), the others
// hold their classes directly, with level 2 skipped.
bool hasSubsections(int index, int section)
{
    // section is the zero-based position of the level-1 ancestor, so the second section ("B") has
    // subsections and the first ("A") does not.
    return index == OKPD && section % 2 == 1;
}

long long parentCount(int index, int level0, const std::vector<long long>& counts)
{
    // level0 is the zero-based level. With 21 sections, the 10 odd ones parent the subsections,
    // and the classes hang from the subsections plus the 11 sections that have none.
    if (index == OKPD && level0 == 1)
        return counts[0] / 2;
    if (index == OKPD && level0 == 2)
        return counts[1] + (counts[0] - counts[0] / 2);
    return counts[static_cast<size_t>(level0 - 1)];
}

// Codes per level for a growth factor `f`: each level has about f children per parent.
std::vector<long long> plan(int index, const Scheme& s, long long top, double f)
{
    // Each level gets round(parents * f), kept between 1 and the room its parents have (a global
    // level's room is its cap alone). OKZ with top 9 and f = 2 gives 9, 18, 36, 72.
    std::vector<long long> counts(s.levels.size(), 0);
    counts[0] = std::min<long long>(top, s.levels[0].cap);
    for (size_t l = 1; l < s.levels.size(); ++l) {
        const long long parents = parentCount(index, static_cast<int>(l), counts);
        const LevelRule& r = s.levels[l];
        const long long room = r.global ? r.cap : parents * r.cap;
        counts[l] = std::clamp<long long>(std::llround(static_cast<double>(parents) * f), 1,
                                          std::max<long long>(1, room));
    }
    return counts;
}

long long sum(const std::vector<long long>& v)
{
    long long t = 0;
    for (long long x : v)
        t += x;
    return t;
}

std::vector<long long> planFor(int index, const Scheme& s, long long target)
{
    // Level 1 starts small when the target is small: OKZ with a target of 100 gives min(9, 100/4)
    // = 9.
    long long top = std::min<long long>(
        s.topCount, std::max<long long>(1, target / static_cast<long long>(s.levels.size())));
    if (index == ENAO || index == OKPD)
        top = s.topCount; // the special subtrees and both kinds of section need them all
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The first attempt goes on only if the current top can reach the target at all. Otherwise
        // top is raised to the level-1 cap, and the second attempt runs whatever the result. When
        // even that cannot reach the target, the plan sums to less than it.
        if (sum(plan(index, s, top, 1e6)) >= target || attempt == 1) {
            double lo = 0.0;
            double hi = 1e6;
            // Bisection: after 100 halvings, hi is close to the smallest growth factor whose plan
            // reaches the target.
            for (int i = 0; i < 100; ++i) {
                const double mid = (lo + hi) / 2;
                (sum(plan(index, s, top, mid)) >= target ? hi : lo) = mid;
            }
            std::vector<long long> counts = plan(index, s, top, hi);
            long long excess = sum(counts) - target;
            // Codes over the target are taken from the deepest level upward. Each level keeps at
            // least one code, and level 1 is never trimmed.
            for (size_t l = counts.size(); l-- > 1 && excess > 0;) {
                const long long cut = std::min(excess, counts[l] - 1);
                counts[l] -= cut;
                excess -= cut;
            }
            return counts;
        }
        top = s.levels[0].cap;
    }
    return {};
}

// Vocabulary of the demonstration names.
const QStringList& actions(int index)
{
    // OK_P draws on professions, OK_D on posts, and every other classifier on the common actions.
    static const QStringList common{
        QStringLiteral("Производство"),     QStringLiteral("Выращивание"),
        QStringLiteral("Торговля оптовая"), QStringLiteral("Ремонт"),
        QStringLiteral("Обработка"),        QStringLiteral("Хранение"),
        QStringLiteral("Перевозка"),        QStringLiteral("Добыча"),
        QStringLiteral("Испытание"),        QStringLiteral("Монтаж"),
        QStringLiteral("Разработка"),       QStringLiteral("Переработка")};
    static const QStringList professions{
        QStringLiteral("Слесарь-ремонтник"), QStringLiteral("Токарь"),
        QStringLiteral("Оператор"),          QStringLiteral("Машинист"),
        QStringLiteral("Монтажник"),         QStringLiteral("Сварщик"),
        QStringLiteral("Наладчик"),          QStringLiteral("Аппаратчик"),
        QStringLiteral("Контролер")};
    static const QStringList posts{QStringLiteral("Инженер по эксплуатации"),
                                   QStringLiteral("Мастер участка"),
                                   QStringLiteral("Начальник отдела"),
                                   QStringLiteral("Специалист по учету"),
                                   QStringLiteral("Экономист"),
                                   QStringLiteral("Техник"),
                                   QStringLiteral("Руководитель группы")};
    if (index == OK_P)
        return professions;
    if (index == OK_D)
        return posts;
    return common;
}

const QStringList& objects()
{
    static const QStringList list{QStringLiteral("зерновых культур"),
                                  QStringLiteral("металлических изделий"),
                                  QStringLiteral("электрического оборудования"),
                                  QStringLiteral("древесины и изделий из нее"),
                                  QStringLiteral("химических веществ"),
                                  QStringLiteral("текстильных материалов"),
                                  QStringLiteral("пищевых продуктов"),
                                  QStringLiteral("транспортных средств"),
                                  QStringLiteral("строительных материалов"),
                                  QStringLiteral("программного обеспечения"),
                                  QStringLiteral("медицинских изделий"),
                                  QStringLiteral("бумаги и картона"),
                                  QStringLiteral("стекла и керамики"),
                                  QStringLiteral("резиновых и пластмассовых изделий")};
    return list;
}

// Added to every demonstration name and to side-table names, so demo rows can always be told from
// real ones.
const QString kDemoMark = QStringLiteral(" (демо)");

QString word(const QStringList& list, quint32 h)
{
    // Different shifts of one hash pick independent-looking words from the same list.
    return list.at(static_cast<qsizetype>(h % static_cast<quint32>(list.size())));
}

quint32 mix(quint32 x)
{
    // A 32-bit xor-shift-multiply hash. It has no state, so its output depends only on its input.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

} // namespace

QString demoName(int index, int row, int level)
{
    // Row 31: 31 % 7 == 3, so it gets the long name, even though 31 % 5 == 1 as well.
    const quint32 h = mix(static_cast<quint32>(row) * 31U + static_cast<quint32>(index));
    const QStringList& obj = objects();
    QString name = word(actions(index), h) + QLatin1Char(' ') + word(obj, h >> 8);
    if (row % 7 == 3) {
        // Long names, to show how the panels wrap and cut them.
        name += QStringLiteral(", включая ") + word(obj, h >> 12) + QStringLiteral(", ") +
                word(obj, h >> 16) + QStringLiteral(" и ") + word(obj, h >> 20) +
                QStringLiteral(", не включенных в другие группировки");
    } else if (row % 5 == 1) {
        name += QStringLiteral(", кроме ") + word(obj, h >> 12);
    }
    if (index == TNVDR && level >= 3)
        name = QStringLiteral("- ").repeated(level - 2) + name.at(0).toLower() + name.mid(1);
    if (row == 0)
        name = QStringLiteral("ДЕМОНСТРАЦИОННЫЕ ДАННЫЕ. ") + name;
    return name + kDemoMark;
}

QString demoText(int row, int column)
{
    // Only one cell in three has text: row 4, column 2 does ((4 + 2) % 3 == 0), and row 4, column
    // 1 stays empty.
    if ((row + column) % 3 != 0)
        return QString();
    const quint32 h = mix(static_cast<quint32>(row) * 131U + static_cast<quint32>(column));
    const QStringList& obj = objects();
    // Even columns take the "includes" wording and odd columns the "excludes" wording. Even rows
    // then break the line, and odd rows go on after a space.
    QString text = (column % 2 == 0 ? QStringLiteral("Эта группировка включает: ")
                                    : QStringLiteral("Эта группировка не включает: ")) +
                   word(obj, h) + QStringLiteral(", ") + word(obj, h >> 8) + QLatin1Char('.');
    if (row % 2 == 0)
        text += QLatin1Char('\n');
    else
        text += QLatin1Char(' ');
    text += QStringLiteral(
        "Текст приведен для примера и не является официальным. Демонстрационные данные.");
    return text;
}

namespace
{

QStringList mainColumns(int index)
{
    // The four fixed columns come first, so makeRow's code, level, parent, name order matches
    // them, and the text-column count is the column count minus 4.
    return QStringList{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"), QStringLiteral("REL_KOD"),
                       QStringLiteral("INTERPRET")} +
           demoTextColumnNames(index);
}

QStringList makeRow(int index, const Node& n, int row, int textColumns)
{
    QStringList r{n.code, QString::number(n.level), n.parent, demoName(index, row, n.level)};
    for (int c = 0; c < textColumns; ++c)
        r << demoText(row, c);
    return r;
}

const QStringList& units()
{
    static const QStringList list{
        QStringLiteral("шт"),      QStringLiteral("кг"), QStringLiteral("л"),
        QStringLiteral("м2"),      QStringLiteral("м3"), QStringLiteral("пар"),
        QStringLiteral("1000 шт"), QStringLiteral("г"),  QStringLiteral("кар")};
    return list;
}

// A check digit in the manner of the personnel classifiers: weights 1, 2, 3, ... modulo 11,
// retried with weights 3, 4, 5, ... when the first gives 10.
int checkDigit(const QString& digits)
{
    // Example "10001": 1·1 + 1·5 = 6, so the check digit is 6. When both weightings give 10, the
    // digit is 0.
    for (int start : {1, 3}) {
        int total = 0;
        for (int i = 0; i < digits.size(); ++i)
            total += (digits.at(i).digitValue()) * (start + i);
        const int d = total % 11;
        if (d < 10)
            return d;
    }
    return 0;
}

ClassifierData generatePersonnel(int index, int codes)
{
    // OK_P: `11442 5 01` (number, check digit, handbook issue); OK_D: `20001 5 2` (category).
    const bool professions = index == OK_P;
    // The codes are first, first+1, … and the count is clamped so that every number stays within
    // 99999. That gives at most 89999 OK_P codes.
    const int first = professions ? 10001 : 20001;
    const int count = std::clamp(codes, 1, 99999 - first + 1);
    const QString key = professions ? QStringLiteral("OK_P") : QStringLiteral("OK_D");
    ClassifierData data;
    data.table = tableNameAt(index);
    data.columns = mainColumns(index);
    data.rows.reserve(static_cast<size_t>(count));

    // Its keys ("01".."12" for OK_P, "1".."3" for OK_D) are the same values as the tails of the
    // codes made below.
    SideTableData lookup; // ETKC issues or KT categories
    SideTableData okz;
    okz.name = data.table + QStringLiteral("_OKZ");
    okz.columns = sideTableColumns({QStringLiteral("_OKZ"), key});
    const int groups = professions ? 12 : 3;
    if (professions) {
        lookup.name = data.table + QStringLiteral("_ETKC");
        lookup.columns = sideTableColumns({QStringLiteral("_ETKC"), key});
        for (int i = 1; i <= groups; ++i) {
            lookup.rows.push_back({QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("ЕТКС, выпуск %1: %2")
                                           .arg(i)
                                           .arg(word(objects(), mix(static_cast<quint32>(i)))) +
                                       kDemoMark});
        }
    } else {
        lookup.name = data.table + QStringLiteral("_KT");
        lookup.columns = sideTableColumns({QStringLiteral("_KT"), key});
        lookup.rows.push_back({QStringLiteral("1"), QStringLiteral("Руководители") + kDemoMark});
        lookup.rows.push_back({QStringLiteral("2"), QStringLiteral("Специалисты") + kDemoMark});
        lookup.rows.push_back({QStringLiteral("3"),
                               QStringLiteral("Технические исполнители (служащие)") + kDemoMark});
    }

    for (int k = 0; k < count; ++k) {
        const QString number = QString::number(first + k);
        // The groups go round in order. The first OK_P code is "10001 6 01" and the first OK_D
        // code is "20001 7 1".
        const int group = 1 + k % groups;
        const QString tail = professions ? QStringLiteral("%1").arg(group, 2, 10, QLatin1Char('0'))
                                         : QString::number(group);
        const QString code = number + QLatin1Char(' ') + QString::number(checkDigit(number)) +
                             QLatin1Char(' ') + tail;
        data.rows.push_back({code, QStringLiteral("1"), QString(), demoName(index, k, 1)});
        // Four codes out of five get an OKZ row, each with a pseudo-random code from 1000 to 9999.
        if (k % 5 != 4) {
            const int okzCode = 1000 + static_cast<int>(mix(static_cast<quint32>(k)) % 9000U);
            okz.rows.push_back({code, QString::number(okzCode),
                                QStringLiteral("Группа занятий %1").arg(okzCode) + kDemoMark});
        }
    }
    data.sideTables = {lookup, okz};
    return data;
}

} // namespace

QStringList demoTextColumnNames(int index)
{
    QStringList names;
    // One name per text column of the classifier. Unnamed columns become GROUP_NAME for OKONX and
    // PRIM for the others.
    for (const TextColumn& c : textColumns(index)) {
        if (!c.name.isEmpty())
            names << c.name;
        else if (index == OKONX)
            names << QStringLiteral("GROUP_NAME");
        else
            names << QStringLiteral("PRIM");
    }
    return names;
}

ClassifierData generateDemoClassifier(int index, int codes)
{
    if (index == OK_P || index == OK_D)
        return generatePersonnel(index, codes);

    const Scheme s = schemeFor(index);
    // The target is at least one code per level.
    const long long target = std::max(codes, static_cast<int>(s.levels.size()));
    long long wide = 0;
    // The wide block is made only for a target of at least 20000. Its size is max(10000,
    // target/4), capped: TNVD with 100000 gets 10000. The plan covers the rest, minus one for the
    // wide parent itself.
    if (s.wideLevel > 0 && target >= 20000)
        wide = std::min<long long>(s.wideCap, std::max<long long>(10000, target / 4));
    const std::vector<long long> counts = planFor(index, s, target - (wide > 0 ? wide + 1 : 0));

    ClassifierData data;
    data.table = tableNameAt(index);
    data.columns = mainColumns(index);
    const int textCount = static_cast<int>(data.columns.size()) - 4;
    data.rows.reserve(static_cast<size_t>(target));

    std::vector<std::vector<Node>> levels(s.levels.size());
    Node root;
    root.tmpl = s.root;
    Node wideParent;
    bool haveWide = false;
    int row = 0;

    // The rows are emitted level by level, all of level 1 first, so a parent's row always comes
    // before its children's.
    for (size_t l = 0; l < s.levels.size(); ++l) {
        const LevelRule& r = s.levels[l];
        const int level = static_cast<int>(l) + 1;
        std::vector<const Node*> parents;
        if (l == 0) {
            parents.push_back(&root);
        } else if (index == OKPD && l == 1) {
            // OKPD subsections hang only from sections with an odd position.
            for (const Node& n : levels[0])
                if (hasSubsections(index, n.section))
                    parents.push_back(&n);
        } else if (index == OKPD && l == 2) {
            // Classes hang from the subsections or, where a section has none, from the section.
            size_t sub = 0;
            // This works because the subsections were made section by section and inherit their
            // section, so levels[1] is ordered by section.
            for (const Node& n : levels[0]) {
                if (!hasSubsections(index, n.section)) {
                    parents.push_back(&n);
                    continue;
                }
                for (; sub < levels[1].size() && levels[1][sub].section == n.section; ++sub)
                    parents.push_back(&levels[1][sub]);
            }
        } else {
            for (const Node& n : levels[l - 1])
                parents.push_back(&n);
        }
        // A level with no parents ends the tree, and no deeper level is built.
        if (parents.empty())
            break;

        std::vector<int> caps(parents.size(), r.cap);
        if (index == ENAO && l == 1) {
            // The rules treat these two codes specially: the subtree of `1` is its children
            // `100` and `101` and theirs, the subtree of `10` is `1000` and its children.
            for (size_t i = 0; i < parents.size(); ++i) {
                if (parents[i]->code == QLatin1String("1"))
                    caps[i] = 2;
                else if (parents[i]->code == QLatin1String("10"))
                    caps[i] = 1;
            }
        }
        const bool wideHere = wide > 0 && level == s.wideLevel - 1;
        // The wide parent then takes the value after the first parent's last child. In TNVD, with
        // base 10 and five children 10..14, it is 15.
        if (wideHere)
            caps[0] -= 1; // room for the wide parent
        const std::vector<int> given =
            allocate(l == 0 ? std::min<long long>(counts[0], r.cap) : counts[l], caps);

        int global = 0;
        for (size_t p = 0; p < parents.size(); ++p) {
            for (int k = 0; k < given[p]; ++k) {
                // A global level keeps counting across parents (OKPD classes 01, 02, … across
                // sections). Other levels restart at base under each parent.
                const int value = r.base + (r.global ? global++ : k);
                Node n = makeChild(*parents[p], r, value, level);
                // A level-1 node records its own position. Deeper nodes copy the section of their
                // parent in makeChild.
                if (l == 0)
                    n.section = static_cast<int>(levels[0].size());
                data.rows.push_back(makeRow(index, n, row++, textCount));
                levels[l].push_back(std::move(n));
            }
        }
        if (wideHere) {
            wideParent = makeChild(*parents[0], r, r.base + given[0], level);
            data.rows.push_back(makeRow(index, wideParent, row++, textCount));
            haveWide = true;
        }
    }

    std::vector<QString> wideCodes;
    if (haveWide) {
        // The wide children are not kept in levels, so their codes are collected here for the
        // units table.
        for (long long k = 0; k < wide; ++k) {
            Node n;
            n.level = s.wideLevel;
            n.parent = wideParent.code;
            n.code = wideParent.code + QStringLiteral("%1").arg(static_cast<int>(s.wideBase + k),
                                                                s.wideWidth, 10, QLatin1Char('0'));
            data.rows.push_back(makeRow(index, n, row++, textCount));
            wideCodes.push_back(n.code);
        }
    }

    const int unitLevel = extraUnitsLevel(index);
    if (unitLevel > 0) {
        SideTableData unit;
        unit.name = data.table + QStringLiteral("_UNIT");
        unit.columns = sideTableColumns({QStringLiteral("_UNIT"), QStringLiteral("K_O_D")});
        int k = 0;
        auto addUnit = [&](const QString& code) {
            // The units counter k runs over the codes of the unit level and then over the wide
            // codes, so the gap falls on every fourth code of that combined sequence.
            if (k % 4 != 3) // some codes have no additional unit
                unit.rows.push_back({code, word(units(), mix(static_cast<quint32>(k)))});
            ++k;
        };
        // A unit level deeper than the scheme adds no rows from the levels.
        if (static_cast<size_t>(unitLevel) <= levels.size()) {
            for (const Node& n : levels[static_cast<size_t>(unitLevel - 1)])
                addUnit(n.code);
        }
        if (s.wideLevel == unitLevel) {
            for (const QString& code : wideCodes)
                addUnit(code);
        }
        data.sideTables.push_back(std::move(unit));
    }
    return data;
}

} // namespace ravk::admin
