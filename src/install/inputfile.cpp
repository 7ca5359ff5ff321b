/*
 * Reads an import file under a size cap, refusing folders, pipes, devices and sockets with a
 * message that names the path. readInputFile checks the path with stat, opens it without blocking,
 * checks the open descriptor again with fstat, and then reads either the whole file plus one byte
 * or a requested head. Every refusal goes through refuse, which throws AdminError.
 */
#include "inputfile.h"

#include "install/adminerror.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravk::admin
{

namespace
{

QString megabytes(qint64 bytes)
{
    // One decimal below 10 MiB and none from there on: 5767168 bytes give "5.5", and about 15.6
    // MiB gives "16".
    return QString::number(double(bytes) / (1 << 20), 'f', bytes < (10 << 20) ? 1 : 0);
}

[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    throw AdminError(QStringLiteral("%1: %2").arg(path, reason));
}

void checkKind(const QString& path, const struct stat& info)
{
    // Folders are tested first so they get their own message; any other non-regular kind gets the
    // second one.
    if (S_ISDIR(info.st_mode))
        refuse(path, QStringLiteral("это папка, а нужен файл таблицы"));
    if (!S_ISREG(info.st_mode))
        refuse(path, QStringLiteral("это не обычный файл (канал, устройство или сокет); таблица "
                                    "читается только из обычного файла"));
}

} // namespace

InputFile readInputFile(const QString& path, qint64 maxBytes, qint64 headBytes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {
    };
    // ENOENT and ENOTDIR both mean the path leads to no file; other errors are reported with the
    // system's text.
    if (::stat(native.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            refuse(path, QStringLiteral("файл не найден"));
        refuse(path, QStringLiteral("не удается прочитать файл: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    checkKind(path, info);
    const auto tooLarge = [&](qint64 size) {
        refuse(path, QStringLiteral("файл слишком велик (%1 МБ): таблица классификатора не бывает "
                                    "больше %2 МБ")
                         .arg(megabytes(size), megabytes(maxBytes)));
    };
    // An oversized file is refused before it is ever opened.
    if (info.st_size > maxBytes)
        tooLarge(info.st_size);

    // Opened without waiting, and looked at once more through the open file: the name may have
    // been given to something else in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        refuse(path, QStringLiteral("не удается открыть файл: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
    QFile file;
    // From here QFile owns the descriptor (AutoCloseHandle), so a later refusal closes it during
    // unwinding; only a failed open closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse(path, QStringLiteral("не удается открыть файл: %1").arg(file.errorString()));
    }
    if (::fstat(fd, &info) != 0)
        refuse(path, QStringLiteral("не удается прочитать файл: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Only these fstat results describe the file actually opened, so the kind and size checks are
    // repeated on them.
    checkKind(path, info);

    InputFile input;
    input.size = info.st_size;
    if (input.size > maxBytes)
        tooLarge(input.size);
    // One byte over the size tells a file that grew since it was looked at.
    const qint64 wanted = std::min(headBytes >= 0 ? headBytes : maxBytes + 1, input.size + 1);
    // With no head, a 10 MiB cap and a 1000-byte file, 1001 bytes are requested, and getting all
    // 1001 means the file grew. With headBytes 100, only 100 are requested.
    input.bytes = file.read(wanted);
    if (file.error() != QFileDevice::NoError)
        refuse(path, QStringLiteral("не удается прочитать файл: %1").arg(file.errorString()));
    if (input.bytes.size() > input.size)
        refuse(path, QStringLiteral("файл изменился во время чтения; повторите импорт, когда "
                                    "запись файла закончится"));
    // whole is also true when the requested head reached the file's size, as with headBytes 4096
    // on a 1000-byte file.
    input.whole = headBytes < 0 || input.bytes.size() >= input.size;
    return input;
}

} // namespace ravk::admin
