#include "catalog/userfolder.h"

#include "platform/config/errorlog.h"
#include "platform/error.h"
#include "worklist/settingsdocument.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ravk
{

QString UserFolder::documentsFolder()
{
    QString folder = QDir::fromNativeSeparators(qEnvironmentVariable("XDG_DOCUMENTS_DIR"));
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Documents");
    return QDir::cleanPath(folder);
}

QString UserFolder::programFolder()
{
    return documentsFolder() + QStringLiteral("/RAVK");
}

QString UserFolder::current()
{
    QString last = SettingsDocument().lastFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // A folder that cannot be made is still the answer: the dialog or the report that uses it says
    // what is wrong.
    QString folder = programFolder();
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder;
}

void UserFolder::remember(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    try {
        // Other runs write the settings file too; a wait of a moment at most after a dialog.
        const SettingsLock lock(SettingsDocument::defaultPath(), 1000);
        lock.refuseIfHeldElsewhere();
        SettingsDocument doc(lock.settingsPath());
        if (doc.lastFolder() == folder)
            return;
        doc.setLastFolder(folder);
        doc.save();
    } catch (const Error& e) {
        appendErrorLog(e.message());
    }
}

} // namespace ravk
