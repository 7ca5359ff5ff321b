#pragma once

#include "platform/rtf/rtflimits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

class QTextDocument;

namespace ravk
{

class RtfSink;

// The outcome of reading a rich-text document. `ok` is false when the document could not be read
// whole; `error` then says why in words for the user, and the document holds what could be read
// before the fault (nothing when the data is not rich text at all). `omitted` names, one sentence
// each, what the limits left out of a document that is otherwise sound; empty when it was shown
// whole.
struct RtfResult {
    bool ok = false;
    QString error;
    QStringList omitted;
    bool cancelled = false; // stopped through RtfReadControl::cancel
};

// Lets another thread follow a reading and stop it.
struct RtfReadControl {
    std::atomic<bool> cancel{false};
    std::atomic<qint64> position{0}; // bytes of the input read so far
};

// Replaces the content of `document` with the rich-text document `data`: paragraphs, character
// and paragraph formatting, tables and pictures. Headers, footers, notes, fields' instructions
// and other parts that are not body text are left out. Any input is safe: the reader works in
// one pass with bounded nesting, and never shows control words as text.
RtfResult readRtf(const QByteArray& data, QTextDocument& document,
                  const RtfLimits& limits = RtfLimits());

// Reads the file at `path` the same way.
RtfResult readRtfFile(const QString& path, QTextDocument& document,
                      const RtfLimits& limits = RtfLimits());

// Reads `data` into `sink`, in the order of the document. `inputCut`: the data is the first
// part of a longer file (readRtfFileBytes), so that an unfinished end is no fault. `control`, when
// given, is followed: reading stops soon after its cancel is set.
RtfResult readRtf(const QByteArray& data, RtfSink& sink, const RtfLimits& limits,
                  bool inputCut = false, RtfReadControl* control = nullptr);

// The bytes of the file at `path`, at most `limits.fileBytes` of them; `cut` tells whether the
// file is longer. False (and `error` says why) when the file cannot be read.
bool readRtfFileBytes(const QString& path, const RtfLimits& limits, QByteArray& data, bool& cut,
                      QString& error);

} // namespace ravk
