#include "exitsave.h"

#include "catalog/filecopy.h"
#include "configstore.h"
#include "platform/errorlog.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "worklist/session.h"

#include <QDir>

namespace ravk
{

std::optional<QString> saveWorkingListAtExit(Session& session)
{
    session.list.CaptureMarkedSet();
    WorkSettings settings;
    settings.SettingsPath = settingsFilePath();
    settings.TableName = session.TableName;
    settings.UnmarkedSet = session.list.unmarkedSet();
    settings.MarkedSet = session.list.markedSet();
    QString file = session.exitSnapshotPath();
    try {
        {
            WaitGuard wait;
            session.list.saveSnapshot(file);
            // The list is also kept for this classifier, for a later run of another one.
            file = session.WorkFolder + keptSnapshotName(session.TableName);
            if (!copyFileReplacing(session.exitSnapshotPath(), file))
                throw Error(QStringLiteral("cannot write ") + file);
        }
        file = settings.SettingsPath;
        WriteWorkSettings(settings);
    } catch (const Error& e) {
        appendErrorLog(e.message());
        return file;
    }
    return std::nullopt;
}

QString exitSaveFailedMessage(const QString& file)
{
    return u("Текущий список не сохранен: не удалось записать файл\n%1\n\n"
             "Чтобы выйти без сохранения, закройте программу ещё раз и ответьте «Нет».")
        .arg(QDir::toNativeSeparators(file));
}

} // namespace ravk
