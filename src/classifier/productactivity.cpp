/*
 * Links ОКПД2 product codes to the ОКВЭД2 activity groups and subclasses they are built on. load()
 * reads both tables through readCodes() and hands the rows to the constructor, which hashes the
 * activities by their code without the section letter and keeps a sorted list of product codes
 * from the group level down. activityOf() maps a product to an activity by hashing the first
 * characters of its code. productsOf() and productCountOf() share productRange(), which
 * binary-searches the sorted product list for one activity group.
 */
#include "productactivity.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <algorithm>

namespace ravk
{

namespace
{

constexpr int kGroupLength = 5;    // "01.11"
constexpr int kSubclassLength = 4; // "01.1"
constexpr int kActivitySubclassLevel = 3;
constexpr int kActivityDeepestLevel = 6;

// An ОКВЭД2 code without its section letter: "A 01.11" gives "01.11".
QString withoutSection(const QString& code)
{
    // "A 01.11" has its blank at 1, so mid(2) gives "01.11". A code with no blank comes back
    // unchanged.
    const qsizetype blank = code.indexOf(QLatin1Char(' '));
    return blank < 0 ? code : code.mid(blank + 1);
}

// Expects three columns: code, level and name. The level is read as text and converted, so a
// non-numeric level becomes 0.
std::vector<ProductActivityMap::Code> readCodes(const Database& db, const QString& sql)
{
    RecordSet rows = db.query(QStringList{sql});
    std::vector<ProductActivityMap::Code> out;
    out.reserve(static_cast<size_t>(rows.recordCount()));
    for (int r = 0; r < rows.recordCount(); ++r)
        out.push_back({rows.textAt(r, 0), rows.textAt(r, 1).toInt(), rows.textAt(r, 2)});
    return out;
}

} // namespace

ProductActivityMap::ProductActivityMap(const std::vector<Code>& products,
                                       const std::vector<Code>& activities)
{
    // Only groups (level 4) and subclasses (level 3) are kept. Both are keyed without the section
    // letter so that a product's leading digits can be looked up directly.
    for (const Code& a : activities) {
        if (a.level == kActivityGroupLevel)
            m_groups.insert(withoutSection(a.code), a);
        else if (a.level == kActivitySubclassLevel)
            m_subclasses.insert(withoutSection(a.code), a);
    }
    m_products.reserve(static_cast<qsizetype>(products.size()));
    for (const Code& p : products) {
        // Codes above the group level (lower level numbers) cannot be linked to an activity, so
        // they are neither listed nor counted.
        if (p.level < kProductGroupLevel)
            continue;
        m_products << p.code;
        if (p.level == kProductGroupLevel) {
            ++m_productGroups;
            // For "01.11", left(5) is the whole code, so a group matches only when ОКВЭД2 has that
            // exact group.
            if (m_groups.contains(p.code.left(kGroupLength)))
                ++m_matchedGroups;
        }
    }
    // productRange() relies on this order for lower_bound and for a contiguous run of products per
    // group.
    std::sort(m_products.begin(), m_products.end());
}

ProductActivityMap ProductActivityMap::load(const Database& products, const Database& activities)
{
    return ProductActivityMap(
        readCodes(products, QStringLiteral("SELECT K_O_D, NUM_UR, '' FROM OKPD WHERE NUM_UR >= 5")),
        readCodes(activities, QStringLiteral("SELECT K_O_D, NUM_UR, INTERPRET FROM OKVED WHERE "
                                             "NUM_UR = 3 OR NUM_UR = 4")));
}

double ProductActivityMap::groupShare() const
{
    return m_productGroups == 0 ? 0.0 : double(m_matchedGroups) / m_productGroups;
}

std::optional<ProductActivityMap::Code> ProductActivityMap::activityOf(const QString& productCode,
                                                                       int level) const
{
    if (level < kProductGroupLevel || productCode.size() < kGroupLength)
        return std::nullopt;
    // The group is tried first. For "19.30.1", "19.30" is missing from the groups, so "19.3" is
    // found among the subclasses.
    if (auto it = m_groups.constFind(productCode.left(kGroupLength)); it != m_groups.cend())
        return *it;
    if (auto it = m_subclasses.constFind(productCode.left(kSubclassLength));
        it != m_subclasses.cend())
        return *it;
    return std::nullopt;
}

std::pair<size_t, size_t> ProductActivityMap::productRange(const QString& activityCode,
                                                           int level) const
{
    // "A 01.11.1" at level 5 gives "01.11", so deeper activity codes yield every product of their
    // group.
    const QString group = withoutSection(activityCode).left(kGroupLength);
    if (level < kActivityGroupLevel || level > kActivityDeepestLevel || group.size() < kGroupLength)
        return {0, 0};
    // lower_bound lands on the first code not less than "01.11". find_if then stops at the first
    // code that does not begin with it, e.g. "01.12".
    const auto begin = std::lower_bound(m_products.cbegin(), m_products.cend(), group);
    const auto end = std::find_if(begin, m_products.cend(), [&group](const QString& code) {
        return !code.startsWith(group);
    });
    return {static_cast<size_t>(begin - m_products.cbegin()),
            static_cast<size_t>(end - m_products.cbegin())};
}

QStringList ProductActivityMap::productsOf(const QString& activityCode, int level) const
{
    const auto [begin, end] = productRange(activityCode, level);
    return m_products.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(end - begin));
}

int ProductActivityMap::productCountOf(const QString& activityCode, int level) const
{
    const auto [begin, end] = productRange(activityCode, level);
    return static_cast<int>(end - begin);
}

} // namespace ravk
