#pragma once

#include <QStringView>
#include <string>
#include <vector>

namespace ravk
{

// A set of short texts (codes), each with a number, looked up by views of other texts without
// building a string. Made for resolving millions of references against a few hundred thousand
// codes: a slot holds part of the text's hash and the text itself, so that a lookup reads one slot
// and its neighbours, and nothing else.
class TextTable
{
  public:
    // Room for `count` texts without growing.
    void reserve(qsizetype count);
    // Adds `text` with `value` (>= 0). A text added again keeps its first value, or, with
    // `repeatNamesNone`, is marked as naming nothing.
    void insert(QStringView text, int value, bool repeatNamesNone = false);
    // The value of `text`; -1 when it was not added or is marked.
    int value(QStringView text) const;
    // Starts fetching the memory that value(text) will read; a lookup soon after waits less.
    void prefetch(QStringView text) const;
    qsizetype size() const { return m_count; }

  private:
    // Two slots to a cache line: the text is held in the slot when it has at most kInline
    // characters, which every classifier's codes do; longer ones lie in m_long.
    static constexpr int kInline = 12;
    struct alignas(32) Slot {
        qint32 value = -2; // -2: empty; -1: marked
        quint16 tag = 0;   // high bits of the hash: most mismatches end here
        quint16 length = 0;
        // The text, or, when it is longer than kInline, its offset in m_long in the first two
        // characters.
        char16_t chars[kInline] = {};
    };
    QStringView textOf(const Slot& s) const;
    // The slot holding `text`, or the empty one where it would go.
    size_t probe(QStringView text, size_t hash) const;
    void grow(size_t slotCount);

    std::vector<Slot> m_slots;
    std::u16string m_long; // texts longer than kInline
    qsizetype m_count = 0;
};

} // namespace ravk
