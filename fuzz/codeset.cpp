// The code set form: the validator, the codes of a valid set and the membership index.
#include "worklist/codeset.h"

#include <cstdint>
#include <cstdlib>

using namespace ravk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool valid = isValidCodeSet(text);
    // The index is built on any text, valid or not.
    const CodeSetIndex index(text);
    if (!valid)
        return 0;

    const QStringList codes = codeSetCodes(text);
    if (codes.isEmpty() != text.isEmpty() || index.size() > codes.size())
        std::abort();
    CodeSetBuilder builder;
    for (const QString& code : codes) {
        // No quote, comma, line break or other control character inside a code.
        for (const QChar c : code) {
            if (c == QLatin1Char('\'') || c == QLatin1Char(',') ||
                c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator)
                std::abort();
        }
        if (!index.contains(code) || !isCodeSetMember(text, code))
            std::abort();
        builder.append(code);
    }
    // The codes give back the very text.
    if (builder.take() != text)
        std::abort();
    return 0;
}
