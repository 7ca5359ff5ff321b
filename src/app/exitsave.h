#pragma once

#include <QString>
#include <optional>

namespace ravk
{

struct Session;

// Yes at exit: the marks are captured, the whole working list goes to the exit snapshot (and is
// kept for its classifier), then the settings file names the classifier and its code sets, in
// this order, so that the settings never point at a snapshot that was not written. Returns the
// file that could not be written (the failure is in the error log), or nothing when all was
// saved.
std::optional<QString> saveWorkingListAtExit(Session& session);

// What the user is told when a file of the exit could not be written.
QString exitSaveFailedMessage(const QString& file);

} // namespace ravk
