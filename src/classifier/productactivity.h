#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ravk
{

class Database;

// ОКПД2 is built on ОКВЭД2: the first five characters of a product's code (its group, "01.11")
// are the group of the activity that makes it, which ОКВЭД2 writes with its section letter
// ("A 01.11"). Where ОКВЭД2 divides a group differently (ОКПД2 19.30 and 85.31) the product
// names an existing ОКВЭД2 subclass by its first four characters ("19.3").
//
// The codes of both sides are held in memory, loaded once: the ОКВЭД2 groups and subclasses
// with their names, and the ОКПД2 codes from the group level down, sorted, so that each answer
// is a hash lookup or a binary search.
class ProductActivityMap
{
  public:
    // A code of one of the two tables and its level; the name only matters for ОКВЭД2.
    struct Code {
        QString code;
        int level = 0;
        QString name;
    };

    // The ОКПД2 group level and the ОКВЭД2 group level.
    static constexpr int kProductGroupLevel = 5;
    static constexpr int kActivityGroupLevel = 4;
    // Below this share of ОКПД2 groups found in ОКВЭД2 the two are not editions that match.
    static constexpr double kMatchingShare = 0.95;

    ProductActivityMap() = default;
    ProductActivityMap(const std::vector<Code>& products, const std::vector<Code>& activities);
    // Reads the codes from the main tables OKPD and OKVED of the two connections. Throws
    // DatabaseError.
    static ProductActivityMap load(const Database& products, const Database& activities);

    // The share of ОКПД2 groups (level 5) whose code is an ОКВЭД2 group; 0 without groups.
    double groupShare() const;
    bool editionsMatch() const { return groupShare() >= kMatchingShare; }

    // The ОКВЭД2 group (or subclass) of an ОКПД2 code at `level`; none above the group level or
    // when neither exists.
    std::optional<Code> activityOf(const QString& productCode, int level) const;
    // The ОКПД2 codes (group level and below) of an ОКВЭД2 code at level 4 to 6, in code order;
    // empty above the group level.
    QStringList productsOf(const QString& activityCode, int level) const;
    int productCountOf(const QString& activityCode, int level) const;

  private:
    std::pair<size_t, size_t> productRange(const QString& activityCode, int level) const;

    QStringList m_products; // sorted
    int m_productGroups = 0;
    int m_matchedGroups = 0;
    // By the code without its section letter ("01.11", "19.3").
    QHash<QString, Code> m_groups;
    QHash<QString, Code> m_subclasses;
};

} // namespace ravk
