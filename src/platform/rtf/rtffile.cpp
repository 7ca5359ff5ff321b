#include "platform/rtf/rtfdocumentbuilder.h"
#include "platform/rtf/rtfreader.h"
#include "platform/utf8.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

namespace ravk
{

namespace
{

RtfResult readInto(const QByteArray& data, QTextDocument& document, const RtfLimits& limits,
                   bool inputCut)
{
    document.clear();
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor batch(&document);
    batch.beginEditBlock();
    RtfDocumentBuilder builder(document);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = u("Не удалось открыть файл ") + path;
        return false;
    }
    data = file.read(limits.fileBytes);
    cut = !file.atEnd();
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
