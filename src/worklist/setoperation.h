#pragma once

#include <QString>

namespace ravk
{

// Combines the working list, held as its two code set texts, with an operand list: replace,
// union, intersection and exclusion. The working list's texts are passed in and rewritten in
// place; a false result means the combined list would be empty and both texts are left exactly
// as they were.
//
// Every text is expected in the code set form (see worklist/codeset.h). Codes are matched whole,
// with their quotes, so the code 1 never matches inside 11. Intersection and exclusion run in time
// linear in the lengths of the texts: they index the working copy once instead of searching the
// text for every operand code, and give the same texts as the code-by-code removal would. The
// operations leave the operand texts as they are, but the operands of one operation are rarely
// those of the next: callers set both before each one.
class SetOperation
{
  public:
    // The operand list's unmarked codes; for intersection and exclusion, all its codes.
    void SetOperandUnmarked(const QString& text) { m_operandUnmarked = text; }
    // The operand list's marked codes; not used by intersection and exclusion.
    void SetOperandMarked(const QString& text) { m_operandMarked = text; }
    const QString& OperandUnmarked() const { return m_operandUnmarked; }
    const QString& OperandMarked() const { return m_operandMarked; }

    // The working list becomes the operand list. Always true, also for two empty operands.
    bool ReplaceList(QString& unmarkedSet, QString& markedSet) const;
    // Appends the operand's unmarked codes to `unmarkedSet` and its marked codes to `markedSet`.
    // Nothing is sorted and no duplicate is dropped: a code in both lists occurs twice, and may
    // end up in both sets. Always true.
    bool UnionList(QString& unmarkedSet, QString& markedSet) const;
    // Each set keeps the codes it shares with the operand, in the operand's order, each once. A
    // code held twice by the operand matches only as often as the set holds it.
    bool IntersectList(QString& unmarkedSet, QString& markedSet) const;
    // Each operand code removes one occurrence of that code from each set (the first one); the
    // remaining codes keep their order.
    bool ExcludeList(QString& unmarkedSet, QString& markedSet) const;

  private:
    QString m_operandUnmarked;
    QString m_operandMarked;
};

// The four ways another list is combined with the working list. The numbers are those of the
// catalogue's modes.
enum class ListOperation { Replace = 1, Union = 2, Intersect = 3, Exclude = 4 };

// Combines the working list's two sets, passed in and rewritten in place, with another list given
// by its two sets: replace and union take the other list's unmarked and marked sets as they are;
// intersection and exclusion take all its codes (both sets joined) and keep the working list's own
// marks. False when the result would be empty; both texts are then left exactly as they were.
bool combineCodeSets(ListOperation operation, const QString& listUnmarked,
                     const QString& listMarked, QString& unmarkedSet, QString& markedSet);

// The notice when an operation would leave the working list empty: the list stays as it was.
QString emptyResultListMessage();

} // namespace ravk
