/*
 * Starts a detached process of the running executable with the given arguments and the current
 * environment plus RAVK_NO_SPLASH set to 1.
 */
#include "owncopy.h"

#include <QCoreApplication>
#include <QProcess>

namespace ravk
{

QProcessEnvironment ownCopyEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RAVK_NO_SPLASH"), QStringLiteral("1"));
    return environment;
}

bool startOwnCopy(const QStringList& arguments)
{
    QProcess copy;
    copy.setProgram(QCoreApplication::applicationFilePath());
    copy.setArguments(arguments);
    copy.setProcessEnvironment(ownCopyEnvironment());
    // startDetached() lets the copy outlive this QProcess, which is destroyed on return.
    return copy.startDetached();
}

} // namespace ravk
