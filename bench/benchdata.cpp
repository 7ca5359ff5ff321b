/*
 * Builds the classifier the benchmarks run on and installs it. Demo OKVED rows of the requested
 * size are measured with measureShape and kept when shapeFits accepts them; otherwise
 * buildWideTnvd makes a four-level table that is measured in their place. The kept rows fill a
 * BenchClassifier: sorted codes, every third code, the wide parent and its own parent, and the
 * level-1 root nearest a third. They are then written with the installation's key in the given
 * layout and registered, and written again with an empty key in the engine's default layout.
 */
#include "benchdata.h"

#include "classifier/classifiers.h"
#include "install/classifierdata.h"
#include "install/demogenerator.h"
#include "install/installation.h"

#include <QDir>
#include <QHash>
#include <algorithm>

namespace ravk::bench
{

namespace
{

// Column positions in each row: the code, its level as text, and its parent code, which is empty
// for a level-1 code.
constexpr int kCode = 0;
constexpr int kLevel = 1;
constexpr int kParent = 2;

// Counts children per parent, then climbs from every code to its topmost ancestor. When parents
// tie for most children, the winner depends on QHash iteration order, because only a strictly
// larger count replaces it.
Shape measureShape(const admin::ClassifierData& data)
{
    QHash<QString, int> children;
    QHash<QString, QString> parentOf;
    children.reserve(static_cast<qsizetype>(data.rows.size()));
    parentOf.reserve(static_cast<qsizetype>(data.rows.size()));
    for (const QStringList& row : data.rows) {
        parentOf.insert(row[kCode], row[kParent]);
        if (!row[kParent].isEmpty())
            ++children[row[kParent]];
    }
    Shape s;
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        if (it.value() > s.widestChildren) {
            s.widestChildren = it.value();
            s.widestParent = it.key();
        }
    }
    // Every code counts towards the subtree of its level-1 ancestor.
    QHash<QString, QString> rootOf;
    QHash<QString, int> subtree;
    for (const QStringList& row : data.rows) {
        QString code = row[kCode];
        QStringList path;
        // Stops at a code with no parent or at one whose root is already known, and caches every
        // code passed, so each chain is climbed once. A parent that is not itself a row ends the
        // walk and counts as a root.
        while (!parentOf.value(code).isEmpty() && !rootOf.contains(code)) {
            path << code;
            code = parentOf.value(code);
        }
        // A cached code yields its root; a code that ended the walk is its own root, so a root row
        // counts in its own subtree.
        const QString root = rootOf.value(code, code);
        for (const QString& p : path)
            rootOf.insert(p, root);
        ++subtree[root];
    }
    // Only a strictly smaller distance replaces the choice. With 300,000 rows, third is 100,000;
    // subtrees of 95,000 and 104,000 lie 5,000 and 4,000 away, so 104,000 is kept.
    const int third = static_cast<int>(data.rows.size() / 3);
    for (auto it = subtree.cbegin(); it != subtree.cend(); ++it) {
        if (s.nearestRoot.isEmpty() ||
            std::abs(it.value() - third) < std::abs(s.nearestSubtree - third)) {
            s.nearestRoot = it.key();
            s.nearestSubtree = it.value();
        }
    }
    return s;
}

// Judged against the requested count, not the row count. For 300,000 it needs at least 10,000
// children under one code and a subtree between 80,000 and 120,000.
bool shapeFits(const Shape& s, int codes)
{
    const int third = codes / 3;
    return s.widestChildren >= codes / 30 && s.nearestSubtree >= third * 8 / 10 &&
           s.nearestSubtree <= third * 12 / 10;
}

// Zero-padded to two digits: 7 gives "07", and a wider number such as 123 is not cut.
QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Zero-padded to four digits; the clamp on wide keeps the wide code's children within 0000..9999.
QString four(int v)
{
    return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0'));
}

// A commodity classifier in the TNVD code convention (`01`, `0101`, `010110`, `0101101000`) of
// exactly `codes` codes: section `01` holds a third of them, and its code `010110` has a
// thirtieth of them (at most 10,000, the room of four digits) as children.
admin::ClassifierData buildWideTnvd(int codes)
{
    // The 50-code demo table supplies only the columns and side tables. The first four columns are
    // code, level, parent and name, and the rest are text.
    admin::ClassifierData data = admin::generateDemoClassifier(TNVD, 50);
    const int textColumns = static_cast<int>(data.columns.size()) - 4;
    data.rows.clear();
    data.rows.reserve(static_cast<size_t>(codes));
    data.lines.clear();

    constexpr int kSections = 20;
    constexpr int kGroups = 10;    // level 2 per section
    constexpr int kSubgroups = 10; // level 3 per group
    // 20 * (1 + 10 + 100) gives 2,220 codes on levels 1 to 3.
    constexpr int kUpper = kSections * (1 + kGroups + kGroups * kSubgroups);
    const int wide = std::clamp(codes / 30, 10, 10000);
    // For 300,000 codes: wide is 10,000, big 100,000, bigRest 89,889 and otherRest 197,891, which
    // adds up to exactly 300,000 rows. If codes - kUpper - bigRest - wide is negative, otherRest
    // stays 0 and the table holds more than codes rows.
    const int big = std::max(codes / 3, 1 + kGroups + kGroups * kSubgroups + wide);
    // Level-4 codes outside the wide code, spread over the section's other subgroups.
    const int bigRest = big - (1 + kGroups + kGroups * kSubgroups) - wide;
    const int otherRest = std::max(0, codes - kUpper - bigRest - wide);
    const int otherSubgroups = (kSections - 1) * kGroups * kSubgroups;

    int row = 0;
    // row numbers each added code, so every code gets its own demo name and text.
    auto add = [&](const QString& code, int level, const QString& parent) {
        QStringList r{code, QString::number(level), parent, admin::demoName(TNVDR, row, level)};
        for (int c = 0; c < textColumns; ++c)
            r << admin::demoText(row, c);
        data.rows.push_back(std::move(r));
        ++row;
    };

    // Rows in code order, parents first: the order of the table does not matter to the program.
    int bigSlot = 0;
    int otherSlot = 0;
    for (int s = 1; s <= kSections; ++s) {
        const QString section = two(s);
        add(section, 1, QString());
        for (int g = 1; g <= kGroups; ++g) {
            const QString group = section + two(g);
            add(group, 2, section);
            // Subgroup numbers run from 10 to 19, so subgroup codes look like 010110.
            for (int sub = 10; sub < 10 + kSubgroups; ++sub) {
                const QString subgroup = group + two(sub);
                add(subgroup, 3, group);
                int n = 0;
                if (s == 1 && g == 1 && sub == 10) {
                    n = wide;
                } else if (s == 1) {
                    // Section 01's other 99 subgroups share bigRest, and the first ones in loop
                    // order take the remainder. 89,889 gives 907 each, plus one more for the first
                    // 96.
                    const int subgroupSlots = kGroups * kSubgroups - 1;
                    n = bigRest / subgroupSlots + (bigSlot++ < bigRest % subgroupSlots ? 1 : 0);
                } else {
                    // Sections 02 to 20 hold 1,900 subgroups. 197,891 gives 104 each, plus one
                    // more for the first 291.
                    n = otherRest / otherSubgroups +
                        (otherSlot++ < otherRest % otherSubgroups ? 1 : 0);
                }
                for (int k = 0; k < n; ++k)
                    add(subgroup + four(k), 4, subgroup);
            }
        }
    }

    // The additional units of the level-4 codes, three in four of them.
    for (admin::SideTableData& side : data.sideTables) {
        side.rows.clear();
        side.lines.clear();
        int k = 0;
        for (const QStringList& r : data.rows) {
            if (r[kLevel] != QLatin1String("4"))
                continue;
            // The level is compared as text; of every four level-4 codes, the fourth gets no side
            // row.
            if (k++ % 4 != 3)
                side.rows.push_back({r[kCode], QStringLiteral("шт")});
        }
    }
    return data;
}

} // namespace

