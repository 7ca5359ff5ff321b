/*
 * Asks the desktop, through the xdg-mime tool, which program opens workbooks, so a caller can tell
 * beforehand whether a written workbook will be shown. The query runs as a child process with a
 * time limit, and a missing tool, a timeout, a failed exit or an odd answer all give an empty
 * result.
 */
#include "workbookopen.h"

#include <QProcess>
#include <QStandardPaths>

namespace ravk
{

QString workbookMimeType()
{
    return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

QString defaultApplicationFor(const QString& mimeType, int timeoutMs)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return QString();
    QProcess query;
    query.setProgram(program);
    query.setArguments({QStringLiteral("query"), QStringLiteral("default"), mimeType});
    query.setStandardInputFile(QProcess::nullDevice());
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start();
    // On a timeout the query is killed and given a second to end before the empty answer is
    // returned.
    if (!query.waitForFinished(timeoutMs)) {
        query.kill();
        query.waitForFinished(1000);
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    // The answer is the first line, the name of a desktop entry.
    const QString out = QString::fromLocal8Bit(query.readAllStandardOutput());
    const QString entry = out.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Only an answer ending in .desktop counts; any other output means no program.
    return entry.endsWith(QStringLiteral(".desktop")) ? entry : QString();
}

bool desktopOpensWorkbooks()
{
    return !defaultApplicationFor(workbookMimeType()).isEmpty();
}

} // namespace ravk
