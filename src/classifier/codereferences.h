#pragma once

#include "classifier/texttable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

namespace ravk
{

// A code named in a description text: where it stands in the text (UTF-16 positions, for links)
// and the existing code it names. The text itself is never changed.
struct CodeReference {
    qsizetype position = 0;
    qsizetype length = 0;
    QString code; // empty (findCodeShaped only): written like a code, but no such code exists

    friend bool operator==(const CodeReference&, const CodeReference&) = default;
};

// Finds the codes of one classifier named in a text: the words written the way the classifier
// writes its codes, normalised as "Найти код" normalises a typed code, and kept when that code
// exists. Linear in the text: one pass forward, and the context of a number (below) is found by
// stepping back over the words since the last mark that settled it, each of them at most once.
//
// What counts as a code-shaped word, per classifier:
//   ОКПД      01.1, 01.11, 01.11.1, 01.11.11, 01.11.11.110 by their shape; a bare class 01 and a
//             section letter (A) only in context (below);
//   ОКВЭД     01.1 ... 01.11.11 by their shape, resolved to the stored A 01.11 by looking the
//             code up without its section letter; A 01.11 / A01.11 with the letter; a bare 01 and
//             a section letter in context;
//   ОКДП      A 0111 / A 0111010 with the letter; bare numbers (0111, 0111010) in context,
//             resolved like ОКВЭД;
//   ОКП       01 1111 by its shape, 011111 in context (it becomes 01 1111);
//   ОКОФ      11 4521010 by its shape, 114521010 in context;
//   ТН ВЭД    four to ten digits with the customary blanks (0302 11, 1701 13 10, 8703 23 190 1;
//             groups in any other split make one number that is no code) and runs of
//             six to ten digits (8703231901) by their shape; groups (05) and headings (0301) in
//             context. Codes are stored without blanks; a subheading written short (0101 30) names
//             the ten-digit code it stands for when that is not subdivided (0101300000);
//   ОКПДТР    11442 5 01 (code, check digit, issue) by its shape;
//   ОКОНХ, ОКЗ, ЕНАО, ЕКПС: their codes are bare short numbers, found in context only.
//
// Context: a bare number is as likely a quantity, a year or a note's number as a code, so it counts
// only in a list opened by a reference word: "см.", "раздел…", "класс…", "групп…", "позици…"
// (with "субпозиции", "подсубпозиции"), "категори…", "секци…", "отрасл…", "рубрик…", "код…" or
// the classifier's own name ("ОКПД2", "ТН ВЭД"). The list goes on over blanks, commas, dashes,
// the words "и", "или", "либо", "а", "также", "по", "до", "соответственно" and further code-shaped
// words; any other word or punctuation ends it. A number led by the name of another classifier or
// standard ("ОКВЭД 64.1", "NACE 64.1", "ГОСТ", "ISO", "№", "статья", "пункт", "примечание") is
// that one's number, not this classifier's code, even when it has this classifier's shape.
//
// Section letters: codes are stored with Latin letters; an upper-case Cyrillic letter that looks
// like one (А, В, С, ...) stands for it, but only in context, as does a Latin letter that is a
// word of its own (N, the number sign). A lone letter is a section only in context ("в разделе
// F", "см. секцию F"), never by itself: single capitals are too common (I и II классов).
//
// A word is not a code when it is part of a longer number (dates 21.02.1992, decimals 0,5, times,
// fractions: the whole run of digits and separators must have a code's shape), when a letter
// follows it directly (20кг), or when a percent or degree sign follows it (90 %, 210 °C).
//
// A range "01.11 - 01.13" yields its two ends, each a reference of its own: they are what the
// text names, and the codes between the ends are not listed (in a hierarchy "between" is a matter
// of text order that the author may not have meant).
class CodeReferenceFinder
{
  public:
    // A finder that knows no codes and finds nothing.
    CodeReferenceFinder();
    // `codes`: every existing code of the classifier; their positions are the indexes that
    // findIndexes() gives back.
    CodeReferenceFinder(int classifier, QStringList codes);

    int classifier() const { return m_classifier; }
    const QStringList& codes() const { return m_codes; }
    // Position of an existing code in codes(); -1 when there is none.
    int indexOf(QStringView code) const;

    // The references to existing codes, in text order.
    QList<CodeReference> find(QStringView text) const;
    // Every code-shaped word, also those naming no existing code (their `code` is empty).
    QList<CodeReference> findCodeShaped(QStringView text) const;
    // Appends the indexes (into codes()) of the existing codes the text names, in text order,
    // repeats included. Builds no strings for the text; used to index whole classifiers.
    void findIndexes(QStringView text, std::vector<int>& indexes) const;

  private:
    // Calls `found` with position, length and code index (-1: none exists) of each code-shaped
    // word.
    using Sink = std::function<void(qsizetype, qsizetype, int)>;
    void scan(QStringView text, const Sink& found) const;
    class Scan;

    // A code-shaped word waiting for its lookup. The lookups of a text are gathered and their
    // table slots fetched ahead, so that the memory waits of several lookups overlap.
    struct Lookup {
        qsizetype position = 0;
        qsizetype length = 0;
        const TextTable* table = nullptr;
        QString key;           // null: the word as written is the key
        bool padToTen = false; // when the key names nothing, try it filled up to ten digits
    };
    // The lookup of a run of digits as written (without a section letter).
    Lookup numberLookup(QStringView text, qsizetype position, qsizetype length) const;
    int resolve(QStringView text, const Lookup& lookup) const;

    int m_classifier = -1;
    bool m_normalizes = false; // NormalizeCodeInput changes this classifier's bare numbers
    QStringList m_codes;
    // Every code, and, for codes stored with their section letter (A 01.11), every code without
    // it (01.11; a rest that two sections share names neither), by their text.
    TextTable m_index;
    TextTable m_letterless;
};

} // namespace ravk
