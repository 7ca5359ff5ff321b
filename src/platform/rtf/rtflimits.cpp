/*
 * Tracks how much of a document the reader has taken, set against RtfLimits, and records what was
 * left out as flags in m_omitted. The reader calls the spending and room checks as it goes.
 * Running out of paragraphs or characters also sets m_spent, while the other omissions only add a
 * flag. Afterwards sentences() turns the flags into messages in Russian for the user.
 */
#include "platform/rtf/rtflimits.h"

#include "platform/utf8.h"

#include <QLocale>
#include <limits>

namespace ravk
{

// Every limit is set to its type's maximum, so no check can trip.
RtfLimits RtfLimits::none()
{
    RtfLimits limits;
    limits.fileBytes = std::numeric_limits<qint64>::max();
    limits.paragraphs = std::numeric_limits<qsizetype>::max();
    limits.characters = std::numeric_limits<qsizetype>::max();
    limits.paragraphLength = std::numeric_limits<qsizetype>::max();
    limits.paragraphsPerRow = std::numeric_limits<qsizetype>::max();
    limits.pictureBytes = std::numeric_limits<qint64>::max();
    limits.colours = std::numeric_limits<int>::max();
    limits.fonts = std::numeric_limits<int>::max();
    return limits;
}

// cut is the caller's word that some characters were dropped; the count is added either way.
void RtfBudget::spendCharacters(qsizetype count, bool cut)
{
    m_characters += count;
    if (cut)
        omit(Omitted::RestByCharacters);
}

// Counted after the increment: with a limit of 3, finishing the third paragraph flags the rest as
// omitted.
void RtfBudget::paragraphDone()
{
    if (++m_paragraphs >= m_limits.paragraphs)
        omit(Omitted::RestByParagraphs);
}

// Each true answer takes one paragraph from the row's allowance. Once the allowance is used up,
// Cells is flagged and every further call is refused.
bool RtfBudget::rowHasRoom()
{
    if (m_rowParagraphs < m_limits.paragraphsPerRow) {
        ++m_rowParagraphs;
        return true;
    }
    omit(Omitted::Cells);
    return false;
}

// Three checks: one picture may not decode more than pictureBytes, the kept total must fit in
// pictureBytes, and the decoded total in four times that. With 64 MiB, pictures may decode up to
// 256 MiB in all. The subtractions compare without overflowing.
bool RtfBudget::takePicture(qint64 kept, qint64 decoded)
{
    // Decoding takes time as well as memory: all pictures together may decode four times the
    // pictures' memory, and no more.
    const qint64 work = m_limits.pictureBytes > std::numeric_limits<qint64>::max() / 4
                            ? std::numeric_limits<qint64>::max()
                            : m_limits.pictureBytes * 4;
    if (decoded <= m_limits.pictureBytes && kept <= m_limits.pictureBytes - m_pictureBytes &&
        decoded <= work - m_decodedBytes) {
        m_pictureBytes += kept;
        m_decodedBytes += decoded;
        return true;
    }
    ++m_picturesOmitted;
    omit(Omitted::Pictures);
    return false;
}

// count is how many entries are already held: with a limit of 256, a count of 255 has room and 256
// does not. fontHasRoom works the same way.
bool RtfBudget::colourHasRoom(qsizetype count)
{
    if (count < m_limits.colours)
        return true;
    omit(Omitted::Colours);
    return false;
}

bool RtfBudget::fontHasRoom(qsizetype count)
{
    if (count < m_limits.fonts)
        return true;
    omit(Omitted::Fonts);
    return false;
}

void RtfBudget::omit(Omitted what)
{
    m_omitted |= bit(what);
    if (what == Omitted::RestByParagraphs || what == Omitted::RestByCharacters)
        m_spent = true;
}

// Only one of the three "rest" messages is given, and paragraphs come before characters and file
// size. Megabytes are whole MiB: a limit of 10485760 bytes shows as 10.
QStringList RtfBudget::sentences() const
{
    // Numbers are written with Russian digit grouping, to match the messages.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const auto number = [&russian](qint64 n) { return russian.toString(n); };
    QStringList out;
    if (omitted(Omitted::RestByParagraphs)) {
        out << u("Показаны первые %1 абзацев документа, остальные не показываются.")
                   .arg(number(m_limits.paragraphs));
    } else if (omitted(Omitted::RestByCharacters)) {
        out << u("Показаны первые %1 знаков документа, остальные не показываются.")
                   .arg(number(m_limits.characters));
    } else if (omitted(Omitted::RestOfFile)) {
        out << u("Прочитаны первые %1 МБ файла, остальное не показывается.")
                   .arg(number(m_limits.fileBytes >> 20));
    }
    if (omitted(Omitted::Cells)) {
        out << u("Строки таблиц показаны не целиком: в строке показывается не больше %1 абзацев.")
                   .arg(number(m_limits.paragraphsPerRow));
    }
    if (omitted(Omitted::Pictures)) {
        out << u("Не показано рисунков: %1 (на рисунки отводится не больше %2 МБ памяти), "
                 "на их месте серые рамки.")
                   .arg(number(m_picturesOmitted), number(m_limits.pictureBytes >> 20));
    }
    if (omitted(Omitted::Colours))
        out << u("Учтены только первые %1 цветов документа.").arg(number(m_limits.colours));
    if (omitted(Omitted::Fonts))
        out << u("Учтены только первые %1 шрифтов документа.").arg(number(m_limits.fonts));
    return out;
}

} // namespace ravk
