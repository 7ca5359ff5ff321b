#pragma once

#include "catalog/commententry.h"

#include <QString>

namespace ravk
{

// "Сохранить" in the report view: the shown report is copied to the chosen file, which then
// becomes the shown report and is registered in the catalogue through the comment dialog.
struct ReportCopy {
    bool ok = false;
    bool copied = false; // false when the chosen file is the shown one: nothing to copy
    QString message;     // the text of an error box when the copy failed
};

// Copies `shown` over `chosen`. Choosing the shown file itself copies nothing (a copy onto itself
// would first empty it). A failed copy leaves `chosen` as it was.
ReportCopy copyReport(const QString& shown, const QString& chosen);

// The comment dialog's entry for the saved report: its folder, name and extension, type "Report",
// `rowCount` records (those of the last report made in this run, 0 when none) and no marks.
CommentEntry reportSaveEntry(const QString& file, qint64 rowCount);

// What the user is told when no program opens the report file.
QString reportOpenFailedMessage(const QString& file);
// What the user is told when the report file cannot be read whole; `reason` is the reader's.
QString reportReadFailedMessage(const QString& file, const QString& reason);

} // namespace ravk
