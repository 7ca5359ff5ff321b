// The rich-text reader of report documents.
#include "platform/rtf/rtfreader.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

using namespace ravk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Text documents need the GUI application for their fonts; no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    const RtfResult result = readRtf(bytes, document);
    // A document that was not read whole says why.
    if (result.ok == !result.error.isEmpty())
        std::abort();

    // The same input within small bounds, so that what is cut at a bound is tried too.
    RtfLimits small;
    small.paragraphs = 20;
    small.characters = 300;
    small.paragraphLength = 7;
    small.paragraphsPerRow = 3;
    small.pictureBytes = 4096;
    small.colours = 3;
    small.fonts = 2;
    QTextDocument bounded;
    const RtfResult cut = readRtf(bytes, bounded, small);
    if (cut.ok == !cut.error.isEmpty())
        std::abort();
    return 0;
}
