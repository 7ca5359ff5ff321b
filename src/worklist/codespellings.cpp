/*
 * Turns texts typed by a user or read from code files into the codes the session's classifier
 * stores, trying the normalized text before the other spellings. Every lookup goes through one
 * CodeReferenceFinder, asked for lazily and at most once per object. When no finder can be had,
 * each method falls back: to the normalized text, to the set as given, or to an empty string.
 */
#include "codespellings.h"

#include "classifier/levelrules.h"
#include "classifier/typedcode.h"
#include "codeset.h"
#include "session.h"

#include <QSet>

namespace ravk
{

CodeSpellings::CodeSpellings(Session& session, StatusSink* sink) : m_session(session), m_sink(sink)
{
}

const CodeReferenceFinder* CodeSpellings::finder()
{
    // m_asked, not a null m_finder, records that the question was asked. A classifier whose codes
    // cannot be read is not asked again, and the sink shows its wait at most once.
    if (!m_asked) {
        m_asked = true;
        m_finder =
            m_session.codeLinks.codeFinder(m_session.classifierDb, m_session.classifier.index(),
                                           m_session.classifier.table(), m_sink);
    }
    return m_finder;
}

QString CodeSpellings::normalized(const QString& typed) const
{
    return NormalizeCodeInput(typed.toUpper(), m_session.classifier.index());
}

QString CodeSpellings::storedCode(const QString& typed)
{
    const CodeReferenceFinder* f = finder();
    return f ? typedCode(*f, typed) : QString();
}

QString CodeSpellings::codeOfLine(const QString& line)
{
    // Only the trimmed line is normalized; typedCode below gets the line as it came.
    QString code = normalized(line.trimmed());
    const CodeReferenceFinder* f = finder();
    if (!f)
        return code; // the codes cannot be read: the line as "Найти код" reads it
    if (f->indexOf(code) >= 0)
        return code;
    return typedCode(*f, line);
}

QString CodeSpellings::storedSet(const QString& set)
{
    const std::vector<QStringView> codes = codeSetCodeViews(set);
    // An empty set never asks for the finder, so it shows no wait and comes back unchanged.
    const CodeReferenceFinder* f = codes.empty() ? nullptr : finder();
    if (!f)
        return set;
    // Nothing is built while every code is stored as written (a list the program saved).
    size_t i = 0;
    // Stops at the first code not stored as written; for three codes where only the second is
    // unknown, i ends at 1 and the set is rebuilt.
    while (i < codes.size() && f->indexOf(codes[i]) >= 0)
        ++i;
    if (i == codes.size())
        return set;
    CodeSetBuilder out;
    QSet<QString> seen;
    for (const QStringView written : codes) {
        QString code = written.toString();
        if (f->indexOf(code) < 0) {
            // A replacement is kept only when it is non-empty and passes isValidCode; otherwise
            // the written code stays.
            if (QString stored = typedCode(*f, code); !stored.isEmpty() && isValidCode(stored))
                code = std::move(stored);
        }
        // Duplicates are judged on the final code, so two spellings of one stored code keep it
        // once, in the first one's place.
        if (!seen.contains(code)) {
            seen.insert(code);
            out.append(code);
        }
    }
    return out.take();
}

} // namespace ravk
