#pragma once

#include "catalog/catalogue.h"

#include <QDateTime>
#include <QString>

namespace ravk
{

// What the comment dialog registers: a saved file (a list or a report) with its counts and, for a
// list, the two code set texts that go into the list file.
struct CommentEntry {
    QString EntryName;     // file name without folder and extension (column Name)
    QString EntryPath;     // folder of the file (column Path)
    QString EntryExt;      // extension without the dot (column Ext)
    QString EntryFile;     // the full file name as chosen
    QString EntryType;     // "List" or "Report" (column Type)
    QString EntryUnselect; // unmarked set for the list file; empty for a report
    QString EntrySelect;   // marked set for the list file; empty for a report
    qint64 EntryCodeNum = 0;
    qint64 EntrySelCodeNum = 0;
};

// The folder the save dialogs of lists, report copies and tables of codes open in: a folder the
// user sees (UserFolder::current()), never the folder of the classifier's database.
QString listSaveFolder();

// The entry of a chosen file: its folder, name and extension, and the full name.
CommentEntry commentEntryFor(const QString& file, CatalogueKind kind);

// The steps between the save dialog and the comment dialog for a list: the chosen file taken
// apart into the comment dialog's entry (type "List", the sets and the counts), and a check that
// the file can be made. Nothing is written yet: the file comes into being (or an existing one is
// changed) only when the comment dialog is closed by OK. `error` gets the message for an error
// box when the file cannot be made; the entry is then not to be registered.
CommentEntry prepareListSave(const QString& file, const QString& unmarkedSet,
                             const QString& markedSet, qint64 codeCount, qint64 markedCount,
                             QString& error);

// The message when a chosen file cannot be created, and when a list file cannot be written.
QString listFileCreateFailedMessage(const QString& file);
QString listFileWriteFailedMessage(const QString& file);

// What the comment dialog's OK did.
struct ReestrOutcome {
    bool fileWritten = false; // the list file's keys were written (always true for a report)
    bool registered = false;  // the catalogue row was added or updated
    CatalogueChange change = CatalogueChange::Inserted;
    QString message; // the text of an error box; empty when everything was done
};

// Registers the entry with `comment`: for a list, the five keys of the list file first (the
// comment as typed), then the catalogue row of the classifier `tableName` is added, or updated
// when it exists (date, time and the trimmed comment). A list file that cannot be written is not
// registered, so that no row names a list that is not there. A refused catalogue write is in the
// outcome; a failed lookup throws DatabaseError.
ReestrOutcome AppendReestr(Database& db, const QString& tableName, const CommentEntry& entry,
                           const QString& comment,
                           const QDateTime& moment = QDateTime::currentDateTime());

} // namespace ravk
