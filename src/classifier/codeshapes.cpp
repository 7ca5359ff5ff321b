/*
 * Reads every code of a classifier's main table into per-length, per-position character sets, and
 * turns those sets into the pixel width a code column needs. read() feeds each code to add(),
 * which widens the sets for that code's length. widestCode() then adds up, for each length, the
 * widest character seen at each position, and keeps the largest total. CodeShapesCache holds the
 * shapes of one table and reads again only when asked for a different table.
 */
#include "codeshapes.h"

#include "platform/config/errorlog.h"
#include "platform/db/database.h"

#include <QFontMetricsF>
#include <cmath>

namespace ravk
{

CodeShapes CodeShapes::read(const Database& db, const QString& table)
{
    CodeShapes shapes;
    Statement codes(db, QStringLiteral("SELECT K_O_D FROM ") + table);
    while (codes.step())
        shapes.add(codes.value(0).toString());
    return shapes;
}

void CodeShapes::add(QStringView code)
{
    if (code.isEmpty())
        return;
    // All codes of one length share one vector of positions. The resize only changes anything for
    // the first code of a length, since later codes of that length have the same size.
    std::vector<Position>& positions = m_byLength[code.size()];
    positions.resize(static_cast<size_t>(code.size()));
    for (qsizetype i = 0; i < code.size(); ++i) {
        Position& seen = positions[static_cast<size_t>(i)];
        const char16_t c = code[i].unicode();
        // An ASCII character sets one bit in two 64-bit words: 'A' (65) sets bit 1 of ascii[1].
        // Other characters are kept once each in a string.
        if (c < 128)
            seen.ascii[c / 64] |= quint64(1) << (c % 64);
        else if (!seen.other.contains(code[i]))
            seen.other += code[i];
    }
}

int CodeShapes::widestCode(const QFont& font) const
{
    // Fractional advances, added up and rounded up once: whole-pixel advances per character would
    // come out short by up to half a pixel for each.
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const auto& [length, positions] : m_byLength) {
        qreal width = 0;
        for (const Position& seen : positions) {
            qreal widestHere = 0;
            for (char16_t c = 0; c < 128; ++c) {
                if (seen.ascii[c / 64] & (quint64(1) << (c % 64)))
                    widestHere = std::max(widestHere, metrics.horizontalAdvance(QChar(c)));
            }
            for (const QChar c : seen.other)
                widestHere = std::max(widestHere, metrics.horizontalAdvance(c));
            width += widestHere;
        }
        widest = std::max(widest, width);
    }
    return static_cast<int>(std::ceil(widest));
}

const CodeShapes& CodeShapesCache::of(const Database& db, const QString& table)
{
    // A failed or skipped read still sets m_read, so the same table is not tried again. Asking for
    // another table replaces the kept shapes.
    if (m_read && m_table == table)
        return m_shapes;
    m_read = true;
    m_table = table;
    m_shapes = CodeShapes();
    try {
        if (db.isOpen())
            m_shapes = CodeShapes::read(db, table);
    } catch (const DatabaseError& e) {
        appendErrorLog(e.message());
    }
    return m_shapes;
}

} // namespace ravk
