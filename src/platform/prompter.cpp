/*
 * Checks a name picked in a save dialog: the result is empty when the name is a folder or its
 * parent folder exists, and otherwise it is the missing-folder message naming that parent.
 */
#include "platform/prompter.h"

#include "platform/utf8.h"

#include <QDir>
#include <QFileInfo>

namespace ravk
{

QString refusedSaveName(const QString& file)
{
    const QFileInfo chosen(file);
    if (chosen.isDir() || QFileInfo(chosen.absolutePath()).isDir())
        return QString();
    return missingFolderMessage(chosen.absolutePath());
}

QString missingFolderMessage(const QString& folder)
{
    return u("Папка ") + QDir::toNativeSeparators(folder) +
           u(" не найдена.\r\nВыберите существующую папку.");
}

} // namespace ravk
