#include "setoperations.h"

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

// A view without its first and last character; empty when there are fewer than two.
QStringView inner(QStringView text)
{
    return text.size() >= 2 ? text.mid(1, text.size() - 2) : QStringView();
}

// The codes of a working set, in text order. The text has the code set form, so every item
// between the parentheses is one quoted code.
Codes setCodes(const QString& set)
{
    Codes codes;
    if (set.size() < 3)
        return codes;
    const QStringView items = inner(set);
    codes.reserve(static_cast<size_t>(items.count(QLatin1Char(',')) + 1));
    for (const QStringView item : items.tokenize(QLatin1Char(',')))
        codes.push_back(inner(item));
    return codes;
}

// The codes of an operand text, taken off its front one by one: the parentheses go, the rest is
// cut at every comma and each piece loses its quotes. An empty operand yields one empty code,
// which matches only an empty code.
Codes operandCodes(const QString& operand)
{
    const QStringView items = inner(operand);
    if (items.isEmpty())
        return Codes{QStringView()};
    Codes codes;
    codes.reserve(static_cast<size_t>(items.count(QLatin1Char(',')) + 1));
    for (const QStringView item : items.tokenize(QLatin1Char(',')))
        codes.push_back(inner(item));
    return codes;
}

// The codes of `set` that the operand holds, in the operand's order, each once.
QString intersectSet(const QString& set, const Codes& operand)
{
    const Codes own = setCodes(set);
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
    for (const QStringView c : setCodes(set)) {
        const auto it = toRemove.find(c);
        if (it != toRemove.end() && it.value() > 0) {
            --it.value();
            continue;
        }
        result.append(c);
    }
    return result.take();
}

// `target` followed by the codes of `tail`.
void appendSet(QString& target, const QString& tail)
{
    if (tail.isEmpty())
        return;
    if (target.isEmpty()) {
        target = tail;
        return;
    }
    target.chop(1);
    target += QLatin1Char(',');
    target += QStringView(tail).mid(1);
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

bool TOperation::ReplaceList(QString& unmarkedSet, QString& markedSet) const
{
    unmarkedSet = m_operandUnmarked;
    markedSet = m_operandMarked;
    return true;
}

bool TOperation::UnionList(QString& unmarkedSet, QString& markedSet) const
{
    appendSet(unmarkedSet, m_operandUnmarked);
    appendSet(markedSet, m_operandMarked);
    return true;
}

bool TOperation::IntersectList(QString& unmarkedSet, QString& markedSet) const
{
    return combine(unmarkedSet, markedSet, m_operandUnmarked, intersectSet);
}

bool TOperation::ExcludeList(QString& unmarkedSet, QString& markedSet) const
{
    return combine(unmarkedSet, markedSet, m_operandUnmarked, excludeFromSet);
}

QString ListAllCodes(const QString& listUnmarked, const QString& listMarked)
{
    QString all = listUnmarked;
    appendSet(all, listMarked);
    return all;
}

QString emptyResultListMessage()
{
    return u("Результирующий список пуст.\r\nБудет восстановлен текущий");
}

} // namespace ravk
