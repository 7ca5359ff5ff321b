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

// Whether `path` stands right in `folder` once links are followed: an existing entry whose real
// place is in the real `folder`, or a name not yet taken there. A link that leads out of the
// folder, a dangling link and a name with ".." or a separator do not.
bool resolvesInside(const QString& path, const QString& folder);

// Copies `source` over `destination` (replacing a file there) in one atomic step, and checks the
// result: every byte is written before the copy takes the destination's name (a full disk fails
// here, whatever the file layer says), and the destination then holds exactly the source's bytes.
// False when the source cannot be read, the destination cannot be written, or the two differ;
// a copy that failed before taking the name leaves the destination as it was.
bool copyFileReplacing(const QString& source, const QString& destination);

enum class FileCopyStatus {
    Done,            // copied, or moved with the source deleted; the catalogue is in step
    SameFile,        // the destination is the file itself: nothing was done
    Refused,         // the file or the one it would replace lies outside its folder: nothing done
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
// The text shown when a file to be replaced or deleted lies outside the folder it is named in.
QString outsideFolderMessage(const QString& path, const QString& folder);
// The question before a copy or move replaces a file.
QString replaceFileQuestion(const QString& path);

// The file that copying or moving the row's file into `folder` would replace: its path when
// another file lies there under the same name, else empty (nothing there, the file itself, or
// something that the copy will not replace: a folder, a link out of the folder).
QString fileToReplace(const CatalogueRow& row, const QString& folder);

// Copies or moves the file of a catalogue row into `folder` and keeps the catalogue in step. The
// file goes to the folder under its name and extension, replacing a file there (the caller asks
// first, see fileToReplace). A move points the row at the new folder and deletes the old file only
// once the copy has been checked; a copy gives the new folder's row for the file the copied row's
// comment, counts and type, and the date and time of `moment`, adding the row when there is none.
// Nothing is changed unless the copy succeeded, and nothing is replaced or deleted that does not
// lie right in its folder. A failed catalogue lookup throws DatabaseError; every other failure is
// in the outcome.
FileCopyOutcome CopyOrMove(Database& db, const CatalogueRow& row, const QString& folder,
                           bool moveMode, const QDateTime& moment = QDateTime::currentDateTime());

} // namespace ravk
