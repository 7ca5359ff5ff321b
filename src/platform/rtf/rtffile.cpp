/*
 * Loads rich-text bytes into a QTextDocument. readRtfFileBytes reads at most limits.fileBytes of a
 * file and says whether more was left, and readInto clears the document and runs the reader with
 * an RtfDocumentBuilder as its sink, inside one edit block with undo switched off. readRtf starts
 * from bytes already in memory. readRtfFile chains both steps; when the file cannot be read, it
 * leaves an empty document and returns a failed result that carries the file's error message.
 */
#include "platform/config/userfile.h"
#include "platform/rtf/rtfdocumentbuilder.h"
#include "platform/rtf/rtfreader.h"
#include "platform/utf8.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace ravk
{

namespace
{

RtfResult readInto(const QByteArray& data, QTextDocument& document, const RtfLimits& limits,
                   bool inputCut)
{
    // Cleared first so that a reused document holds only the new content, and the builder's
    // cursor, placed at the end, starts in an empty document.
    document.clear();
    // Undo is off while the content is written, so the load itself is not recorded; the caller's
    // setting comes back afterwards.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor batch(&document);
    batch.beginEditBlock();
    RtfDocumentBuilder builder(document);
    // inputCut tells the reader that the bytes stop short of the file's end.
    RtfResult result = readRtf(data, builder, limits, inputCut);
    batch.endEditBlock();
    document.setUndoRedoEnabled(undo);
    return result;
}

} // namespace

RtfResult readRtf(const QByteArray& data, QTextDocument& document, const RtfLimits& limits)
{
    return readInto(data, document, limits, false);
}

bool readRtfFileBytes(const QString& path, const RtfLimits& limits, QByteArray& data, bool& cut,
                      QString& error)
{
    // Any size: what lies beyond the bound is left out and said, not refused.
    UserFile file(path, kNoSizeBound);
    if (!file.open()) {
        error = file.error().message;
        return false;
    }
    // A negative limit reads nothing; then cut only tells whether the file has any byte at all.
    const qint64 wanted = std::max<qint64>(0, limits.fileBytes);
    data.clear();
    // Reserving the smaller of the limit and the file size keeps RtfLimits::none() from asking for
    // an impossible buffer.
    data.reserve(static_cast<qsizetype>(std::min(wanted, file.size())));
    constexpr qint64 piece = qint64(1) << 20;
    while (data.size() < wanted) {
        const qsizetype before = data.size();
        // Example with a 3 MiB file and a 10 MiB limit: the first read asks for min(10, max(1, 3))
        // = 3 MiB; the next asks for 1 MiB and gets 0, which ends the loop.
        const qint64 want = std::min(wanted - before, std::max(piece, file.size() - before));
        data.resize(before + static_cast<qsizetype>(want));
        const qint64 n = file.read(data.data() + before, want);
        if (n < 0) {
            error = file.error().message;
            data.clear();
            return false;
        }
        // Shrinks the buffer to what was actually read, so no unread bytes stay in it.
        data.resize(before + static_cast<qsizetype>(n));
        if (n == 0)
            break;
    }
    char more = 0;
    // Probes one byte past the limit; the file is cut only when the limit was reached and
    // something remains.
    cut = data.size() == wanted && file.read(&more, 1) > 0;
    return true;
}

RtfResult readRtfFile(const QString& path, QTextDocument& document, const RtfLimits& limits)
{
    QByteArray data;
    bool cut = false;
    QString error;
    if (!readRtfFileBytes(path, limits, data, cut, error)) {
        document.clear();
        return RtfResult{false, error, {}, false};
    }
    return readInto(data, document, limits, cut);
}

} // namespace ravk
