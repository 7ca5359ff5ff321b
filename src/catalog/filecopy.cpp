#include "filecopy.h"

#include "platform/utf8.h"

#include <QFile>
#include <QSaveFile>
#include <filesystem>
#include <system_error>

namespace ravk
{

FileNameParts splitFileName(const QString& fullName)
{
    FileNameParts parts;
    const qsizetype slash = fullName.lastIndexOf(QLatin1Char('/'));
    if (slash == 0)
        parts.folder = QStringLiteral("/");
    else if (slash > 0)
        parts.folder = fullName.left(slash);
    const QString base = fullName.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == base.size() - 1) {
        parts.name = base;
    } else {
        parts.name = base.left(dot);
        parts.ext = base.mid(dot + 1);
    }
    return parts;
}

bool isSameFile(const QString& a, const QString& b)
{
    std::error_code error;
    const bool same =
        std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).data()),
                                    std::filesystem::path(QFile::encodeName(b).data()), error);
    return !error && same;
}

bool copyFileReplacing(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return false; // the temporary file is dropped, the destination untouched
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            return false;
    }
    return out.commit();
}

QString fileCopyFailedMessage(const QString& source, const QString& destination)
{
    return u("Не удалось скопировать файл ") + source + u(" в ") + destination;
}

QString fileRemoveFailedMessage(const QString& source)
{
    return u("Не удалось удалить файл ") + source;
}

FileCopyOutcome CopyOrMove(Database& db, const CatalogueRow& row, const QString& folder,
                           bool moveMode, const QDateTime& moment)
{
    FileCopyOutcome outcome;
    outcome.source = CatalogueFilePath(row);
    outcome.destination = CatalogueFilePath(folder, row.Name, row.Ext);

    // Onto itself: copying would gain nothing, and a move would delete the only copy.
    if (isSameFile(outcome.source, outcome.destination)) {
        outcome.status = FileCopyStatus::SameFile;
        return outcome;
    }
    if (!copyFileReplacing(outcome.source, outcome.destination)) {
        outcome.status = FileCopyStatus::CopyFailed;
        outcome.message = fileCopyFailedMessage(outcome.source, outcome.destination);
        return outcome;
    }
    try {
        if (moveMode)
            moveCatalogueRow(db, row.Keyword, row.Name, row.Ext, row.Path, folder);
        else
            registerCatalogueCopy(db, row, folder, moment);
    } catch (const CatalogueWriteError& e) {
        outcome.status = FileCopyStatus::CatalogueFailed;
        outcome.message = e.userMessage();
        return outcome;
    }
    if (moveMode && !QFile::remove(outcome.source)) {
        outcome.status = FileCopyStatus::SourceKept;
        outcome.message = fileRemoveFailedMessage(outcome.source);
    }
    return outcome;
}

} // namespace ravk
