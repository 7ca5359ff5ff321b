#include "typedcode.h"

#include "classifier/levelrules.h"

namespace ravk
{

namespace
{

bool isBlank(QChar c)
{
    return c.isSpace() || c.unicode() == u'\u00a0';
}

// Marks that stand around a code written in a sentence or a table cell: quotes, brackets, and a
// full stop, comma, colon or semicolon after it.
bool isWrapping(QChar c)
{
    static const QStringView marks = u"\"'«»„“”‘’()[]{}.,;:";
    return marks.contains(c);
}

QStringView unwrapped(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (isBlank(text[begin]) || isWrapping(text[begin])))
        ++begin;
    while (end > begin && (isBlank(text[end - 1]) || isWrapping(text[end - 1])))
        --end;
    return text.sliced(begin, end - begin);
}

// Upper case, each run of blanks one space.
QString cleaned(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += c.toUpper();
    }
    return out;
}

} // namespace

int typedCodeIndex(const CodeReferenceFinder& finder, QStringView text)
{
    if (finder.classifier() < 0 || finder.codes().isEmpty())
        return -1;
    const QString code = cleaned(unwrapped(text));
    if (code.isEmpty())
        return -1;
    // As stored, as "Найти код" takes a typed code, and without blanks (codes stored without
    // the blanks that texts write).
    if (const int i = finder.indexOf(code); i >= 0)
        return i;
    if (const int i = finder.indexOf(NormalizeCodeInput(code, finder.classifier())); i >= 0)
        return i;
    if (code.contains(QLatin1Char(' '))) {
        if (const int i = finder.indexOf(QString(code).remove(QLatin1Char(' '))); i >= 0)
            return i;
    }
    // Every other spelling the finder knows, read in a list of references.
    static const QString lead = QStringLiteral("код ");
    const QList<CodeReference> refs = finder.find(QString(lead + code));
    if (refs.size() != 1)
        return -1;
    const CodeReference& ref = refs.constFirst();
    if (ref.position != lead.size() || ref.length != code.size())
        return -1;
    return finder.indexOf(ref.code);
}

bool typedCodeShaped(const CodeReferenceFinder& finder, QStringView text)
{
    if (typedCodeIndex(finder, text) >= 0)
        return true;
    if (finder.classifier() < 0)
        return false;
    const QString code = cleaned(unwrapped(text));
    if (code.isEmpty())
        return false;
    static const QString lead = QStringLiteral("код ");
    const QList<CodeReference> refs = finder.findCodeShaped(QString(lead + code));
    return refs.size() == 1 && refs.constFirst().position == lead.size() &&
           refs.constFirst().length == code.size();
}

QString typedCode(const CodeReferenceFinder& finder, QStringView text)
{
    const int i = typedCodeIndex(finder, text);
    return i >= 0 ? finder.codes().at(i) : QString();
}

} // namespace ravk
