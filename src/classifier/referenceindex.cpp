#include "referenceindex.h"

#include "classifier/classifiers.h"
#include "platform/db/database.h"

#include <algorithm>
#include <utility>

namespace ravk
{

void ReferenceIndex::build(const Database& db, int classifier, const QString& table)
{
    // The finder needs every code before it reads a text; the code column alone is cheap to read
    // (its index covers it), so the codes come first and the texts are streamed after.
    QStringList codes;
    {
        Statement st(db, QStringLiteral("SELECT K_O_D FROM ") + table +
                             QStringLiteral(" ORDER BY K_O_D"));
        while (st.step())
            codes << st.value(0).toString();
    }
    CodeReferenceFinder finder(classifier, std::move(codes));

    // (named, naming) pairs, each naming code once per named code.
    std::vector<std::pair<int, int>> links;
    const int textCount = descriptionColumnCount(classifier);
    if (textCount > 0 && !finder.codes().isEmpty()) {
        Statement st(db, QStringLiteral("SELECT * FROM ") + table);
        const int last = std::min(st.columnCount(), kFirstTextColumn + textCount);
        std::vector<int> named;
        while (st.step()) {
            const int self = finder.indexOf(st.value(0).toString());
            if (self < 0)
                continue;
            named.clear();
            for (int c = kFirstTextColumn; c < last; ++c) {
                const QVariant text = st.value(c);
                if (!text.isNull())
                    finder.findIndexes(text.toString(), named);
            }
            std::sort(named.begin(), named.end());
            named.erase(std::unique(named.begin(), named.end()), named.end());
            for (const int target : named) {
                if (target != self)
                    links.emplace_back(target, self);
            }
        }
    }

    // Group by the named code: counts, then starts, then fill.
    const size_t codeCount = static_cast<size_t>(finder.codes().size());
    std::vector<int> first(codeCount + 1, 0);
    for (const auto& link : links)
        ++first[static_cast<size_t>(link.first) + 1];
    for (size_t i = 1; i < first.size(); ++i)
        first[i] += first[i - 1];
    std::vector<int> referrers(links.size());
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (const auto& link : links)
        referrers[static_cast<size_t>(fill[static_cast<size_t>(link.first)]++)] = link.second;
    // Rows come in table order; codes are indexed in code order, so sorting gives code order.
    for (size_t i = 0; i < codeCount; ++i) {
        auto begin = referrers.begin() + first[i];
        auto end = referrers.begin() + first[i + 1];
        std::sort(begin, end);
    }

    m_finder = std::move(finder);
    m_first = std::move(first);
    m_referrers = std::move(referrers);
    m_table = table;
    m_classifier = classifier;
    m_built = true;
}

void ReferenceIndex::ensureBuilt(const Database& db, int classifier, const QString& table)
{
    if (!isBuiltFor(classifier, table))
        build(db, classifier, table);
}

void ReferenceIndex::clear()
{
    *this = ReferenceIndex();
}

QStringList ReferenceIndex::referrers(const QString& code) const
{
    QStringList result;
    const int index = m_finder.indexOf(code);
    if (index < 0 || static_cast<size_t>(index) + 1 >= m_first.size())
        return result;
    const int begin = m_first[static_cast<size_t>(index)];
    const int end = m_first[static_cast<size_t>(index) + 1];
    result.reserve(end - begin);
    for (int i = begin; i < end; ++i)
        result << m_finder.codes()[m_referrers[static_cast<size_t>(i)]];
    return result;
}

} // namespace ravk
