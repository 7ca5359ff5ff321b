#include "workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <xlsxwriter.h>
#include <zlib.h>

namespace ravk
{

namespace
{

// The built-in number format "@": the cell holds text and is never read as a number, a date or
// a formula.
constexpr int kTextFormat = 49;
constexpr uint8_t kPaperA3 = 8;
constexpr uint8_t kPaperA4 = 9;
// The footer's usual distance from the page's edge, in inches.
constexpr double kDefaultFooterInches = 0.3;
// Room beyond twice the rows that putting the file together may need: the other parts of the
// file, one file-system block each while they are written, and the packed file's own overhead.
constexpr qint64 kPackingRoom = qint64{256} * 1024;
// How many random names are tried for the temporary file.
constexpr int kTemporaryAttempts = 100;

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The file format reads "_xHHHH_" inside a text as the character HHHH, and the library writes
// control characters that way; a literal "_xHHHH_" of the value keeps its underscore through the
// format's own escape "_x005F_". A result longer than `limit` characters is cut, neither inside an
// escape nor inside a surrogate pair, so that the cut mark still fits, and ends in that mark;
// `cut` tells whether it was.
QString cellText(QStringView text, qsizetype limit, bool& cut)
{
    const QString underscore = QStringLiteral("_x005F_");
    QString out;
    out.reserve(std::min(text.size(), limit));
    // Where the text stands when the cut mark is put after the last character that fits.
    qsizetype fitsWithMark = 0;
    cut = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == QLatin1Char('_') && i + 6 < text.size() &&
                            text[i + 1] == QLatin1Char('x') && isHex(text[i + 2]) &&
                            isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) &&
                            text[i + 6] == QLatin1Char('_');
        const qsizetype width = escape ? underscore.size()
                                : text[i].isHighSurrogate() && i + 1 < text.size() ? 2
                                                                                   : 1;
        if (out.size() + width > limit) {
            cut = true;
            break;
        }
        if (escape) {
            out += underscore;
        } else {
            out += text.sliced(i, width);
            i += width - 1;
        }
        if (out.size() <= limit - 1)
            fitsWithMark = out.size();
    }
    if (cut) {
        out.truncate(fitsWithMark);
        out += QChar(Workbook::kCutMark);
    }
    return out;
}

QString libraryMessage(int code)
{
    return QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(code)));
}

// Whether the library's error came from a file operation, so that errno says why.
bool isFileError(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return true;
    default:
        return false;
    }
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A new, empty file beside `path` with a random hidden name, created exclusively with the
// permissions a new file gets. Empty when none could be made; `error` then holds why.
QString createTemporaryBeside(const QString& path, QString& error, int& systemError)
{
    const QFileInfo info(path);
    const QString prefix =
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('-'));
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        QString name = prefix +
                       QString::number(QRandomGenerator::global()->generate() % 0x1000000u, 16)
                           .rightJustified(6, QLatin1Char('0')) +
                       QStringLiteral(".part");
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        systemError = errno;
        error = file.errorString();
        if (!QFileInfo::exists(name))
            return QString();
    }
    return QString();
}

