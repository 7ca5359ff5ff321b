#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace ravk
{

// The outcome of reading a rich-text document. `ok` is false when the document could not be read
// whole; `error` then says why in words for the user, and the document holds what could be read
// before the fault (nothing when the data is not rich text at all).
struct RtfResult {
    bool ok = false;
    QString error;
};

// Replaces the content of `document` with the rich-text document `data`: paragraphs, character
// and paragraph formatting, tables and pictures. Headers, footers, notes, fields' instructions
// and other parts that are not body text are left out. Any input is safe: the reader works in
// one pass with bounded nesting, and never shows control words as text.
RtfResult readRtf(const QByteArray& data, QTextDocument& document);

// Reads the file at `path` the same way.
RtfResult readRtfFile(const QString& path, QTextDocument& document);

} // namespace ravk
