#pragma once

#include <QByteArray>
#include <QString>

namespace ravk::admin
{

// The largest table file an import reads: several times the largest real classifier, so that
// only a wrong file (a disk image, a video) is refused.
inline constexpr qint64 kMaxInputFileBytes = qint64(512) << 20;

// What was read of a file the user named.
struct InputFile {
    QByteArray bytes;  // the whole file, or its first `headBytes`
    qint64 size = 0;   // the file's size when it was opened
    bool whole = true; // `bytes` is the whole file
};

// Reads a file the user named: the whole of it, or with `headBytes` >= 0 at most its first
// `headBytes` bytes. Only a regular file is read: it is looked at before it is opened, so that a
// FIFO, a device or a socket is refused without waiting on it. A file larger than `maxBytes` is
// refused without reading. Throws AdminError naming the file for each of these and for a file
// that is missing or cannot be read.
InputFile readInputFile(const QString& path, qint64 maxBytes = kMaxInputFileBytes,
                        qint64 headBytes = -1);

} // namespace ravk::admin
