/*
 * Runs one search of the search line in stages over a NameIndex: the exact code and code starts
 * with word starts, then words inside names, then a scan of the table's description columns. Each
 * stage hands ids to take, which skips any id already set in the m_taken bitset, so a code keeps
 * the kind of the earliest stage that found it. row turns a match into a SearchRow and works out
 * the bold parts from the folded name.
 */
#include "rankedsearch.h"

#include "classifier/searchfold.h"
#include "platform/db/database.h"
#include "platform/utf8.h"

#include <algorithm>

namespace ravk
{

namespace
{

// Sorted, and overlapping or touching parts joined.
QList<std::pair<int, int>> joined(QList<std::pair<int, int>> marks)
{
    // Sorting by position lets each part be joined to the last kept one only. Example: (5,3) and
    // (8,2) touch, since 8 <= 5+3, and become (5,5); (2,1) sorts first and stays apart.
    std::sort(marks.begin(), marks.end());
    QList<std::pair<int, int>> out;
    for (const auto& m : marks) {
        if (!out.isEmpty() && m.first <= out.last().first + out.last().second) {
            const int end = std::max(out.last().first + out.last().second, m.first + m.second);
            out.last().second = end - out.last().first;
        } else {
            out.append(m);
        }
    }
    return out;
}

// How often the description scan asks whether to stop.
constexpr int kRowsBetweenChecks = 256;

} // namespace

RankedSearch::RankedSearch(std::shared_ptr<const NameIndex> index, const QString& typed)
    : m_index(std::move(index)), m_typed(typed), m_words(searchWords(typed))
{
    // Text that is empty after trimming is treated as codes only too.
    m_codesOnly = typed.trimmed().size() <= 1;
    // One bit per code number, rounded up to whole 64-bit words: 130 codes need 3 words.
    m_taken.assign((static_cast<size_t>(m_index->size()) + 63) / 64, 0);
}

void RankedSearch::take(const std::vector<int>& ids, MatchKind kind)
{
    for (int id : ids) {
        if (taken(id))
            continue;
        // id >> 6 picks the word and id & 63 the bit: id 70 sets bit 6 of word 1.
        m_taken[static_cast<size_t>(id) >> 6] |= quint64(1) << (id & 63);
        m_matches.push_back({id, kind});
    }
}

void RankedSearch::findCodesAndWordStarts()
{
    // A negative id means the typed text is no code of the index.
    if (const int exact = m_index->idOfTypedCode(m_typed); exact >= 0)
        take({exact}, MatchKind::Code);
    take(m_index->codesBeginningWith(m_typed), MatchKind::CodeStart);
    if (!m_codesOnly)
        take(m_index->namesWithWordsBeginning(m_words), MatchKind::WordStart);
}

void RankedSearch::findInsideWords()
{
    if (!m_codesOnly)
        take(m_index->namesWithWordsContaining(m_words), MatchKind::InsideWord);
}

bool RankedSearch::findInDescriptions(const Database& db, const QString& table,
                                      const std::function<bool()>& cancelled)
{
    // Without words there is nothing every description must contain, so the stage ends at once
    // with success.
    if (m_codesOnly || m_words.isEmpty())
        return true;
    Statement st(db, QStringLiteral("SELECT * FROM ") + table);
    const int columns = st.columnCount();
    // The first four columns are never read as descriptions; column 0 is taken as the code below.
    if (columns <= 4)
        return true; // no description texts
    std::vector<int> found;
    QString folded;
    int rows = 0;
    while (st.step()) {
        // The callback is asked only on every 256th row and only when one was given; on a stop
        // nothing of this stage has been taken.
        if (++rows % kRowsBetweenChecks == 0 && cancelled && cancelled())
            return false;
        folded.clear();
        for (int c = 4; c < columns; ++c) {
            const QVariant v = st.value(c);
            if (v.typeId() != QMetaType::QString)
                continue;
            // Each string column is folded like the typed words and followed by a newline, so the
            // end of one column and the start of the next are not read as one run of text.
            folded += foldForSearch(*static_cast<const QString*>(v.constData()));
            folded += QLatin1Char('\n');
        }
        if (folded.isEmpty())
            continue;
        const bool all = std::all_of(m_words.cbegin(), m_words.cend(),
                                     [&](const QString& w) { return folded.contains(w); });
        if (!all)
            continue;
        const int id = m_index->idOf(st.value(0).toString());
        // Codes already found by a better kind are skipped here too, keeping found short.
        if (id >= 0 && !taken(id))
            found.push_back(id);
    }
    // A stop asked for after the last row still leaves the matches as they were.
    if (cancelled && cancelled())
        return false;
    // take expects ascending ids; the scan gives them in table order.
    std::sort(found.begin(), found.end());
    take(found, MatchKind::Description);
    return true;
}

SearchRow RankedSearch::row(size_t i) const
{
    const SearchMatch& m = m_matches.at(i);
    SearchRow r;
    r.id = m.id;
    r.code = m_index->code(m.id);
    r.name = m_index->name(m.id).toString();
    r.level = m_index->level(m.id);
    r.kind = m.kind;
    switch (m.kind) {
    case MatchKind::Code:
    case MatchKind::CodeStart:
        r.codeMark = m_index->codeMark(m.id, m_typed);
        break;
    case MatchKind::WordStart: {
        const QString folded = foldForSearch(r.name);
        QList<std::pair<int, int>> marks;
        // A word of the folded name is marked whole when it begins with any typed word; the
        // positions are those of the folded name.
        forEachSearchWord(folded, [&](qsizetype position, qsizetype length) {
            const QStringView w = QStringView(folded).sliced(position, length);
            for (const QString& typed : m_words) {
                if (w.startsWith(typed)) {
                    marks.append({static_cast<int>(position), static_cast<int>(length)});
                    break;
                }
            }
        });
        r.nameMarks = joined(marks);
        break;
    }
    case MatchKind::InsideWord: {
        const QString folded = foldForSearch(r.name);
        QList<std::pair<int, int>> marks;
        for (const QString& typed : m_words) {
            // Every occurrence of every typed word is marked, searching on past the end of each;
            // overlaps between different words are merged by joined.
            for (qsizetype at = folded.indexOf(typed); at >= 0;
                 at = folded.indexOf(typed, at + typed.size()))
                marks.append({static_cast<int>(at), static_cast<int>(typed.size())});
        }
        r.nameMarks = joined(marks);
        break;
    }
    // A description match has nothing in the name to mark.
    case MatchKind::Description:
        break;
    }
    return r;
}

QString matchKindNote(MatchKind kind)
{
    return kind == MatchKind::Description ? u("в описании") : QString();
}

} // namespace ravk
