#pragma once

#include <QString>

namespace ravk
{

// Appends two lines to "Error.log" in the current directory: the date and time, then the message.
// Never throws and never reports a failure of its own: it is the last handler there is.
void appendErrorLog(const QString& message) noexcept;

// The file name used, relative to the current directory.
inline QString errorLogName()
{
    return QStringLiteral("Error.log");
}

} // namespace ravk
