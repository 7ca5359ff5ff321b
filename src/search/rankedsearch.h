#pragma once

#include "classifier/nameindex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ravk
{

class Database;

// Why a code was found, best first. The search line lists its matches in this order and, within
// one kind, higher levels first, then in code order.
enum class MatchKind : quint8 {
    Code,        // the typed text is the code (in any of the classifier's spellings)
    CodeStart,   // the code begins with the typed text
    WordStart,   // every typed word begins a word of the name, in any order
    InsideWord,  // every typed word stands in the name, some inside a word
    Description, // every typed word stands in the description texts
};

struct SearchMatch {
    int id = 0; // the code's number in the name index
    MatchKind kind = MatchKind::Code;

    friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};

// One row of the list of matches, ready to show.
struct SearchRow {
    int id = 0;
    QString code;
    QString name;
    int level = 0;
    MatchKind kind = MatchKind::Code;
    std::pair<int, int> codeMark{0, 0};   // (position, length) of the code shown in bold
    QList<std::pair<int, int>> nameMarks; // (position, length) of the name, in order, apart
};

// One search of the search line over a name index: the typed text, and the codes found so far in
// the order shown. It runs in stages, cheapest first, so that the first rows can be shown before
// the slower kinds of matches are looked for; each code is found once, by its best kind.
class RankedSearch
{
  public:
    RankedSearch(std::shared_ptr<const NameIndex> index, const QString& typed);

    const QString& text() const { return m_typed; }
    const QStringList& words() const { return m_words; }
    // A single character is looked for among the codes only: as a word it would match nearly
    // every name.
    bool codesOnly() const { return m_codesOnly; }

    // The code the text is, the codes that begin with it, the names whose words begin with the
    // typed words: all from the index.
    void findCodesAndWordStarts();
    // The names in which the typed words stand inside words: from the index too.
    void findInsideWords();
    // The description texts (the text columns from the fifth on), read from `db`, every row of
    // `table`. False when `cancelled` said so before the end; the matches are then left as they
    // were. Throws DatabaseError.
    bool findInDescriptions(const Database& db, const QString& table,
                            const std::function<bool()>& cancelled);

    // Every match so far, in the order shown.
    const std::vector<SearchMatch>& matches() const { return m_matches; }
    // Match `i` as a row, with the parts to show in bold.
    SearchRow row(size_t i) const;

  private:
    // Appends the codes of `ids` (ascending) not found before.
    void take(const std::vector<int>& ids, MatchKind kind);
    bool taken(int id) const { return (m_taken[static_cast<size_t>(id) >> 6] >> (id & 63)) & 1; }

    std::shared_ptr<const NameIndex> m_index;
    QString m_typed;
    QStringList m_words;
    bool m_codesOnly = false;
    std::vector<SearchMatch> m_matches;
    std::vector<quint64> m_taken; // by code number
};

// Short notes on the kinds of match shown beside the level's title ("в описании").
QString matchKindNote(MatchKind kind);

} // namespace ravk
