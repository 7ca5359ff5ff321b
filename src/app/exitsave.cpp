#include "exitsave.h"

#include "configstore.h"
#include "platform/config/errorlog.h"
#include "platform/config/safefile.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "worklist/session.h"

#include <QDir>

namespace ravk
{

std::optional<ExitSaveFailure> saveWorkingListAtExit(Session& session)
{
    // The sets are taken from the list on screen, whatever undo, redo or a return to a step left
    // in them: the settings file and the snapshot must describe one list.
    session.list.CaptureCodeSetsLeavingUndoAlone();
    const CodeSets list{session.list.unmarkedSet(), session.list.markedSet()};
    const QString settingsPath = settingsFilePath();
    ExitSaveFailure failure{settingsPath, QString()};
    // The save waits on the disk (each file is flushed to it before it replaces the old one).
    WaitGuard wait;
    try {
        // Another run of the program (on another classifier) may be saving too: the settings file
        // and "Exit.db" are written by one run at a time, so that they always name one list.
        const SettingsLock lock(settingsPath);
        lock.refuseIfHeldElsewhere();
        // The list is kept for this classifier, for a later run of another one, and stands as
        // the list of the classifier used last: one file written, under both names.
        const QString kept =
            session.WorkFolder + keptSnapshotName(workingListKey(session.classifier));
        failure.file = kept;
        session.list.saveSnapshot(kept);
        failure.earlierKept = false;
        failure.file = session.exitSnapshotPath();
        WriteFailure why;
        if (!linkOrCopyFile(kept, failure.file, {}, &why))
            throw Error(QStringLiteral("cannot write ") + why.error, why.reason);
        failure.file = settingsPath;
        WriteWorkSettings(lock, session.classifier, list);
    } catch (const Error& e) {
        appendErrorLog(e.message());
        if (failure.reason.isEmpty())
            failure.reason = e.reason();
        return failure;
    }
    return std::nullopt;
}

QString exitSaveFailedMessage(const ExitSaveFailure& failure)
{
    QString text = u("Текущий список не сохранен: не удалось записать файл\n%1")
                       .arg(QDir::toNativeSeparators(failure.file));
    if (!failure.reason.isEmpty())
        text += u("\n(%1)").arg(failure.reason);
    if (failure.earlierKept)
        text += u("\n\nСписок, сохраненный раньше, остался без изменений.");
    return text + u("\n\nЧтобы выйти без сохранения, закройте программу ещё раз и ответьте «Нет».");
}

} // namespace ravk
