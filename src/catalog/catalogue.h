#pragma once

#include "platform/db/database.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace ravk
{

// One row of the table Catalogue: a saved list or report file registered for a classifier. A row
// is identified by Keyword, Path, Name and Ext together.
struct CatalogueRow {
    QString Keyword; // table name of the classifier
    QString Name;    // file name without folder and extension
    QString Ext;     // extension without the dot
    QString Path;    // folder of the file
    QString CreateDate;
    QString CreateTime;
    QString Comment;
    qint64 CodeNum = 0;
    qint64 SelCodeNum = 0;
    QString Type; // "List" or "Report"
};

enum class CatalogueKind { List, Report };
// "List" or "Report", as the column Type holds it.
QString catalogueTypeText(CatalogueKind kind);

// The file a row names: the folder, "/" unless the folder ends with one, the name, then "." and
// the extension when there is one. Empty when folder, name and extension are all empty.
QString CatalogueFilePath(const QString& path, const QString& name, const QString& ext);
QString CatalogueFilePath(const CatalogueRow& row);

// The date and time texts stored with a row (and the date of a list file), in the user's regional
// format: the short date and the long time.
QString catalogueDate(const QDateTime& moment = QDateTime::currentDateTime());
QString catalogueTime(const QDateTime& moment = QDateTime::currentDateTime());

// The messages shown when a catalogue write fails.
QString catalogueInsertFailedMessage();
QString catalogueUpdateFailedMessage();
QString catalogueDeleteFailedMessage();

// A catalogue write that the engine refused. message() is the engine's text; userMessage() the
// fixed text the windows show for that kind of write. Reads (listing, lookups) throw a plain
// DatabaseError instead, which is left to the application's error handling.
class CatalogueWriteError : public DatabaseError
{
  public:
    CatalogueWriteError(const QString& userMessage, const QString& engineMessage)
        : DatabaseError(engineMessage), m_userMessage(userMessage)
    {
    }
    const QString& userMessage() const { return m_userMessage; }

  private:
    QString m_userMessage;
};

// The statements on the table. Every value is bound as a parameter, so a folder or file name with
// a quote is stored, found, moved and deleted like any other. Text comparisons are exact, as file
// names are on this system.

// Whether the row's name and extension make the name of one file right in its folder: no "/" or
// "\\" in either, and not empty, "." or ".." (which would name the folder or the one above it).
// A row without folder, name and extension names no file and passes.
bool namesFileInItsFolder(const CatalogueRow& row);

// The rows of a classifier's lists or reports, in the database's order. A row whose name does not
// stay in its folder (see namesFileInItsFolder) is left out, and the error log says so: no
// command may reach a file through it.
std::vector<CatalogueRow> catalogueListing(const Database& db, const QString& keyword,
                                           CatalogueKind kind);
// Whether a row for this file of this classifier exists (the lookup before an insert).
bool catalogueRowExists(const Database& db, const QString& keyword, const QString& path,
                        const QString& name, const QString& ext);
// Adds the row as it is. Throws CatalogueWriteError (insert message).
void insertCatalogueRow(Database& db, const CatalogueRow& row);
// Sets the date, the time and the comment (without leading and trailing blanks) of a row; the
// counts and the type stay. Throws CatalogueWriteError (update message).
void updateCatalogueRow(Database& db, const QString& keyword, const QString& path,
                        const QString& name, const QString& ext, const QString& date,
                        const QString& time, const QString& comment);
// Points the row of a moved file at its new folder. A row that the new folder already had for a
// file of that name is dropped: the moved file has replaced that file, and its row now describes
// it. Throws CatalogueWriteError (update message); a failure changes nothing.
void moveCatalogueRow(Database& db, const QString& keyword, const QString& name, const QString& ext,
                      const QString& oldPath, const QString& newPath);
// Removes the row; the file is not touched. Throws CatalogueWriteError (delete message).
void deleteCatalogueRow(Database& db, const QString& keyword, const QString& name,
                        const QString& ext, const QString& path);

// Registers a saved file: a new row when the classifier has none for that file, else the existing
// row gets the new date, time and comment. `entry` gives the keyword, file, comment as typed,
// counts and type; the date and time come from `moment`; the comment is stored without leading
// and trailing blanks. Throws DatabaseError when the lookup fails and CatalogueWriteError when the
// insert or update does.
enum class CatalogueChange { Inserted, Updated };
CatalogueChange registerCatalogueEntry(Database& db, const CatalogueRow& entry,
                                       const QDateTime& moment = QDateTime::currentDateTime());

// Registers the copy of a row's file in `folder`: the folder's row for the file gets the copied
// row's comment, counts and type and the date and time of `moment`. A new row when the folder has
// none; a row that was there describes the replaced file no more and is rewritten.
// Throws as registerCatalogueEntry does.
CatalogueChange registerCatalogueCopy(Database& db, const CatalogueRow& row, const QString& folder,
                                      const QDateTime& moment = QDateTime::currentDateTime());

} // namespace ravk
