#pragma once

#include "classifier/codereferences.h"
#include "classifier/texttable.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

namespace ravk
{

class Database;

// Every code of one classifier with its level and name, held in memory for the search line:
// the codes, and the words of the names (folded as searchfold.h folds them) with the codes whose
// names hold each word. Nothing is written to the classifier file, so a file installed before
// the search line existed works as it is; the index is built from the table when it is first
// needed (about a second for 300,000 codes).
//
// Codes are numbered by their place in the search line's order: higher levels first, then code
// order. Every list of codes this index gives back is in that order (ascending numbers).
//
// Once built, the index is never changed: several threads may read it at once.
class NameIndex
{
  public:
    // Adds the codes one by one, in any order, and builds the index.
    class Builder
    {
      public:
        explicit Builder(int classifier);
        // Room for `codes` codes whose names hold `nameChars` characters in all, so that the
        // buffers are not grown (and copied) on the way.
        void reserve(qsizetype codes, qsizetype nameChars = 0);
        void add(QStringView code, int level, QStringView name);
        qsizetype size() const { return static_cast<qsizetype>(m_levels.size()); }
        NameIndex finish();

      private:
        int m_classifier;
        QStringList m_codes;
        std::vector<quint8> m_levels;
        QString m_names;
        std::vector<quint32> m_nameStart{0};
        // The words of each name as numbers in order of first appearance; their texts.
        TextTable m_wordTable;
        QString m_wordTexts;
        std::vector<quint32> m_wordTextStart{0};
        std::vector<quint32> m_tokens;
        std::vector<quint32> m_tokenStart{0};
        QString m_folded; // reused for each name
    };

    NameIndex() = default;

    int classifier() const { return m_classifier; }
    int size() const { return static_cast<int>(m_levels.size()); }
    bool isEmpty() const { return m_levels.empty(); }

    // --- one code, by its number
    const QString& code(int id) const { return m_finder.codes()[m_codeIndex[sz(id)]]; }
    int level(int id) const { return m_levels[sz(id)]; }
    QStringView name(int id) const;
    // The number of a code written as stored; -1 when there is none.
    int idOf(QStringView code) const;

    // The finder over every code of the classifier, for the codes named in texts.
    const CodeReferenceFinder& finder() const { return m_finder; }
    // The code that a typed text is as a whole (see typedcode.h); -1 when it is none.
    int idOfTypedCode(QStringView typed) const;

    // Codes that begin with a typed text: case, blanks and a Cyrillic section letter that looks
    // like the Latin one do not matter, and codes stored with their section letter (A 01.11) are
    // also found by the rest ("01.1").
    std::vector<int> codesBeginningWith(QStringView typed) const;
    // The part of code `id` that a typed beginning covers, as (position, length) in the stored
    // code: all of it for the code a typed text is, the beginning for codesBeginningWith(), the
    // part after the section letter for a code found by the rest. Length 0 when none.
    std::pair<int, int> codeMark(int id, QStringView typed) const;
    // Codes whose names hold, for every word of `words` (folded), a word that begins with it.
    std::vector<int> namesWithWordsBeginning(const QStringList& words) const;
    // Codes whose names hold, for every word of `words` (folded), a word that contains it.
    std::vector<int> namesWithWordsContaining(const QStringList& words) const;

    // Number of distinct words of the names.
    int wordCount() const { return static_cast<int>(m_wordStart.size()) - 1; }
    // Bytes the index holds, for the benchmark's memory line.
    size_t memoryBytes() const;

  private:
    static size_t sz(int i) { return static_cast<size_t>(i); }
    QStringView word(quint32 w) const;
    // The codes of one level are numbered in code order from m_levelStart[level - 1].
    struct Term;
    std::vector<int> matching(std::vector<Term>& terms) const;
    void keyRange(QStringView key, bool letterless, std::vector<int>& out) const;

    int m_classifier = -1;
    CodeReferenceFinder m_finder;      // the codes in code order
    std::vector<quint32> m_codeIndex;  // number -> position in m_finder.codes()
    std::vector<quint32> m_idOfIndex;  // position in m_finder.codes() -> number
    std::vector<quint8> m_levels;      // by number
    std::vector<quint32> m_levelStart; // first number of each level, and the end
    QString m_names;                   // every name, one after the other
    std::vector<quint32> m_nameStart;  // by position in m_finder.codes(), and the end
    // The words of the names, folded and sorted, one after the other.
    QString m_wordTexts;
    std::vector<quint32> m_wordStart;
    // The words of each name (sorted numbers into the words, each once): by code number.
    std::vector<quint32> m_nameWords;
    std::vector<quint32> m_nameWordStart;
    // The codes whose names hold each word, ascending: by word.
    std::vector<quint32> m_postings;
    std::vector<quint32> m_postingStart;
    // Codes stored with a section letter and a blank (A 01.11) are found by the rest too.
    bool m_lettered = false;
    // Code numbers of each level sorted by the code without blanks, and by the rest after the
    // section letter; empty where that order is the code order itself (the usual case).
    std::vector<quint32> m_byKey;
    std::vector<quint32> m_byRest;
};

// Reads every code, level and name of `table` (one statement) and builds the index. `progress`
// is told the codes read so far and their total; when it returns false the build stops and an
// empty index comes back. Throws DatabaseError.
NameIndex loadNameIndex(const Database& db, int classifier, const QString& table,
                        const std::function<bool(qsizetype done, qsizetype total)>& progress = {});

} // namespace ravk
