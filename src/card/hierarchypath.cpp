#include "hierarchypath.h"

#include "classifier/classifiers.h"
#include "classifier/statements.h"
#include "platform/db/database.h"

namespace ravk
{

namespace
{

// One ancestor read during the walk. A parent missing from the table reads as an empty row:
// empty code and name, level 0, so that no level test matches it.
struct Ancestor {
    QString code;
    QString name;
    QString parent;
    int level = 0;
};

Ancestor readAncestor(const RecordSet& rows)
{
    Ancestor a;
    if (rows.isEmpty())
        return a;
    a.code = rows.textAt(0, 0);
    a.name = rows.textAt(0, 1);
    if (rows.columnCount() >= 4) {
        a.parent = rows.textAt(0, 2);
        bool ok = false;
        const int level = rows.at(0, 3).toInt(&ok);
        a.level = ok ? level : 0;
    }
    return a;
}

Ancestor pathStep(const Database& db, const QString& table, const QString& code)
{
    return readAncestor(db.query(sql::pathStepByCode(table, code)));
}

Ancestor codeAndName(const Database& db, const QString& table, const QString& code)
{
    return readAncestor(db.query(sql::codeAndNameByCode(table, code)));
}

} // namespace

void HierarchyPath::setLevelTitles(int classifier)
{
    const QStringList& titles = levelTitles(classifier);
    for (int r = 0; r < titles.size() && r < kRows; ++r)
        m_rows[static_cast<size_t>(r)][TitleColumn] = titles[r];
}

void HierarchyPath::show(const Database& db, const QString& table, int classifier,
                         const QString& code, int level, const QString& parent, const QString& name)
{
    m_classifier = classifier;
    setLevelTitles(classifier);
    if (level < 1 || level > kRows)
        return;

    const int L = level;
    m_viewerRow = L - 1;
    for (int r = L; r < kRows; ++r)
        clearRow(r);
    putCodeAndName(L - 1, code, name);
    if (L == 1)
        return;

    // The same parent as the code shown before: the rows above are already right. A level-5
    // code may hang directly from level 3, so its parent may also stand in row 2.
    if (parent == cell(L - 2, CodeColumn) || (L == 5 && parent == cell(2, CodeColumn)))
        return;

    if (L == 2) {
        const Ancestor top = codeAndName(db, table, parent);
        putCodeAndName(0, top.code, top.name);
        return;
    }

    // Walk up. A level skipped on the way (a parent more than one level up) leaves its row
    // empty, its title included.
    Ancestor a = pathStep(db, table, parent);
    for (int r = L - 2; r >= 2; --r) {
        if (a.level == r + 1) {
            putCodeAndName(r, a.code, a.name);
            a = pathStep(db, table, a.parent);
        } else {
            clearRow(r);
        }
    }
    if (a.level == 2) {
        putCodeAndName(1, a.code, a.name);
        a = codeAndName(db, table, a.parent);
    } else {
        clearRow(1);
    }
    putCodeAndName(0, a.code, a.name);
}

QString HierarchyPath::cell(int row, int column) const
{
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return QString();
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

int HierarchyPath::rowCount() const
{
    if (m_classifier < 0 || m_classifier >= kClassifierCount)
        return 0;
    return static_cast<int>(levelTitles(m_classifier).size());
}

void HierarchyPath::clearRow(int row)
{
    for (QString& c : m_rows[static_cast<size_t>(row)])
        c.clear();
}

void HierarchyPath::putCodeAndName(int row, const QString& code, const QString& name)
{
    Row& r = m_rows[static_cast<size_t>(row)];
    r[CodeColumn] = code;
    r[NameColumn] = name;
}

} // namespace ravk
