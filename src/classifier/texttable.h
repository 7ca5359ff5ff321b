#pragma once

#include <QStringView>
#include <string>
#include <vector>

namespace ravk
{

// A set of short texts (codes), each with a number, looked up by views of other texts without
// building a string. Made for resolving millions of references against a few hundred thousand
// codes: a slot holds the text's hash and the text itself (up to kInline characters, which every
// classifier's codes fit), so that a lookup reads one slot and its neighbours, and nothing else.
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
    qsizetype size() const { return m_count; }

  private:
    static constexpr int kInline = 19;
    struct Slot {
        quint32 hash = 0;
        qint32 value = -2; // -2: empty; -1: marked
        quint16 length = 0;
        // The text when it is no longer than kInline; otherwise its offset in m_long, in the
        // first two characters.
        char16_t chars[kInline] = {};
    };
    QStringView textOf(const Slot& s) const;
    // The slot holding `text`, or the empty one where it would go.
    size_t probe(QStringView text, quint32 hash) const;
    void grow(size_t slotCount);

    std::vector<Slot> m_slots;
    std::u16string m_long; // texts longer than kInline
    qsizetype m_count = 0;
};

} // namespace ravk
