#pragma once

#include <QString>
#include <QStringList>

namespace ravk
{

class CodeReferenceFinder;
class StatusSink;
struct Session;

// Codes as a user types them or a file of codes writes them, read into the codes the session's
// classifier stores, for every place that takes a code from outside the program ("Найти код",
// --code, --codes, list files). A text is first read as "Найти код" has always read a typed code
// (upper case, the blank of NormalizeCodeInput); when the classifier stores no such code, by
// every spelling the search line and "Вставить коды" take (typedcode.h): "62.01" for J 62.01,
// "B" for the section B, "0302110000" for "0302 11 000 0".
class CodeSpellings
{
  public:
    // `sink` shows the wait while the classifier's codes are read, once per connection.
    CodeSpellings(Session& session, StatusSink* sink);

    // The code as "Найти код" reads a typed text: upper case, NormalizeCodeInput. It may name no
    // code; the searches try it first.
    QString normalized(const QString& typed) const;
    // The stored code that `typed` names by the other spellings; empty when it names none (or
    // the classifier's codes cannot be read).
    QString storedCode(const QString& typed);
    // The stored code for a line of a file of codes: normalized() when the classifier holds
    // that, else storedCode(); empty when the line names no code.
    QString codeOfLine(const QString& line);
    // A code set text with each code that is not stored as written replaced by the stored code
    // it names; codes that name none stay, a code named twice is kept once. The set itself when
    // every code is stored as written.
    QString storedSet(const QString& set);

  private:
    const CodeReferenceFinder* finder();

    Session& m_session;
    StatusSink* m_sink;
    bool m_asked = false;
    const CodeReferenceFinder* m_finder = nullptr;
};

} // namespace ravk
