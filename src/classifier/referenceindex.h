#pragma once

#include "classifier/codereferences.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ravk
{

class Database;

// Which codes of a classifier name a given code in their description texts (the text columns of
// the main table, fifth column on, the ones the description grid shows): the reverse of the
// links in the texts. It lives beside the classifier connection and is built on demand, the first
// time a description is shown with its links, never on a cursor move: two statements over the
// table, then every lookup is a hash lookup and a slice.
//
// Nothing is written to the classifier database, so classifier files made before this index
// existed work unchanged.
class ReferenceIndex
{
  public:
    ReferenceIndex() = default;

    // Reads every code of `table` ("SELECT K_O_D ... ORDER BY K_O_D"), then every row's texts
    // ("SELECT * ...", the columns by position as the description grid reads them) and indexes
    // the references. OK_P and OK_D keep their texts in side tables: they get the finder and no
    // reverse links. Throws DatabaseError; the index is then left as it was.
    void build(const Database& db, int classifier, const QString& table);
    // build() unless the index already holds `table` of `classifier`. A new connection to another
    // database calls clear() first.
    void ensureBuilt(const Database& db, int classifier, const QString& table);
    void clear();
    bool isBuilt() const { return m_built; }
    // Whether the index holds `table` of `classifier`: ensureBuilt() would read nothing.
    bool isBuiltFor(int classifier, const QString& table) const
    {
        return m_built && m_classifier == classifier && m_table == table;
    }

    // The finder over the classifier's codes, for the links in a shown text.
    const CodeReferenceFinder& finder() const { return m_finder; }

    // The codes whose texts name `code`, in code order, without `code` itself; empty for a code
    // that nobody names or that does not exist.
    QStringList referrers(const QString& code) const;
    // Number of (naming code, named code) pairs, each pair once.
    qsizetype linkCount() const { return static_cast<qsizetype>(m_referrers.size()); }

  private:
    CodeReferenceFinder m_finder;
    // The referrers of code i (an index into m_finder.codes()) are
    // m_referrers[m_first[i] .. m_first[i + 1]).
    std::vector<int> m_first;
    std::vector<int> m_referrers;
    QString m_table;
    int m_classifier = -1;
    bool m_built = false;
};

} // namespace ravk
