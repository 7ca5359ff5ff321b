#include "setoperation.h"

#include "platform/utf8.h"
#include "worklist/codeset.h"

#include <QHash>
#include <QSet>
#include <QStringView>
#include <vector>

namespace ravk
{

namespace
{

using Codes = std::vector<QStringView>;

// The codes of an operand text. An operand that holds no code yields one empty code, which
// matches only an empty code: the code-by-code steps take an empty code off such a text.
Codes operandCodes(const QString& operand)
{
    Codes codes = codeSetCodeViews(operand);
    if (codes.empty())
        codes.emplace_back();
    return codes;
}

// The codes of `set` that the operand holds, in the operand's order, each once.
QString intersectSet(const QString& set, const Codes& operand)
{
    const Codes own = codeSetCodeViews(set);
    QSet<QStringView> left;
    left.reserve(static_cast<qsizetype>(own.size()));
    for (const QStringView c : own)
        left.insert(c);
    CodeSetBuilder result;
    result.reserve(set.size());
    for (const QStringView c : operand) {
        // The first time the operand names a code of the set, it is taken; later mentions of the
        // same code add nothing.
        if (left.remove(c))
            result.append(c);
    }
    return result.take();
}

// `set` without one occurrence per operand code, the first occurrences going first.
QString excludeFromSet(const QString& set, const Codes& operand)
{
    QHash<QStringView, qsizetype> toRemove;
    toRemove.reserve(static_cast<qsizetype>(operand.size()));
    for (const QStringView c : operand)
        ++toRemove[c];
    CodeSetBuilder result;
    result.reserve(set.size());
    for (const QStringView c : codeSetCodeViews(set)) {
        const auto it = toRemove.find(c);
        if (it != toRemove.end() && it.value() > 0) {
            --it.value();
            continue;
        }
        result.append(c);
    }
    return result.take();
}

template <typename Combine>
bool combine(QString& unmarkedSet, QString& markedSet, const QString& operand, Combine op)
{
    const Codes codes = operandCodes(operand);
    const QString unmarked = unmarkedSet.isEmpty() ? QString() : op(unmarkedSet, codes);
    const QString marked = markedSet.isEmpty() ? QString() : op(markedSet, codes);
    if (unmarked.isEmpty() && marked.isEmpty())
        return false;
    unmarkedSet = unmarked;
    markedSet = marked;
    return true;
}

} // namespace

bool SetOperation::ReplaceList(QString& unmarkedSet, QString& markedSet) const
{
    unmarkedSet = m_operandUnmarked;
    markedSet = m_operandMarked;
    return true;
}

bool SetOperation::UnionList(QString& unmarkedSet, QString& markedSet) const
{
    unmarkedSet = joinCodeSets(unmarkedSet, m_operandUnmarked);
    markedSet = joinCodeSets(markedSet, m_operandMarked);
    return true;
}

bool SetOperation::IntersectList(QString& unmarkedSet, QString& markedSet) const
{
    return combine(unmarkedSet, markedSet, m_operandUnmarked, intersectSet);
}

bool SetOperation::ExcludeList(QString& unmarkedSet, QString& markedSet) const
{
    return combine(unmarkedSet, markedSet, m_operandUnmarked, excludeFromSet);
}

bool combineCodeSets(ListOperation operation, const QString& listUnmarked,
                     const QString& listMarked, QString& unmarkedSet, QString& markedSet)
{
    SetOperation op;
    switch (operation) {
    case ListOperation::Replace:
    case ListOperation::Union:
        op.SetOperandUnmarked(listUnmarked);
        op.SetOperandMarked(listMarked);
        return operation == ListOperation::Replace ? op.ReplaceList(unmarkedSet, markedSet)
                                                   : op.UnionList(unmarkedSet, markedSet);
    case ListOperation::Intersect:
    case ListOperation::Exclude:
        op.SetOperandUnmarked(joinCodeSets(listUnmarked, listMarked));
        op.SetOperandMarked(QString());
        return operation == ListOperation::Intersect ? op.IntersectList(unmarkedSet, markedSet)
                                                     : op.ExcludeList(unmarkedSet, markedSet);
    }
    return true;
}

QString emptyResultListMessage()
{
    return u("Результирующий список пуст.\r\nБудет восстановлен текущий");
}

} // namespace ravk
