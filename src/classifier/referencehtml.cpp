/*
 * Turns plain text into HTML, escaping it, turning line breaks into <br> and wrapping codes in
 * "code:" links. referencesHtml() and referrersHtml() build their output with the two helpers;
 * codeLinkHref() and codeFromLink() convert between a code and its link in both directions.
 */
#include "referencehtml.h"

#include "platform/utf8.h"

namespace ravk
{

namespace
{

const QString kScheme = QStringLiteral("code");

// Escapes a piece of plain text; every line break (CR LF, LF or CR) becomes a <br>.
void appendEscaped(QString& html, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'<':
            html += QLatin1String("&lt;");
            break;
        case u'>':
            html += QLatin1String("&gt;");
            break;
        case u'&':
            html += QLatin1String("&amp;");
            break;
        case u'"':
            html += QLatin1String("&quot;");
            break;
        case u'\r':
            // For CR LF the LF is skipped, so the pair gives one <br>, not two.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            html += QLatin1String("<br>");
            break;
        case u'\n':
        // Unicode line and paragraph separators also break the line.
        case u'\u2028':
        case u'\u2029':
            html += QLatin1String("<br>");
            break;
        default:
            html += c;
        }
    }
}

void appendLink(QString& html, const QString& code, QStringView shown)
{
    // Percent-encoding leaves only letters, digits and "-._~", so the href needs no further
    // escaping.
    html += QLatin1String("<a href=\"") + codeLinkHref(code) + QLatin1String("\">");
    appendEscaped(html, shown);
    html += QLatin1String("</a>");
}

} // namespace

QString codeLinkHref(const QString& code)
{
    return kScheme + QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

QString codeFromLink(const QUrl& link)
{
    if (link.scheme() != kScheme)
        return QString();
    // Fully decoding the path reverses codeLinkHref(): "code:A%2001.11" gives "A 01.11".
    return link.path(QUrl::FullyDecoded);
}

QString referencesHtml(QStringView text, const QList<CodeReference>& references)
{
    QString html;
    html.reserve(text.size() + 64 * references.size() + 48);
    // pre-wrap keeps runs of blanks and tabs as they stand and still wraps long lines.
    html += QLatin1String("<span style=\"white-space:pre-wrap\">");
    qsizetype done = 0;
    for (const CodeReference& r : references) {
        // References must come in ascending order. With (0,5) then (3,4), the second starts before
        // done = 5 and stays plain text. A negative position is also caught here, because done is
        // never negative.
        if (r.position < done || r.length <= 0 || r.position + r.length > text.size() ||
            r.code.isEmpty())
            continue;
        appendEscaped(html, text.sliced(done, r.position - done));
        appendLink(html, r.code, text.sliced(r.position, r.length));
        done = r.position + r.length;
    }
    // Whatever text follows the last link is escaped here. With no references, this is the whole
    // text.
    appendEscaped(html, text.sliced(done));
    html += QLatin1String("</span>");
    return html;
}

QString referrersHtml(const QStringList& codes)
{
    if (codes.isEmpty())
        return QString();
    QString html = QStringLiteral("<span>");
    appendEscaped(html, u("Ссылки на этот код: "));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i > 0)
            html += QLatin1String(", ");
        appendLink(html, codes[i], codes[i]);
    }
    html += QLatin1String("</span>");
    return html;
}

} // namespace ravk
