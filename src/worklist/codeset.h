#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <unordered_map>
#include <vector>

namespace ravk
{

// A code set text is an SQL IN-list of quoted codes: "('01.1','01.2')"; the empty set is the
// empty string. A code is a member when the code in single quotes occurs in the text. Every
// joining, splitting and emptiness test of these texts is done here.

// Whether a set text holds no code: the empty text, and any text shorter than 3 characters (it
// cannot hold a quoted code between parentheses).
inline bool holdsNoCode(QStringView set)
{
    return set.size() < 3;
}

// Removes `code` from `set`; false when it was not there. A text that then holds no code becomes
// the empty text.
bool RemoveCodeFromSet(QString& set, const QString& code);
// Appends `code` to `set` unless it is there; a text that holds no code becomes one of `code`.
void AddCodeToSet(QString& set, const QString& code);
bool isCodeSetMember(const QString& set, const QString& code);

// Whether `code` can stand in a code set text: not empty, no quote, no comma, no line break or
// other control character. Codes read from files are checked with it before they reach a set.
bool isValidCode(QStringView code);

// Whether `text` has the code set form: empty, or "(" then quoted codes separated by "," then ")",
// with no quote, comma, line break or other control character inside a code.
bool isValidCodeSet(const QString& text);
// The codes of a well-formed set text, in order.
QStringList codeSetCodes(const QString& set);
// The same codes as views into `set`, for work on long texts without a copy of every code; they
// are valid while the text they point into lives.
std::vector<QStringView> codeSetCodeViews(QStringView set);
// One text holding the codes of `first` followed by those of `second`, each in its order; nothing
// is sorted and no duplicate dropped. A text that holds no code adds nothing; when neither holds
// a code, the result is the empty text.
QString joinCodeSets(const QString& first, const QString& second);

// Builds a set text code by code, in the order given.
class CodeSetBuilder
{
  public:
    void reserve(qsizetype chars) { m_text.reserve(chars); }
    void append(QStringView code);
    bool isEmpty() const { return m_count == 0; }
    qsizetype count() const { return m_count; }
    QString take();

  private:
    QString m_text;
    qsizetype m_count = 0;
};

// Answers membership of many codes in one set text with a hash index built once.
class CodeSetIndex
{
  public:
    explicit CodeSetIndex(const QString& set);
    bool contains(QStringView code) const;
    qsizetype size() const { return static_cast<qsizetype>(m_codes.size()); }

  private:
    QString m_text; // the views below point into it
    QSet<QStringView> m_codes;
};

// A set text under many removals and additions: the same text that RemoveCodeFromSet and
// AddCodeToSet would give step by step, without scanning the text for every code.
class CodeSetEditor
{
  public:
    explicit CodeSetEditor(const QString& set);
    bool remove(const QString& code);
    void add(const QString& code);
    bool contains(const QString& code) const;
    QString text() const;

  private:
    struct Hash {
        size_t operator()(const QString& v) const noexcept { return qHash(v); }
    };
    // Where one code stands: its entries in text order. A text read from a file may hold a code
    // twice; removal takes the first live entry, as the step-by-step removal does, and an
    // addition happens only when no entry is live, so the live entries are always the tail
    // `entries[firstLive..]`.
    struct Places {
        std::vector<size_t> entries;
        size_t firstLive = 0;
        bool live() const { return firstLive < entries.size(); }
    };
    std::vector<QString> m_codes; // in order
    std::vector<char> m_alive;    // false for removed entries
    std::unordered_map<QString, Places, Hash> m_where;
};

} // namespace ravk
