#pragma once

#include <QString>
#include <map>
#include <vector>

class QFont;

namespace ravk
{

class Database;

// What the codes of a classifier look like, as far as a column of codes needs to know: for each
// length of code, the characters seen at each position. The widest of these shapes in a font is
// at least as wide as every code read, so a column fitted to it shows each code whole, and the
// codes themselves need not be kept.
class CodeShapes
{
  public:
    // Every code of the main table `table`, read once. Throws DatabaseError.
    static CodeShapes read(const Database& db, const QString& table);

    void add(QStringView code);
    bool isEmpty() const { return m_byLength.empty(); }
    // The width of the widest shape in `font`, in whole pixels: for each length, the widest of
    // the characters seen at each position, added up; 0 when no code was read.
    int widestCode(const QFont& font) const;

  private:
    // The distinct characters seen at one position: ASCII ones as bits, others as text.
    struct Position {
        quint64 ascii[2] = {0, 0};
        QString other;
    };
    // code length -> its positions
    std::map<qsizetype, std::vector<Position>> m_byLength;
};

// The shapes of one classifier's codes, read at their first use and kept for the run; empty when
// they cannot be read (the failure goes to the error log, and columns keep their own widths).
class CodeShapesCache
{
  public:
    const CodeShapes& of(const Database& db, const QString& table);

  private:
    QString m_table;
    bool m_read = false;
    CodeShapes m_shapes;
};

} // namespace ravk
