/*
 * Maps RTF charset numbers to code pages and decodes byte runs in a given code page through cached
 * Qt decoders. RtfTextDecoder builds one decoder per code page on first use, remembers pages it
 * cannot decode and falls back to the default page for them. Pure ASCII and the symbol page skip
 * decoding altogether.
 */
#include "platform/rtf/rtfdecoder.h"

namespace ravk
{

namespace rtfcodepage
{

int forCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 2:
        return kSymbol;
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    // Any charset not listed keeps the document's code page.
    default:
        return documentCodePage;
    }
}

} // namespace rtfcodepage

namespace
{

QByteArray codePageName(int codePage)
{
    switch (codePage) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    case 10007:
        return "x-mac-cyrillic";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 65001:
        return "UTF-8";
    default:
        break;
    }
    // These names are built from the number. Any other page is tried under "cp" plus its number,
    // which Qt may not recognise.
    if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
        return "windows-" + QByteArray::number(codePage);
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    return "cp" + QByteArray::number(codePage);
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QStringDecoder* RtfTextDecoder::decoderFor(int codePage)
{
    auto found = m_decoders.find(codePage);
    if (found == m_decoders.end()) {
        std::unique_ptr<QStringDecoder> decoder;
        if (codePage > 0 && codePage < 100000) {
            // Stateless makes each decode() call start fresh, so a multi-byte character split
            // across two calls is not joined.
            decoder = std::make_unique<QStringDecoder>(codePageName(codePage).constData(),
                                                       QStringConverter::Flag::Stateless);
            if (!decoder->isValid())
                decoder.reset();
        }
        // A code page that cannot be decoded is remembered as such and read as the default one.
        found = m_decoders.emplace(codePage, std::move(decoder)).first;
    }
    if (found->second)
        return found->second.get();
    // The default page ends the fallback chain; if it cannot be decoded either, decode() reads the
    // bytes as Latin-1.
    return codePage == rtfcodepage::kDefault ? nullptr : decoderFor(rtfcodepage::kDefault);
}

QString RtfTextDecoder::decode(QByteArrayView bytes, int codePage)
{
    // Pure ASCII is read as Latin-1 without looking up a decoder, and so is the symbol page, whose
    // bytes map one to one.
    if (codePage == rtfcodepage::kSymbol || isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder* decoder = decoderFor(codePage);
    if (!decoder)
        return QString::fromLatin1(bytes);
    return decoder->decode(bytes);
}

} // namespace ravk
