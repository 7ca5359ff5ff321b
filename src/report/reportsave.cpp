/*
 * Helpers for saving a shown report under a chosen name: the copy with its outcome, the catalogue
 * entry for the saved file, and the texts shown when a report cannot be opened or read.
 */
#include "reportsave.h"

#include "catalog/filecopy.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFileInfo>

namespace ravk
{

ReportCopy copyReport(const QString& shown, const QString& chosen)
{
    ReportCopy result;
    // Choosing the shown file counts as success with `copied` left false.
    if (isSameFile(shown, chosen)) {
        result.ok = true;
        return result;
    }
    // On failure `ok` stays false and `message` carries the text for the error box.
    if (!copyFileReplacing(shown, chosen)) {
        result.message = fileCopyFailedMessage(shown, chosen);
        return result;
    }
    result.ok = true;
    result.copied = true;
    return result;
}

CommentEntry reportSaveEntry(const QString& file, qint64 rowCount)
{
    CommentEntry e = commentEntryFor(file, CatalogueKind::Report);
    // The record count is the given row count; the marked count is always 0.
    e.EntryCodeNum = rowCount;
    e.EntrySelCodeNum = 0;
    return e;
}

QString reportOpenFailedMessage(const QString& file)
{
    return u("Не удалось открыть отчет %1: в системе не назначена программа для файлов этого типа.")
        .arg(QDir::toNativeSeparators(file));
}

QString reportReadFailedMessage(const QString& file, const QString& reason)
{
    return u("Отчет %1 не удается прочитать полностью.\n%2")
        .arg(QDir::toNativeSeparators(file), reason);
}

} // namespace ravk
