#pragma once

#include "worklist/codeset.h"

#include <QString>

namespace ravk::test
{

// The list operations done the slow, plain way: the operand text is consumed code by code from
// its front, and every code is searched for in the working copy's text and removed from it. The
// program's own operations must give exactly the texts this gives; tests compare the two and the
// benchmark times this one beside them. Positions are counted from 1, as the steps are written.
class StepwiseOperation
{
  public:
    QString OperandUnmarked;
    QString OperandMarked;

    bool ReplaceList(QString& UnmarkedSet, QString& MarkedSet)
    {
        UnmarkedSet = OperandUnmarked;
        MarkedSet = OperandMarked;
        return true;
    }

    bool UnionList(QString& UnmarkedSet, QString& MarkedSet)
    {
        unite(UnmarkedSet, OperandUnmarked);
        unite(MarkedSet, OperandMarked);
        return true;
    }

    bool IntersectList(QString& UnmarkedSet, QString& MarkedSet)
    {
        return combine(UnmarkedSet, MarkedSet, &StepwiseOperation::IntersectSet);
    }

    bool ExcludeList(QString& UnmarkedSet, QString& MarkedSet)
    {
        return combine(UnmarkedSet, MarkedSet, &StepwiseOperation::ExcludeFromSet);
    }

  private:
    // Deletes `count` characters from position `index` (1-based); out of range does nothing.
    static void deleteAt(QString& s, qsizetype index, qsizetype count)
    {
        if (index < 1 || index > s.size() || count <= 0)
            return;
        s.remove(index - 1, count);
    }

    static void unite(QString& target, const QString& operand)
    {
        if (operand.isEmpty())
            return;
        if (target.isEmpty()) {
            target = operand;
            return;
        }
        QString head = target;
        deleteAt(head, head.size(), 1);
        QString tail = operand;
        deleteAt(tail, 1, 1);
        target = head + QLatin1Char(',') + tail;
    }

    bool combine(QString& UnmarkedSet, QString& MarkedSet,
                 void (StepwiseOperation::*step)(QString&))
    {
        deleteAt(OperandUnmarked, OperandUnmarked.size(), 1);
        deleteAt(OperandUnmarked, 1, 1);
        QString U = UnmarkedSet;
        QString M = MarkedSet;
        if (!U.isEmpty()) {
            const QString keep = OperandUnmarked;
            (this->*step)(U);
            OperandUnmarked = keep;
        }
        if (!M.isEmpty())
            (this->*step)(M);
        if (U.isEmpty() && M.isEmpty())
            return false;
        UnmarkedSet = U;
        MarkedSet = M;
        return true;
    }

    // Takes the next code off the front of the operand text; false when it was the last one.
    bool TakeNextCode(QString& code)
    {
        const qsizetype p = OperandUnmarked.indexOf(QLatin1Char(',')) + 1;
        if (p == 0) {
            deleteAt(OperandUnmarked, OperandUnmarked.size(), 1);
            deleteAt(OperandUnmarked, 1, 1);
            code = OperandUnmarked;
            return false;
        }
        // From the second character up to position p - 2.
        code = p - 3 > 0 ? OperandUnmarked.mid(1, p - 3) : QString();
        deleteAt(OperandUnmarked, 1, p);
        return true;
    }

    void IntersectSet(QString& S)
    {
        QString W = S;
        QString R;
        QString c;
        bool more = true;
        while (more) {
            more = TakeNextCode(c);
            if (RemoveCodeFromSet(W, c))
                AddCodeToSet(R, c);
        }
        S = R;
    }

    void ExcludeFromSet(QString& S)
    {
        QString W = S;
        QString c;
        bool more = true;
        while (more) {
            more = TakeNextCode(c);
            RemoveCodeFromSet(W, c);
        }
        S = W;
    }
};

} // namespace ravk::test
