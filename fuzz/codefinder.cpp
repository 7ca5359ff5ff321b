// The code finder: the codes a description names. The first byte chooses the classifier, the rest
// is the text. Whatever the text, the references lie inside it, in text order, without overlap,
// and name existing codes; the three ways to ask agree with each other, and a list ends where a
// semicolon stands.
#include "classifier/classifiers.h"
#include "classifier/codereferences.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace ravk;

namespace
{

QStringList codesOf(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

// A few codes of each kind of classifier: section letters, dotted codes, codes with blanks,
// ten-digit commodity codes, lettered codes.
const std::vector<CodeReferenceFinder>& finders()
{
    static const std::vector<CodeReferenceFinder> all = [] {
        std::vector<CodeReferenceFinder> f;
        f.emplace_back(OKPD, codesOf({"A", "B", "C", "01", "01.1", "01.11", "01.11.1", "01.11.11",
                                      "01.11.11.110", "05", "64.1", "71.12.19"}));
        f.emplace_back(OKVED, codesOf({"A", "A 01", "A 01.1", "A 01.11", "C", "C 10.1", "N", "N 77",
                                       "N 77.1"}));
        f.emplace_back(TNVDR, codesOf({"01", "0101", "0101210000", "0101300000", "1701131000",
                                       "8703231901", "05"}));
        f.emplace_back(OKDP, codesOf({"A 0000000", "A 0111000", "A 0111010"}));
        f.emplace_back(OKP, codesOf({"01 0000", "01 1000", "01 1111"}));
        f.emplace_back(OKOF, codesOf({"11 4521010", "10 0000000"}));
        f.emplace_back(OK_P, codesOf({"11442 5 01", "20001 5 2"}));
        f.emplace_back(OKZ, codesOf({"1", "11", "111", "1111"}));
        return f;
    }();
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const CodeReferenceFinder& finder = finders()[data[0] % finders().size()];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                           static_cast<qsizetype>(size - 1));

    const QList<CodeReference> refs = finder.find(text);
    qsizetype end = 0;
    for (const CodeReference& r : refs) {
        if (r.position < end || r.length <= 0 || r.position + r.length > text.size())
            std::abort();
        if (r.code.isEmpty() || finder.indexOf(r.code) < 0)
            std::abort();
        end = r.position + r.length;
    }
    // The code-shaped words hold the references, and only they have a code.
    QList<CodeReference> named;
    for (const CodeReference& r : finder.findCodeShaped(text)) {
        if (!r.code.isEmpty())
            named << r;
    }
    if (named != refs)
        std::abort();
    std::vector<int> indexes;
    finder.findIndexes(text, indexes);
    if (indexes.size() != static_cast<size_t>(refs.size()))
        std::abort();
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (finder.codes().value(indexes[i]) != refs[static_cast<qsizetype>(i)].code)
            std::abort();
    }

    // A semicolon ends every list, so the text written out four times, each copy after one,
    // names the same codes four times at the shifted places. (Long texts of one-letter words in
    // the seeds ask the finder for the context of every word.)
    const QString separator = QStringLiteral(";\n");
    const qsizetype copies = 4;
    const QString repeated = (text + separator).repeated(copies);
    const QList<CodeReference> all = finder.find(repeated);
    if (all.size() != refs.size() * copies)
        std::abort();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const CodeReference& r = refs[i % refs.size()];
        const qsizetype shift = (i / refs.size()) * (text.size() + separator.size());
        if (all[i].position != r.position + shift || all[i].length != r.length ||
            all[i].code != r.code)
            std::abort();
    }
    return 0;
}
