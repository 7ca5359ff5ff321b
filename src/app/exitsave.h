#pragma once

#include <QString>
#include <optional>

namespace ravk
{

struct Session;

// A file of the exit that could not be written, and the system's words for why (empty when it
// gave none).
struct ExitSaveFailure {
    QString file;
    QString reason;
    // Nothing of the earlier saved list was replaced: the first file failed.
    bool earlierKept = true;
};

// Yes at exit: the code sets are taken from the list as it stands (its marks too), the whole
// working list goes to the snapshot kept for its classifier (which is also the exit snapshot,
// under its second name), then the settings file names the classifier and its code sets, in this
// order, so that the settings never point at a snapshot that was not written. All of it under
// the settings lock, so that a run on another classifier saving at the same moment waits, and
// under the wait cursor.
// Returns the file that could not be written (the failure is in the error log; every file already
// there stays as it was), or nothing when all was saved.
std::optional<ExitSaveFailure> saveWorkingListAtExit(Session& session);

// What the user is told when a file of the exit could not be written.
QString exitSaveFailedMessage(const ExitSaveFailure& failure);

} // namespace ravk
