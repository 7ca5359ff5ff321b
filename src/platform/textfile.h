#pragma once

#include <QByteArray>
#include <QString>

namespace ravk
{

// Settings and list files are written in UTF-8; files made on the original platform are in
// Windows-1251. Bytes that are not valid UTF-8 are therefore decoded as Windows-1251.
QString decodeText(const QByteArray& bytes);

// Reads a whole text file; returns false (and leaves `text` empty) when it cannot be read.
bool readTextFile(const QString& path, QString& text);

} // namespace ravk
