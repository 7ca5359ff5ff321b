#pragma once

#include "catalog/catalogue.h"

#include <QDateTime>
#include <QString>

namespace ravk
{

// A full file name taken apart as the catalogue stores it: the folder ("/" for the root), the
// name and the extension without its dot. A name without a dot has no extension; a name ending
// with a dot keeps it, so that CatalogueFilePath gives the full name back.
struct FileNameParts {
    QString folder;
    QString name;
    QString ext;
};
FileNameParts splitFileName(const QString& fullName);

// Whether both paths name one existing file (through links too).
bool isSameFile(const QString& a, const QString& b);

// Copies `source` over `destination` (replacing a file there) in one atomic step: on failure the
// destination is left as it was. False when the source cannot be read or the destination written.
bool copyFileReplacing(const QString& source, const QString& destination);

enum class FileCopyStatus {
    Done,            // copied, or moved with the source deleted; the catalogue is in step
    SameFile,        // the destination is the file itself: nothing was done
    CopyFailed,      // the file could not be copied: the source, its row and the catalogue stay
    CatalogueFailed, // the file was copied but the catalogue refused the change; a moved file's
                     // source stays, since its row still names it
    SourceKept,      // moved and the row changed, but the old file could not be deleted
};

struct FileCopyOutcome {
    FileCopyStatus status = FileCopyStatus::Done;
    QString source;
    QString destination;
    // The text for an error box; empty for Done and SameFile.
    QString message;
};

// The text shown when a file cannot be copied.
QString fileCopyFailedMessage(const QString& source, const QString& destination);
// The text shown when a moved file's old copy cannot be deleted.
QString fileRemoveFailedMessage(const QString& source);

// Copies or moves the file of a catalogue row into `folder` and keeps the catalogue in step. The
// file goes to the folder under its name and extension, replacing a file there. A move points the
// row at the new folder and then deletes the old file; a copy adds a row for the new folder
// (with the copied row's comment, counts and type, and the date and time of `moment`) unless the
// catalogue has one. Nothing is changed unless the copy succeeded. A failed catalogue lookup
// throws DatabaseError; every other failure is in the outcome.
FileCopyOutcome CopyOrMove(Database& db, const CatalogueRow& row, const QString& folder,
                           bool moveMode, const QDateTime& moment = QDateTime::currentDateTime());

} // namespace ravk
