#pragma once

#include "install/adminerror.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ravk::admin
{

// One row of a publisher's table as the rules read it: the code cell and the name as the table
// has them, the cells of the classifier's text columns (in the order of textColumnWords(), empty
// for a column the table lacks), and the row's line in the file.
struct PublisherRow {
    int line = 0;
    QString code;
    QString name;
    QStringList texts;
};

// One text column of the classifier and the header words by which a publisher's table names it
// (lower case; a header matches a word when it is the word or begins with it and a blank).
struct TextColumnWords {
    // The column's name in the database: as textColumns() names it, or for a column the program
    // reads by position, the name the shipped data and the demonstration data give it (PRIM).
    QString column;
    QStringList words;
};

// The classifier's main table as the rules placed it: rows of K_O_D, NUM_UR, REL_KOD, INTERPRET
// and the text columns, with the line each came from; the rows no rule could place, each with
// its line; and where section rows missing from the table came from.
struct PlacedCodes {
    std::vector<QStringList> rows;
    std::vector<int> lines;
    std::vector<Violation> violations;
    QString sectionsNote; // empty when every section came from the table
};

// How the codes of one classifier, written as its publisher writes them, take their places in
// the hierarchy the program reads: the code in the program's form, its level and its parent.
// The rules of each classifier are a row of one table in hierarchyrules.cpp.
class HierarchyRules
{
  public:
    struct Rules; // the row of one classifier

    // The rules of classifier `index` (ClassifierId); nullptr for a classifier without rules.
    static const HierarchyRules* of(int classifier);
    // The short titles of the classifiers that have rules, for messages.
    static QStringList supportedTitles();

    // Whether a cell holds a code as the publisher writes it ("01.11", "0111111", "0101210000").
    bool isCode(const QString& cell) const;
    // The same, or the cell names a section ("A", "Раздел A").
    bool isCodeCell(const QString& cell) const;
    // Whether a row holds data: a code in the code column, or a section row whose code cell is
    // empty and whose name opens with "РАЗДЕЛ A".
    bool isDataRow(const QStringList& cells, int codeColumn) const;
    // The classifier's text columns, each with its header words, in the order of textColumns().
    const std::vector<TextColumnWords>& textColumnWords() const;
    // A code as the publisher writes it, for messages ("01.11.1").
    QString sampleCode() const;

    // Places every row. Rows are read in code order, so that a table sorted otherwise gives the
    // same hierarchy; section rows belong to the codes below them in table order.
    PlacedCodes place(const std::vector<PublisherRow>& rows, const QString& file) const;

    explicit HierarchyRules(const Rules& rules) : m_rules(rules) {}

  private:
    const Rules& m_rules;
};

} // namespace ravk::admin
