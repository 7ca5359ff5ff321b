#pragma once

#include "platform/xlsx/ziparchive.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <cstring>
#include <vector>

namespace ravk
{

// Whether a name read from a part is `name`; for names written in the code, compared without a
// call into the library.
template <qsizetype N> inline bool xmlNameIs(QByteArrayView read, const char (&name)[N])
{
    return read.size() == N - 1 && std::memcmp(read.data(), name, N - 1) == 0;
}

// Reads one XML part of a workbook token by token while it is unpacked, holding only the part's
// current stretch in memory.
//
// It is a scanner for what workbook parts are: it checks that the part is well formed (tags
// closed in order, attributes quoted, references that exist, text in its encoding) and says
// where it is not, but it reads no document type (one is refused, and with it any entity beyond
// the five predefined ones) and does not resolve namespaces: names are given without their
// prefix, as the parts use one vocabulary each. Spreadsheet parts hold hundreds of thousands of
// small elements, and this is what makes reading a sheet about as fast as reading the same table
// from a CSV file (Qt's XML stream reader alone takes three times as long). Parts in UTF-16 are
// converted to UTF-8 whole; another declared encoding is refused.
//
// Failures throw XlsxError with the file, the part and the line.
class XmlScanner
{
  public:
    enum class Token { StartElement, EndElement, Text, EndDocument };

    XmlScanner(ZipArchive& archive, const QString& part);
    XmlScanner(const XmlScanner&) = delete;
    XmlScanner& operator=(const XmlScanner&) = delete;

    // The next token. An empty element gives a start and an end; the text of an element may come
    // in several pieces (character data and CDATA sections, and a long text cut where it is
    // convenient); comments, processing instructions and the white space around the root element
    // are skipped. Throws when the part is not well formed or ends before its root element does.
    Token next();

    // The element's name without its prefix (start and end tokens).
    QByteArrayView name() const { return m_name; }
    // An attribute of the start tag, by its name without prefix, references resolved, in UTF-8;
    // found tells whether it is there. Valid until the next call.
    QByteArrayView attribute(QByteArrayView localName, bool* found = nullptr);
    template <qsizetype N>
    QByteArrayView attribute(const char (&localName)[N], bool* found = nullptr)
    {
        for (const Attribute& a : m_attributes) {
            if (xmlNameIs(a.localName, localName)) {
                if (found != nullptr)
                    *found = true;
                return a.plain ? QByteArrayView(m_data.constData() + a.valueStart,
                                                a.valueEnd - a.valueStart)
                               : resolvedValue(a);
            }
        }
        if (found != nullptr)
            *found = false;
        return {};
    }
    // The same as text.
    QString attributeText(QByteArrayView localName);
    // The piece of text, references resolved, in UTF-8 (checked only when decoded). Valid until
    // the next token.
    QByteArrayView text() const { return m_text; }
    // UTF-8 as text; throws when it is not valid UTF-8.
    QString decode(QByteArrayView utf8);

    // Unpacks what is left of the part, so that its checksum is checked though the reading
    // stopped at the end of the root element.
    void finish();

    const QString& part() const { return m_part; }
    // The line of the current token, from 1.
    qint64 lineNumber() const;
    [[noreturn]] void fail(const QString& reason) const;

  private:
    struct Attribute {
        QByteArrayView localName;
        qsizetype valueStart = 0;
        qsizetype valueEnd = 0;
        bool plain = true; // no reference and no white space to read otherwise
    };

    // What reading a piece of markup came to: a token, something skipped, or the need of more
    // of the part.
    enum class Step { Token, Skipped, More };

    QByteArrayView resolvedValue(const Attribute& a);
    bool fetch();
    void convertEncoding(const QByteArray& encoding, qsizetype from);
    void prepare();
    Step scanMarkup(Token& token);
    Step scanStartTag(Token& token);
    Step scanEndTag(Token& token);
    bool skipUntil(QByteArrayView end, qsizetype from);
    void resolveReferences(QByteArrayView raw, QByteArray& out) const;
    [[noreturn]] void failAt(qsizetype position, const QString& reason) const;

    ZipArchive& m_archive;
    ZipArchive::EntryReader m_entry;
    QString m_part;
    QByteArray m_data;   // the current stretch of the part
    qsizetype m_pos = 0; // where the next token starts in it
    qsizetype m_tokenStart = 0;
    qint64 m_linesBefore = 0; // line breaks in what was dropped from the front
    bool m_ended = false;     // the whole part is in m_data
    bool m_started = false;   // the part's beginning was looked at
    bool m_rootSeen = false;
    bool m_pendingEnd = false; // an empty element's end is still to be given
    QByteArray m_stack;        // the open elements' names one after another
    std::vector<qsizetype> m_stackStarts;
    QByteArrayView m_name;
    std::vector<Attribute> m_attributes;
    QByteArrayView m_text;
    QByteArray m_resolved;  // a text with references resolved
    QByteArray m_attribute; // an attribute value with references resolved
    QStringDecoder m_decoder;
};

} // namespace ravk
