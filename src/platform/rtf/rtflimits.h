#pragma once

#include <QString>
#include <QStringList>

namespace ravk
{

// How much of a document is read, so that any file shows in bounded time and memory. What lies
// beyond a bound is left out and said (RtfResult::omitted); the document before it is whole.
struct RtfLimits {
    // Bytes of the file read; the rest is left out.
    qint64 fileBytes = qint64(256) << 20;
    // Paragraphs, those of table cells included (an empty cell counts as one); reading stops
    // after the last one.
    qsizetype paragraphs = 300000;
    // Characters of text, a picture counting as one; reading stops after the last one.
    qsizetype characters = 20000000;
    // A longer paragraph goes on in a new one, so that no single paragraph takes long to lay out.
    qsizetype paragraphLength = 30000;
    // Paragraphs of one table row, all its cells together; the rest of the row is left out.
    qsizetype paragraphsPerRow = 1000;
    // Bytes of the pictures kept, four a pixel, all pictures together; a picture is kept at the
    // size it is shown at when that is smaller. A picture beyond them, or one whose decoding
    // alone would take more, is shown as a grey box of its size; so is one past four times these
    // bytes decoded, all pictures together.
    qint64 pictureBytes = qint64(256) << 20;
    // Entries of the colour and font tables; later entries are not used.
    int colours = 4096;
    int fonts = 4096;

    // No bounds: everything the input holds.
    static RtfLimits none();
};

// The limits as one document is read: what has been used of them, and what they left out.
class RtfBudget
{
  public:
    enum class Omitted {
        RestOfFile,
        RestByParagraphs,
        RestByCharacters,
        Cells,
        Pictures,
        Colours,
        Fonts
    };

    explicit RtfBudget(const RtfLimits& limits) : m_limits(limits) {}

    const RtfLimits& limits() const { return m_limits; }
    // Whether reading is to stop: the paragraphs or the characters are used up.
    bool spent() const { return m_spent; }

    // Of `count` characters, how many may still be shown; when not all, the rest of the
    // document is left out (once the caller has taken them: see spendCharacters).
    qsizetype charactersLeft() const { return m_limits.characters - m_characters; }
    void spendCharacters(qsizetype count, bool cut);
    // A paragraph is complete; the last one the document may have ends the reading.
    void paragraphDone();
    // Whether the current table row can take one more paragraph; the row's further paragraphs
    // are left out.
    bool rowHasRoom();
    void rowEnded() { m_rowParagraphs = 0; }
    // Whether a picture that takes `decoded` bytes while it is decoded and `kept` bytes once
    // kept may be decoded; one that may not is counted.
    bool takePicture(qint64 kept, qint64 decoded);
    // Whether a table with `count` entries may take one more.
    bool colourHasRoom(qsizetype count);
    bool fontHasRoom(qsizetype count);

    void omit(Omitted what);
    bool omitted(Omitted what) const { return (m_omitted & bit(what)) != 0; }
    // One sentence for each kind of thing left out, in the order of the document's parts.
    QStringList sentences() const;

  private:
    static unsigned bit(Omitted what) { return 1u << static_cast<unsigned>(what); }

    RtfLimits m_limits;
    qsizetype m_paragraphs = 0; // paragraphs completed, cells' included
    qsizetype m_characters = 0;
    qsizetype m_rowParagraphs = 0;
    qint64 m_pictureBytes = 0;
    qint64 m_decodedBytes = 0;
    int m_picturesOmitted = 0;
    unsigned m_omitted = 0;
    bool m_spent = false;
};

} // namespace ravk
