/*
 * Links the save dialog, the comment dialog and the catalogue. commentEntryFor splits a chosen
 * file name into the entry's fields. prepareListSave adds a list's two code sets and counts, and
 * checks that the file can be created. AppendReestr then writes the list file, if there is one,
 * before adding or updating the catalogue row. The message helpers build the error texts.
 */
#include "commententry.h"

#include "catalog/filecopy.h"
#include "catalog/listfile.h"
#include "catalog/userfolder.h"
#include "platform/utf8.h"

namespace ravk
{

QString listSaveFolder()
{
    return UserFolder::current();
}

CommentEntry commentEntryFor(const QString& file, CatalogueKind kind)
{
    // splitFileName cuts at the last '/' and the last '.': "/home/u/a.lst" gives folder "/home/u",
    // name "a" and extension "lst". "a." keeps the whole "a." as its name, with no extension.
    const FileNameParts parts = splitFileName(file);
    CommentEntry e;
    e.EntryName = parts.name;
    e.EntryPath = parts.folder;
    e.EntryExt = parts.ext;
    e.EntryFile = file;
    e.EntryType = catalogueTypeText(kind);
    return e;
}

CommentEntry prepareListSave(const QString& file, const QString& unmarkedSet,
                             const QString& markedSet, qint64 codeCount, qint64 markedCount,
                             QString& error)
{
    CommentEntry e = commentEntryFor(file, CatalogueKind::List);
    e.EntryUnselect = unmarkedSet;
    e.EntrySelect = markedSet;
    e.EntryCodeNum = codeCount;
    e.EntrySelCodeNum = markedCount;
    // The error string is cleared first, so a reused string never carries an old message. The
    // entry is filled and returned either way.
    error.clear();
    if (!canCreateFile(file))
        error = listFileCreateFailedMessage(file);
    return e;
}

QString listFileCreateFailedMessage(const QString& file)
{
    return u("Создать файл ") + file + u(" не удалось :(");
}

QString listFileWriteFailedMessage(const QString& file)
{
    return u("Записать список в файл ") + file + u(" не удалось :(");
}

ReestrOutcome AppendReestr(Database& db, const QString& tableName, const CommentEntry& entry,
                           const QString& comment, const QDateTime& moment)
{
    ReestrOutcome outcome;
    // Only a list writes a file; a report goes straight on with fileWritten set to true. A failed
    // list write returns with registered false, so no row is added.
    if (entry.EntryType == catalogueTypeText(CatalogueKind::List)) {
        if (!WriteListFile(entry.EntryFile, tableName, comment, entry.EntryUnselect,
                           entry.EntrySelect, moment)) {
            outcome.message = listFileWriteFailedMessage(entry.EntryFile);
            return outcome;
        }
    }
    outcome.fileWritten = true;

    CatalogueRow row;
    row.Keyword = tableName;
    row.Name = entry.EntryName;
    row.Ext = entry.EntryExt;
    row.Path = entry.EntryPath;
    row.Comment = comment;
    row.CodeNum = entry.EntryCodeNum;
    row.SelCodeNum = entry.EntrySelCodeNum;
    row.Type = entry.EntryType;
    // Only CatalogueWriteError becomes a message. Any other exception from registerCatalogueEntry
    // leaves this function with the list file already written.
    try {
        outcome.change = registerCatalogueEntry(db, row, moment);
        outcome.registered = true;
    } catch (const CatalogueWriteError& e) {
        outcome.message = e.userMessage();
    }
    return outcome;
}

} // namespace ravk