BenchClassifier buildInstalledClassifier(int codes, QTextStream& log,
                                         const admin::FileLayout& layout)
{
    BenchClassifier c;
    admin::ClassifierData data = admin::generateDemoClassifier(OKVED, codes);
    Shape shape = measureShape(data);
    log << "# generator OKVED(" << codes << "): " << data.rows.size() << " codes, widest level "
        << shape.widestChildren << " children of " << shape.widestParent
        << ", subtree nearest a third: " << shape.nearestSubtree << " codes below "
        << shape.nearestRoot << Qt::endl;
    // On failure the data and the shape are both replaced, so every field below describes the
    // table that is written.
    if (shapeFits(shape, codes)) {
        c.index = OKVED;
        c.origin = QStringLiteral("demo generator, OKVED");
    } else {
        data = buildWideTnvd(codes);
        shape = measureShape(data);
        c.index = TNVD;
        c.origin = QStringLiteral("own TNVD-shaped data (the generator lacks the shape)");
        log << "# own TNVD data: " << data.rows.size() << " codes, widest level "
            << shape.widestChildren << " children of " << shape.widestParent << ", subtree "
            << shape.nearestSubtree << " codes below " << shape.nearestRoot << Qt::endl;
    }

    c.table = data.table;
    c.total = static_cast<int>(data.rows.size());
    c.wideParent = shape.widestParent;
    c.wideChildren = shape.widestChildren;
    c.bigRoot = shape.nearestRoot;
    c.bigSubtree = shape.nearestSubtree;
    QHash<QString, QString> parentOf;
    for (const QStringList& r : data.rows) {
        c.codes << r[kCode];
        c.maxLevel = std::max(c.maxLevel, r[kLevel].toInt());
        // The wide parent's row names its parent; a level-1 wide parent leaves wideGrandParent
        // empty.
        if (r[kCode] == c.wideParent)
            c.wideGrandParent = r[kParent];
    }
    std::sort(c.codes.begin(), c.codes.end());
    // Takes every third sorted code from the first one: 300,000 codes give 100,000.
    for (qsizetype i = 0; i < c.codes.size(); i += 3)
        c.listCodes << c.codes[i];

    const admin::InstallationPaths paths = admin::installationPaths();
    c.key = admin::installedDatabaseKey();
    c.dbPath = paths.classifiersDir + QLatin1Char('/') + c.table + QStringLiteral(".db");
    // The folder must exist before either database is written into it.
    QDir().mkpath(paths.classifiersDir);
    c.layout = layout;
    admin::writeClassifierDatabase(data, c.dbPath, c.key, layout);
    admin::installClassifier(c.table, c.dbPath, QString(), layout.pageSize);
    c.plainPath = paths.classifiersDir + QLatin1Char('/') + c.table + QStringLiteral("-plain.db");
    // Written with an empty key and the default layout, as the floor the keyed copy is measured
    // against.
    admin::writeClassifierDatabase(data, c.plainPath, QByteArray(),
                                   admin::FileLayout::engineDefault());
    return c;
}

} // namespace ravk::bench
