#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace ravk
{

// One token of a rich-text stream.
// The value of a hexadecimal digit, either case; -1 for any other character.
int hexDigitValue(char c);

struct RtfToken {
    enum Type {
        End,        // no more input
        GroupStart, // {
        GroupEnd,   // }
        Word,       // \name or \nameN; `name`, `hasParam`, `param`
        Symbol,     // \ followed by one non-letter (\~, \*, \'); `symbol`
        HexByte,    // \'xx; `byte`
        Text,       // a run of plain bytes (line ends removed); `text`
    };
    Type type = End;
    QByteArrayView name;
    QByteArrayView text;
    int param = 0;
    bool hasParam = false;
    char symbol = 0;
    unsigned char byte = 0;
};

// Splits rich-text bytes into tokens in one pass: every byte is looked at a bounded number of
// times, whatever the input, so that the reader stays linear on hostile files. The views of a
// token point into the data given to the constructor, which must outlive the tokenizer.
class RtfTokenizer
{
  public:
    explicit RtfTokenizer(QByteArrayView data) : m_data(data) {}

    RtfToken next();
    // Takes raw bytes (the data of \binN), at most up to the end of the input.
    QByteArrayView takeBytes(qsizetype count);
    bool atEnd() const { return m_pos >= m_data.size(); }
    // Bytes of the input read so far.
    qsizetype position() const { return m_pos; }

  private:
    RtfToken readControl();

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

} // namespace ravk
