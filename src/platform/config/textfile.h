#pragma once

#include <QByteArray>
#include <QString>

namespace ravk
{

// Settings and list files are written in UTF-8; files made on the original platform are in
// Windows-1251. Bytes that are not valid UTF-8 are therefore decoded as Windows-1251.
QString decodeText(const QByteArray& bytes);

// Windows-1251 text as Unicode. The one byte the code page leaves undefined (0x98) becomes
// U+FFFD, and `ok`, when given, tells whether there was none.
QString decodeCp1251(const QByteArray& bytes, bool* ok = nullptr);

// Reads a whole text file; returns false (and leaves `text` empty) when it cannot be read.
bool readTextFile(const QString& path, QString& text);

} // namespace ravk