// Writes what the system still holds of `path` to the disk. False, with errno set, when it
// cannot.
bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Gives `from` the name `to` unless `to` exists; false, with errno set, when it cannot (EEXIST
// when `to` is there).
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link fails for an existing name.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    // Nor links: the last check is by name.
    if (QFileInfo::exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

// --- reading the written file back

quint32 le16(const char* p)
{
    return static_cast<quint32>(static_cast<uchar>(p[0])) |
           static_cast<quint32>(static_cast<uchar>(p[1])) << 8;
}

quint32 le32(const char* p)
{
    return le16(p) | le16(p + 2) << 16;
}

// What a part of the file holds, read back: its size and checksum, how it begins and ends.
struct PartContent {
    qint64 size = 0;
    uLong crc = 0;
    QByteArray head;
    QByteArray tail;
    qint64 rows = 0; // the row elements of a sheet ("<row ")
};

constexpr qsizetype kEdge = 512;
constexpr qint64 kChunk = qint64{256} * 1024;

void keep(PartContent& part, const char* data, qsizetype n)
{
    // A row element may begin across the end of the previous piece.
    static const QByteArray rowTag("<row ");
    const qsizetype carried = std::min<qsizetype>(part.tail.size(), rowTag.size() - 1);
    const QByteArray seam = part.tail.right(carried) + QByteArray(data, std::min(n, carried));
    part.rows += seam.count(rowTag);
    part.rows += QByteArrayView(data, n).count(rowTag);
    part.size += n;
    part.crc = crc32(part.crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
    if (part.head.size() < kEdge)
        part.head.append(data, std::min(n, kEdge - part.head.size()));
    if (n >= kEdge) {
        part.tail = QByteArray(data + n - kEdge, kEdge);
    } else {
        part.tail.append(data, n);
        if (part.tail.size() > kEdge)
            part.tail.remove(0, part.tail.size() - kEdge);
    }
}

// Reads `compressed` bytes of a part from where `file` stands, stored (method 0) or deflated
// (method 8). False when the data end too soon or do not inflate.
bool readPart(QFile& file, int method, qint64 compressed, PartContent& part)
{
    part.crc = crc32(0, nullptr, 0);
    if (method == 0) {
        for (qint64 left = compressed; left > 0;) {
            const QByteArray chunk = file.read(std::min(left, kChunk));
            if (chunk.isEmpty())
                return false;
            keep(part, chunk.constData(), chunk.size());
            left -= chunk.size();
        }
        return true;
    }
    if (method != 8)
        return false;
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray out(static_cast<qsizetype>(kChunk), Qt::Uninitialized);
    int rc = Z_OK;
    for (qint64 left = compressed; rc != Z_STREAM_END;) {
        QByteArray in;
        if (left > 0) {
            in = file.read(std::min(left, kChunk));
            if (in.isEmpty())
                break;
            left -= in.size();
        }
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = static_cast<uInt>(in.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = static_cast<uInt>(out.size());
            rc = inflate(&zs, left > 0 ? Z_NO_FLUSH : Z_FINISH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                inflateEnd(&zs);
                return false;
            }
            keep(part, out.constData(), out.size() - static_cast<qsizetype>(zs.avail_out));
        } while (zs.avail_out == 0 && rc != Z_STREAM_END);
        if (left == 0 && rc != Z_STREAM_END && zs.avail_in == 0 && rc == Z_BUF_ERROR)
            break;
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

// Whether an XML text, given by its beginning and its end, closes the element it opens first.
bool closesItsRoot(const QByteArray& head, QByteArray tail)
{
    qsizetype at = 0;
    // Past the declaration and any processing instruction or comment.
    while (true) {
        at = head.indexOf('<', at);
        if (at < 0 || at + 1 >= head.size())
            return false;
        if (head[at + 1] != '?' && head[at + 1] != '!')
            break;
        ++at;
    }
    qsizetype end = at + 1;
    while (end < head.size() && head[end] != ' ' && head[end] != '>' && head[end] != '/' &&
           head[end] != '\r' && head[end] != '\n' && head[end] != '\t')
        ++end;
    const QByteArray root = head.mid(at + 1, end - at - 1);
    if (root.isEmpty())
        return false;
    tail = tail.trimmed();
    return tail.endsWith("</" + root + '>') ||
           (head.indexOf('>', at) == tail.size() - 1 && tail.endsWith("/>"));
}

} // namespace

double footerMarginInches(double marginMm)
{
    return std::clamp(marginMm / 25.4 / 2.0, 0.0, kDefaultFooterInches);
}

QString workbookFileProblem(const QString& path, qint64 rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the file back");
    const qint64 size = file.size();
    // The end of the central directory: 22 bytes and a comment of at most 65535.
    const qint64 tailSize = std::min<qint64>(size, 22 + 65535);
    if (tailSize < 22 || !file.seek(size - tailSize))
        return QStringLiteral("no zip directory");
    const QByteArray tail = file.read(tailSize);
    const qsizetype eocd = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > tail.size())
        return QStringLiteral("no zip directory");
    const quint32 entries = le16(tail.constData() + eocd + 10);
    const quint32 directorySize = le32(tail.constData() + eocd + 12);
    const quint32 directoryAt = le32(tail.constData() + eocd + 16);
    if (static_cast<qint64>(directoryAt) + directorySize > size || !file.seek(directoryAt))
        return QStringLiteral("damaged zip directory");
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != static_cast<qsizetype>(directorySize))
        return QStringLiteral("damaged zip directory");
    qsizetype at = 0;
    for (quint32 e = 0; e < entries; ++e) {
        if (at + 46 > directory.size() || !directory.mid(at, 4).startsWith("PK\x01\x02"))
            return QStringLiteral("damaged zip directory");
        const char* d = directory.constData() + at;
        const int method = static_cast<int>(le16(d + 10));
        const quint32 crc = le32(d + 16);
        const quint32 compressed = le32(d + 20);
        const quint32 plain = le32(d + 24);
        const qsizetype nameLength = le16(d + 28);
        const qsizetype extra = le16(d + 30);
        const qsizetype comment = le16(d + 32);
        const quint32 local = le32(d + 42);
        const QByteArray name = directory.mid(at + 46, nameLength);
        at += 46 + nameLength + extra + comment;

        QByteArray header;
        if (file.seek(local))
            header = file.read(30);
        if (header.size() != 30 || !header.startsWith("PK\x03\x04") ||
            !file.seek(local + 30 + le16(header.constData() + 26) + le16(header.constData() + 28)))
            return QStringLiteral("part %1 is missing").arg(QString::fromUtf8(name));
        PartContent part;
        if (!readPart(file, method, compressed, part) || part.size != plain || part.crc != crc)
            return QStringLiteral("part %1 is damaged").arg(QString::fromUtf8(name));
        if ((name.endsWith(".xml") || name.endsWith(".rels")) &&
            !closesItsRoot(part.head, part.tail))
            return QStringLiteral("part %1 is cut short").arg(QString::fromUtf8(name));
        if (name == "xl/worksheets/sheet1.xml" && part.rows != rows)
            return QStringLiteral("the sheet holds %1 of %2 rows").arg(part.rows).arg(rows);
    }
    return entries > 0 ? QString() : QStringLiteral("no parts");
}

Workbook::Workbook(const QString& path, const WorkbookLayout& layout) : m_path(path)
{
    // An existing file is never replaced, and a folder that cannot take a file is known before
    // any row is written.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw WorkbookError(WorkbookError::Kind::Exists,
                            QStringLiteral("%1: the file exists").arg(path));
    QString why;
    int systemError = 0;
    m_temporary = createTemporaryBeside(path, why, systemError);
    if (m_temporary.isEmpty())
        throw WorkbookError(WorkbookError::Kind::CannotCreate,
                            QStringLiteral("%1: %2").arg(path, why), systemError);

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The library's own scratch files (the rows, the parts of the file) go beside the workbook,
    // so that the whole report lives on one disk and a full disk shows as a failure of the
    // workbook itself.
    m_scratchDir = QFile::encodeName(QFileInfo(m_temporary).absolutePath());
    options.tmpdir = m_scratchDir.data();
    const QByteArray file = QFile::encodeName(m_temporary);
    m_book = workbook_new_opt(file.constData(), &options);
    if (!m_book) {
        QFile::remove(m_temporary);
        throw WorkbookError(WorkbookError::Kind::Write,
                            QStringLiteral("%1: cannot start the workbook").arg(path));
    }
    const QByteArray sheetName = layout.sheetName.toUtf8();
    m_sheet = workbook_add_worksheet(m_book, sheetName.isEmpty() ? nullptr : sheetName.constData());
    m_format = workbook_add_format(m_book);
    if (!m_sheet || !m_format) {
        discard();
        throw WorkbookError(WorkbookError::Kind::Write,
                            QStringLiteral("%1: cannot add the sheet").arg(path));
    }
    format_set_num_format_index(m_format, kTextFormat);
    if (layout.cellBorders)
        format_set_border(m_format, LXW_BORDER_THIN);

    worksheet_set_paper(m_sheet, layout.paper == WorkbookLayout::Paper::A3 ? kPaperA3 : kPaperA4);
    if (layout.landscape)
        worksheet_set_landscape(m_sheet);
    else
        worksheet_set_portrait(m_sheet);
    const double inches = layout.marginMm / 25.4;
    worksheet_set_margins(m_sheet, inches, inches, inches, inches);
    lxw_error err = LXW_NO_ERROR;
    if (layout.pageNumbers) {
        err = worksheet_set_footer(m_sheet, "&C&P");
        // The library takes only a positive footer margin through its options; half of a
        // bottom margin of 0 is 0.
        m_sheet->margin_footer = footerMarginInches(layout.marginMm);
    }
    if (err == LXW_NO_ERROR && layout.repeatFirstRow)
        err = worksheet_repeat_rows(m_sheet, 0, 0);
    for (size_t c = 0; err == LXW_NO_ERROR && c < layout.columnWidths.size(); ++c) {
        if (layout.columnWidths[c] > 0 && c < static_cast<size_t>(kMaxColumns)) {
            const auto col = static_cast<lxw_col_t>(c);
            err = worksheet_set_column(m_sheet, col, col, layout.columnWidths[c], nullptr);
        }
    }
    if (err != LXW_NO_ERROR) {
        discard();
        throw WorkbookError(WorkbookError::Kind::Write,
                            QStringLiteral("%1: %2").arg(path, libraryMessage(err)));
    }
}

Workbook::~Workbook()
{
    discard();
}

void Workbook::discard()
{
    if (!m_book)
        return;
    // The library keeps the rows of a constant-memory sheet in a temporary file that only
    // writing the workbook closes.
    if (m_sheet && m_sheet->optimize_tmpfile) {
        std::fclose(m_sheet->optimize_tmpfile);
        m_sheet->optimize_tmpfile = nullptr;
    }
    lxw_workbook_free(m_book);
    m_book = nullptr;
    m_sheet = nullptr;
    m_format = nullptr;
    QFile::remove(m_temporary);
}

void Workbook::fail(const QString& what, int code, int systemError)
{
    discard();
    QString message = m_path + QStringLiteral(": ") + what;
    if (code != LXW_NO_ERROR)
        message += QStringLiteral(": ") + libraryMessage(code);
    if (systemError != 0)
        message += QStringLiteral(": ") + systemMessage(systemError);
    throw WorkbookError(WorkbookError::Kind::Write, message, systemError);
}

void Workbook::writeRow(const QList<QStringView>& cells)
{
    if (!m_book)
        throw WorkbookError(WorkbookError::Kind::Write,
                            m_path + QStringLiteral(": the workbook is closed"));
    if (m_row >= kMaxRows)
        fail(QStringLiteral("more rows than a sheet holds"), LXW_NO_ERROR);
    if (cells.size() > kMaxColumns)
        fail(QStringLiteral("more columns than a sheet holds"), LXW_NO_ERROR);
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const QStringView value = cells[c];
        if (value.size() > kMaxCellChars || value.contains(u"_x")) {
            bool cut = false;
            m_buffer = cellText(value, kMaxCellChars, cut).toUtf8();
            if (cut && m_cutCells++ == 0) {
                m_firstCutRow = m_row + 1;
                m_firstCutColumn = static_cast<int>(c) + 1;
            }
        } else {
            m_buffer = value.toUtf8();
        }
        errno = 0;
        const lxw_error err =
            worksheet_write_string(m_sheet, static_cast<lxw_row_t>(m_row),
                                   static_cast<lxw_col_t>(c), m_buffer.constData(), m_format);
        if (err != LXW_NO_ERROR)
            fail(QStringLiteral("cannot write row %1").arg(m_row + 1), err,
                 isFileError(err) ? errno : 0);
    }
    ++m_row;
    // The library writes no row element for a row without cells.
    if (!cells.isEmpty())
        ++m_rowElements;
}

