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

struct UserFileError;

// Reads a whole text file; returns false (and leaves `text` empty) when it cannot be read. The
// file is opened as a user-named file (see userfile.h): only a regular file of at most
// `maxBytes` is read, and `error`, when given, says why another is not. The first form reads
// settings and list files, bounded by kSettingsBytes.
bool readTextFile(const QString& path, QString& text);
bool readTextFile(const QString& path, QString& text, qint64 maxBytes, UserFileError* error);

} // namespace ravk
