#include "filecopy.h"

#include "platform/config/safefile.h"
#include "platform/utf8.h"

#include <QFile>
#include <QFileInfo>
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

bool resolvesInside(const QString& path, const QString& folder)
{
    const QString home = QFileInfo(folder).canonicalFilePath();
    if (home.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        // Links followed to the end; a dangling one has no real place and lies nowhere.
        const QString real = info.canonicalFilePath();
        return !real.isEmpty() && QFileInfo(real).absolutePath() == home;
    }
    const QString name = info.fileName();
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           QFileInfo(info.absolutePath()).canonicalFilePath() == home;
}

namespace
{

// Whether the two files hold the same bytes.
bool sameContent(const QString& a, const QString& b)
{
    QFile one(a);
    QFile two(b);
    if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly) ||
        one.size() != two.size())
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!one.atEnd()) {
        const QByteArray x = one.read(kChunk);
        if (x.isEmpty() || two.read(kChunk) != x)
            return false;
    }
    return two.atEnd();
}

} // namespace

bool copyFileReplacing(const QString& source, const QString& destination)
{
    // Through the one checked writer: every write, the flush and the size on the disk are
    // checked before the copy takes the destination's name (a full disk fails here and leaves
    // the destination as it was); then the copy is read back against the source.
    if (!copyFileWhole(source, destination))
        return false;
    return sameContent(source, destination);
}

QString fileCopyFailedMessage(const QString& source, const QString& destination)
{
    return u("Не удалось скопировать файл ") + source + u(" в ") + destination;
}

QString fileRemoveFailedMessage(const QString& source)
{
    return u("Не удалось удалить файл ") + source;
}

QString outsideFolderMessage(const QString& path, const QString& folder)
{
    return u("Файл ") + path + u(" находится вне папки ") + folder +
           u(".\r\nТакой файл программа не заменяет и не удаляет.");
}

QString replaceFileQuestion(const QString& path)
{
    return u("Файл ") + path + u(" уже есть. Заменить?");
}

QString fileToReplace(const CatalogueRow& row, const QString& folder)
{
    QString destination = CatalogueFilePath(folder, row.Name, row.Ext);
    // A folder in the way, or a file outside through a link, is never replaced: there is nothing
    // to ask about, the copy is refused.
    if (!QFileInfo(destination).isFile() || !resolvesInside(destination, folder) ||
        isSameFile(CatalogueFilePath(row), destination))
        return QString();
    return destination;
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
    // Nothing outside the folders the row and the user named is ever replaced or deleted.
    const auto refuse = [&outcome](const QString& path, const QString& where) {
        outcome.status = FileCopyStatus::Refused;
        outcome.message = outsideFolderMessage(path, where);
        return outcome;
    };
    if (moveMode && !resolvesInside(outcome.source, row.Path))
        return refuse(outcome.source, row.Path);
    const QFileInfo target(outcome.destination);
    if ((target.exists() || target.isSymLink()) && !resolvesInside(outcome.destination, folder))
        return refuse(outcome.destination, folder);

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