void Workbook::close()
{
    if (!m_book)
        throw WorkbookError(WorkbookError::Kind::Write,
                            m_path + QStringLiteral(": the workbook is closed"));
    // The library does not check the writes of its scratch files. A failed write of the rows
    // shows here; the copies it makes while it puts the file together (the sheet once more, then
    // the packed file) need room that is looked for now, so that none of them is cut short.
    const QString folder = QFileInfo(m_temporary).absolutePath();
    qint64 needed = kPackingRoom;
    if (m_sheet && m_sheet->optimize_tmpfile) {
        FILE* rows = m_sheet->optimize_tmpfile;
        if (std::fflush(rows) != 0 || std::ferror(rows))
            fail(QStringLiteral("cannot keep the rows"), LXW_NO_ERROR, errno);
        needed += 2 * std::max<qint64>(std::ftell(rows), 0);
        const qint64 room = QStorageInfo(folder).bytesAvailable();
        if (room >= 0 && room < needed)
            fail(QStringLiteral("%1 bytes free, too few to put the file together").arg(room),
                 LXW_NO_ERROR, ENOSPC);
    }
    // The library releases the workbook whatever the outcome. What the system said about a
    // failed write (a full disk, say) is taken before anything else can change it.
    errno = 0;
    const lxw_error err = workbook_close(std::exchange(m_book, nullptr));
    int systemError = errno;
    QString what;
    if (err != LXW_NO_ERROR) {
        what = libraryMessage(err);
        if (!isFileError(err))
            systemError = 0;
    } else if (!syncFile(m_temporary)) {
        systemError = errno;
        what = QStringLiteral("cannot write the file to the disk");
    } else if (!(what = workbookFileProblem(m_temporary, m_rowElements)).isEmpty()) {
        // A part cut short: a write of the library's failed unseen, most likely because the
        // disk filled up meanwhile.
        const qint64 room = QStorageInfo(folder).bytesAvailable();
        systemError = room >= 0 && room < needed ? ENOSPC : EIO;
    } else if (!renameNoReplace(m_temporary, m_path)) {
        systemError = errno;
        what = QStringLiteral("cannot give the file its name");
    } else {
        return;
    }
    QFile::remove(m_temporary);
    QString message = m_path + QStringLiteral(": ") + what;
    if (systemError != 0)
        message += QStringLiteral(": ") + systemMessage(systemError);
    throw WorkbookError(WorkbookError::Kind::Write, message, systemError);
}

} // namespace ravk
