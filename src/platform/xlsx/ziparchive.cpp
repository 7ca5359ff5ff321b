/*
 * Opens a zip archive from a path or from an in-memory buffer through libzip, and reads its
 * entries while counting the unpacked bytes against one budget. Both constructors refuse data that
 * starts with the compound-document signature before libzip sees it. The path constructor also
 * refuses anything that fstat does not report as a regular file. EntryReader finds an entry by its
 * exact name, then ignoring case, and checks the directory's declared size against the remaining
 * budget. It then reads through zip_fread and adds each piece to the archive's m_unpacked, so all
 * readers of one archive draw on the same budget. Every failure ends in fail, which throws
 * XlsxError.
 */
#include "platform/xlsx/ziparchive.h"

#include "platform/xlsx/xlsxerror.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace ravk
{

namespace
{

// The signature of a compound document: a workbook of the older binary format, or an .xlsx
// workbook encrypted with a password, which is wrapped in one.
constexpr char kCompoundSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// Eight bytes: the signature array's length without the null that the string literal adds, so
// comparisons cover exactly the signature.
constexpr qsizetype kSignatureSize = 8;

QString systemText(int error)
{
    // The C library's text comes in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Builds libzip's own message for a zip error code, with the system errno attached only when one
// was given. The text belongs to the error structure, so it is copied into a QString before
// zip_error_fini releases it.
QString zipText(int zipError, int systemError)
{
    zip_error_t error;
    zip_error_init_with_code(&error, zipError);
    if (systemError != 0)
        zip_error_set(&error, zipError, systemError);
    QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Closes a file descriptor that no archive took over.
struct FdGuard {
    // -1 means there is nothing to close.
    int fd = -1;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// Whole mebibytes only: 536870912 gives "512 МБ", 1572864 (one and a half) gives "1572864 байт",
// and anything under 1048576, 0 included, is given in bytes.
QString byteAmountText(qint64 bytes)
{
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return QStringLiteral("%1 МБ").arg(bytes >> 20);
    return QStringLiteral("%1 байт").arg(bytes);
}

// The checks run from the cheapest to the costliest: path lookups, opening, fstat, a signature
// read, then libzip. Each failure throws, so a refused file never yields an object.
ZipArchive::ZipArchive(const QString& path, qint64 unpackedBudget)
    : m_name(path), m_budget(unpackedBudget)
{
    const QFileInfo info(path);
    // Existence and directory are tested by path first, so these two cases get their own messages
    // instead of a generic open error.
    if (!info.exists())
        fail(QStringLiteral("%1: файл не найден").arg(path));
    if (info.isDir())
        fail(QStringLiteral("%1: это папка, а не файл книги").arg(path));
    // Opened without waiting, then checked on the opened file itself: a FIFO or a device put in
    // the file's place is refused before anything is read from it.
    FdGuard guard{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (guard.fd < 0) {
        // errno is saved at once, because the QString work that builds the message may change it.
        const int error = errno;
        fail(QStringLiteral("%1: не удается прочитать файл: %2").arg(path, systemText(error)),
             systemText(error));
    }
    struct stat st = {};
    // fstat looks at the descriptor that was opened, not at the path again, so the type check
    // covers exactly what will be read.
    if (::fstat(guard.fd, &st) != 0 || !S_ISREG(st.st_mode))
        fail(QStringLiteral("%1: не обычный файл (канал или устройство), книга из него не "
                            "читается")
                 .arg(path));
    char head[kSignatureSize] = {};
    // pread at offset 0 leaves the file offset where it was for libzip. A file shorter than eight
    // bytes skips this test and is left to libzip to reject.
    if (::pread(guard.fd, head, kSignatureSize, 0) == kSignatureSize &&
        std::memcmp(head, kCompoundSignature, kSignatureSize) == 0)
        failCompound();
    int error = 0;
    m_zip = zip_fdopen(guard.fd, 0, &error);
    if (m_zip == nullptr)
        failEntry(QString(), error, error == ZIP_ER_READ || error == ZIP_ER_SEEK ? errno : 0);
    // On success libzip owns the descriptor. On every earlier throw the guard still holds it and
    // closes it while unwinding.
    guard.fd = -1; // the archive closes it
}

// m_bytes is kept as a member so the buffer libzip reads stays alive as long as m_zip does.
ZipArchive::ZipArchive(const QByteArray& bytes, const QString& name, qint64 unpackedBudget)
    : m_name(name), m_bytes(bytes), m_budget(unpackedBudget)
{
    // startsWith is false for a buffer shorter than the signature, so a short buffer goes on to
    // libzip.
    if (m_bytes.startsWith(QByteArrayView(kCompoundSignature, kSignatureSize)))
        failCompound();
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer is given a valid pointer: the library takes a null one for no data at all.
    static const char empty = 0;
    // The last flag 0 keeps libzip from freeing the buffer; the QByteArray owns it.
    zip_source_t* source =
        zip_source_buffer_create(m_bytes.isEmpty() ? &empty : m_bytes.constData(),
                                 static_cast<zip_uint64_t>(m_bytes.size()), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        fail(QStringLiteral("%1: не хватает памяти, чтобы открыть книгу").arg(m_name));
    }
    m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (m_zip == nullptr) {
        // A source that failed to open is still the caller's, so it is freed here before the
        // throw.
        zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        failEntry(QString(), code, 0);
    }
    zip_error_fini(&error);
}

// zip_discard closes without writing anything back, which fits an archive that is only read.
ZipArchive::~ZipArchive()
{
    if (m_zip != nullptr)
        zip_discard(m_zip);
}

// Indices whose name libzip cannot give are skipped, so the list can be shorter than the entry
// count.
QStringList ZipArchive::entryNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0))
            names << QString::fromUtf8(name);
    }
    return names;
}

// The exact name is tried first, so when two entries differ only in case, the one that matches
// exactly wins. The result is negative when neither lookup finds the entry.
qint64 ZipArchive::locate(const QString& entry) const
{
    const QByteArray name = entry.toUtf8();
    zip_int64_t index = zip_name_locate(m_zip, name.constData(), 0);
    if (index < 0)
        index = zip_name_locate(m_zip, name.constData(), ZIP_FL_NOCASE);
    return index;
}

bool ZipArchive::contains(const QString& entry) const
{
    return locate(entry) >= 0;
}

// Reads in 64 KiB pieces until the reader gives an empty piece. The budget is enforced by the
// reader; the whole entry is still gathered in memory.
QByteArray ZipArchive::read(const QString& entry)
{
    EntryReader reader(*this, entry);
    QByteArray all;
    for (QByteArray piece = reader.next(1 << 16); !piece.isEmpty(); piece = reader.next(1 << 16))
        all += piece;
    return all;
}

void ZipArchive::fail(const QString& what, const QString& reason) const
{
    throw XlsxError(what, reason);
}

void ZipArchive::failCompound() const
{
    fail(QStringLiteral("%1: не книга в формате .xlsx, а книга старого формата (.xls) или книга, "
                        "защищенная паролем; сохраните ее в формате .xlsx без пароля")
             .arg(m_name));
}

// Every case calls fail, which does not return, so the cases need no break. With an empty entry
// the part text is empty, and the message names only the file, as when the archive itself cannot
// be opened.
void ZipArchive::failEntry(const QString& entry, int zipError, int systemError) const
{
    const QString reason = zipText(zipError, systemError);
    const QString part = entry.isEmpty() ? QString() : QStringLiteral("часть %1 ").arg(entry);
    switch (zipError) {
    case ZIP_ER_NOZIP:
        fail(QStringLiteral("%1: не книга в формате .xlsx: файл не архив zip").arg(m_name), reason);
    case ZIP_ER_CRC:
        fail(QStringLiteral("%1: %2повреждена: не сходится контрольная сумма").arg(m_name, part),
             reason);
    case ZIP_ER_INCONS:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
        fail(QStringLiteral("%1: %2повреждена: архив zip испорчен или обрезан").arg(m_name, part),
             reason);
    case ZIP_ER_COMPNOTSUPP:
        fail(QStringLiteral("%1: %2сжата способом, которого программа не знает").arg(m_name, part),
             reason);
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        fail(QStringLiteral("%1: %2зашифрована; сохраните книгу без пароля").arg(m_name, part),
             reason);
    case ZIP_ER_MEMORY:
        fail(QStringLiteral("%1: не хватает памяти, чтобы прочитать книгу").arg(m_name), reason);
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_OPEN:
        fail(QStringLiteral("%1: не удается прочитать файл: %2").arg(m_name, reason), reason);
    default:
        fail(QStringLiteral("%1: %2не читается: %3").arg(m_name, part, reason), reason);
    }
}

// With a budget of 536870912 the message says "больше 512 МБ" and names the entry whose reading
// crossed it.
void ZipArchive::failBudget(const QString& entry) const
{
    fail(QStringLiteral("%1: книга в распакованном виде больше %2 (часть %3): она повреждена или "
                        "слишком велика; чтение остановлено")
             .arg(m_name, byteAmountText(m_budget), entry));
}

// Opening throws on a missing entry, an unreadable directory record, a declared size beyond the
// remaining budget, or a failed open, in that order.
ZipArchive::EntryReader::EntryReader(ZipArchive& archive, const QString& entry)
    : m_archive(archive), m_entry(entry)
{
    const qint64 index = archive.locate(entry);
    if (index < 0)
        archive.fail(QStringLiteral("%1: в книге нет части %2").arg(archive.m_name, entry));
    zip_stat_t st;
    zip_stat_init(&st);
    // On failure the archive's last error holds both the libzip code and the system code for the
    // message.
    if (zip_stat_index(archive.m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        zip_error_t* error = zip_get_error(archive.m_zip);
        archive.failEntry(entry, zip_error_code_zip(error), zip_error_code_system(error));
    }
    // The directory's word is checked first; the reading below holds to the bound in any case.
    if ((st.valid & ZIP_STAT_SIZE) != 0 && st.size > static_cast<zip_uint64_t>(std::max<qint64>(
                                                         0, archive.m_budget - archive.m_unpacked)))
        archive.failBudget(entry);
    m_file = zip_fopen_index(archive.m_zip, static_cast<zip_uint64_t>(index), 0);
    if (m_file == nullptr) {
        zip_error_t* error = zip_get_error(archive.m_zip);
        archive.failEntry(entry, zip_error_code_zip(error), zip_error_code_system(error));
    }
}

// Runs during unwinding too, so an entry whose read threw is still closed.
ZipArchive::EntryReader::~EntryReader()
{
    if (m_file != nullptr)
        zip_fclose(m_file);
}

QByteArray ZipArchive::EntryReader::next(qsizetype maxBytes)
{
    // The buffer is at least one byte long, so a maxBytes of zero or less still reads. It is then
    // cut to the count actually read, which is empty at the end.
    QByteArray piece(std::max<qsizetype>(maxBytes, 1), Qt::Uninitialized);
    piece.truncate(read(piece.data(), piece.size()));
    return piece;
}

qsizetype ZipArchive::EntryReader::read(char* into, qsizetype maxBytes)
{
    // Once the end was seen, every later call returns 0 without touching libzip.
    if (m_done || maxBytes <= 0)
        return 0;
    // Never more than one byte beyond the bound is unpacked.
    const qint64 room = std::max<qint64>(0, m_archive.m_budget - m_archive.m_unpacked);
    // Asking for room + 1 bytes is what detects an overflow. For example, with a budget of 100 and
    // 100 already unpacked, one byte is asked for. If the entry yields it, the total becomes 101
    // and failBudget throws. If the entry ends there, got is 0 and no error is raised.
    const qint64 want = std::min<qint64>(maxBytes, room + 1);
    const zip_int64_t got = zip_fread(m_file, into, static_cast<zip_uint64_t>(want));
    if (got < 0) {
        zip_error_t* error = zip_file_get_error(m_file);
        m_archive.failEntry(m_entry, zip_error_code_zip(error), zip_error_code_system(error));
    }
    // Zero from zip_fread is the end of the entry; m_done keeps later calls from reading again.
    if (got == 0) {
        m_done = true;
        return 0;
    }
    // The counter belongs to the archive, so bytes from every entry read count toward the same
    // budget.
    m_archive.m_unpacked += got;
    if (m_archive.m_unpacked > m_archive.m_budget)
        m_archive.failBudget(m_entry);
    return static_cast<qsizetype>(got);
}

} // namespace ravk
