/*
 * Implements TextTable as an open-addressing hash table with linear probing over a power-of-two
 * array of slots. insert and value both go through probe, which stops at the matching slot or at
 * the first empty one. grow rehashes the occupied slots into a larger array. m_long stays as it
 * is, because slots keep offsets into it. The load never exceeds three quarters, so probe always
 * reaches an empty slot.
 */
#include "texttable.h"

#include <QHash>
#include <algorithm>
#include <cstring>

namespace ravk
{

namespace
{

size_t hashOf(QStringView text)
{
    return qHash(text);
}

quint16 tagOf(size_t hash)
{
    // The top 16 bits of the hash; the slot index uses the low bits, so the tag still separates
    // texts that land near each other.
    return static_cast<quint16>(hash >> (sizeof(size_t) * 8 - 16));
}

} // namespace

QStringView TextTable::textOf(const Slot& s) const
{
    if (s.length <= kInline)
        return QStringView(s.chars, s.length);
    // The offset is split over two 16-bit units, low half first: offset 70000 is stored as 4464
    // and 1.
    const size_t offset = static_cast<size_t>(s.chars[0]) | (static_cast<size_t>(s.chars[1]) << 16);
    return QStringView(m_long.data() + offset, s.length);
}

size_t TextTable::probe(QStringView text, size_t hash) const
{
    // Linear probing in a table at most three quarters full.
    const size_t mask = m_slots.size() - 1;
    const quint16 tag = tagOf(hash);
    size_t at = hash & mask;
    for (;;) {
        const Slot& s = m_slots[at];
        // Only an empty slot (-2) ends a miss; a marked slot (-1) still holds its text and is
        // compared like any other.
        if (s.value == -2)
            return at;
        if (s.tag == tag && s.length == text.size() && textOf(s) == text)
            return at;
        at = (at + 1) & mask;
    }
}

void TextTable::reserve(qsizetype count)
{
    size_t slotCount = std::max<size_t>(m_slots.size(), 16);
    // Example: count 100 on an empty table takes 16, 32, 64, 128, then 256 slots, because 400
    // exceeds 128 * 3 = 384 but not 768.
    while (static_cast<size_t>(count) * 4 > slotCount * 3)
        slotCount *= 2;
    if (slotCount > m_slots.size())
        grow(slotCount);
}

void TextTable::grow(size_t slotCount)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(slotCount, Slot());
    const size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (s.value == -2)
            continue;
        size_t at = hashOf(textOf(s)) & mask;
        while (m_slots[at].value != -2)
            at = (at + 1) & mask;
        m_slots[at] = s;
    }
}

void TextTable::insert(QStringView text, int value, bool repeatNamesNone)
{
    if (text.size() > 0xffff)
        return; // no code is that long
    if (static_cast<size_t>(m_count + 1) * 4 > m_slots.size() * 3)
        grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    const size_t hash = hashOf(text);
    Slot& s = m_slots[probe(text, hash)];
    if (s.value != -2) {
        // A repeated text never takes a second slot; it either keeps its first value or becomes
        // -1, and m_count is left unchanged.
        if (repeatNamesNone)
            s.value = -1;
        return;
    }
    s.tag = tagOf(hash);
    s.value = value;
    s.length = static_cast<quint16>(text.size());
    if (text.size() <= kInline) {
        std::memcpy(s.chars, text.data(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    } else {
        const size_t offset = m_long.size();
        s.chars[0] = static_cast<char16_t>(offset & 0xffff);
        s.chars[1] = static_cast<char16_t>(offset >> 16);
        m_long.append(reinterpret_cast<const char16_t*>(text.data()),
                      static_cast<size_t>(text.size()));
    }
    ++m_count;
}

int TextTable::value(QStringView text) const
{
    if (m_slots.empty())
        return -1;
    const int v = m_slots[probe(text, hashOf(text))].value;
    // Empty and marked slots both read as -1.
    return v >= 0 ? v : -1;
}

void TextTable::prefetch(QStringView text) const
{
#if defined(__GNUC__)
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[hashOf(text) & (m_slots.size() - 1)]);
#else
    Q_UNUSED(text);
#endif
}

} // namespace ravk
