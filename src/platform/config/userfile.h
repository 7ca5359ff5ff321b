#pragma once

#include <QByteArray>
#include <QFile>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>

namespace ravk
{

// Reading a file that someone outside the program named: a file given on the command line
// (--codes), chosen in a file dialog ("Коды из файла...", a list file, a document), found in a
// folder to import (CSV files, publishers' tables), or a report document named in the registry.
// Such a name may lead to anything: a FIFO that blocks the reader until another program writes,
// a device that never ends (/dev/zero), a folder, or a file far larger than its purpose needs.
// Every reader of such a file opens it here:
//
//  - Only a regular file is opened. The kind is checked before the file is opened (opening a
//    device may do something by itself), the file is opened without blocking, and its kind is
//    checked again on what was opened, so that a name swapped between the two checks is still
//    refused. A FIFO is never waited for.
//  - A link to a regular file is followed (Links::Follow, what a user-named file wants), but
//    every message names the file as it was named, never the link's target.
//  - The caller gives a size bound that fits the purpose (kCodeListBytes ... below); a larger
//    file is refused before a byte is read, and one that grows past the bound while it is read
//    is refused too. Only a reader that itself reads no more than a part of a file (a document
//    cut at its own bound) opens it with kNoSizeBound.
//  - Every refusal comes with a message in Russian that names the file and says what is wrong,
//    ready for a message box, and with the system's words for the error log.
//
// Where reading can take longer than a blink (a file of megabytes, a file on a network disk),
// read it off the interface thread with UserFile::readLater.
//
//   const UserFileRead read = UserFile::readAll(path, kCodeListBytes);
//   if (!read.ok()) { prompter.error(read.error.message); return; }
//   use(read.bytes);
//
// A streaming reader (a CSV reader that parses as it reads) opens the file and reads it in pieces:
//
//   UserFile file(path, kTableBytes);
//   if (!file.open()) { report(file.error().message); return; }
//   char buffer[65536];
//   for (qint64 n; (n = file.read(buffer, sizeof buffer)) > 0;) parse(buffer, n);
//   if (file.failed()) { report(file.error().message); return; } // grew past the bound, I/O error

// Size bounds by purpose. A file larger than its bound is refused with a message that gives the
// bound in megabytes.
// Codes one a line (--codes) or codes found in a text or table ("Коды из файла..."): a hundred
// thousand codes take a few megabytes.
inline constexpr qint64 kCodeListBytes = qint64(64) << 20;
// A list file (*.lst): one list, two code sets of at most a hundred thousand codes each.
inline constexpr qint64 kListFileBytes = qint64(64) << 20;
// The settings file and the registry file: they hold code sets of many lists; generous, so that
// no settings file the program wrote itself is ever refused (a refused one would be replaced by
// an empty one at the next save).
inline constexpr qint64 kSettingsBytes = qint64(256) << 20;
// CSV files and publishers' tables to import: the largest classifier with its descriptions.
inline constexpr qint64 kTableBytes = qint64(512) << 20;
// No bound: for readers that read only a part of a longer file themselves (an RTF document is
// read up to RtfLimits::fileBytes and shown with a note that the rest is left out).
inline constexpr qint64 kNoSizeBound = -1;

// Whether a link in the file's place is followed.
enum class Links {
    Follow, // a user-named file: the link's target is read
    Refuse, // a file of the program's own folder: a link there is none of its files
};

// What kept a file from being read, and what to tell about it.
struct UserFileError {
    enum class Problem {
        None,
        Missing,    // no such file (or a link that leads nowhere)
        NoAccess,   // no right to read it (or to enter a folder on its path)
        Directory,  // a folder
        NotRegular, // a FIFO, a device or a socket
        Link,       // a link where links are refused
        TooLarge,   // larger than its bound, at the start or while it was read
        ReadFailed, // any other failure to open or read it
    };
    Problem problem = Problem::None;
    // For the user, in Russian: names the file and says what is wrong ("«/tmp/fifo»: это не
    // обычный файл, а канал; такие файлы программа не читает.").
    QString message;
    // For the error log: the file and the system's words ("/tmp/x: Permission denied").
    QString logText;
    // The system's error number, 0 when there was none (a refusal by kind or size).
    int errorNumber = 0;
};

// A whole file's bytes, or why there are none.
struct UserFileRead {
    QByteArray bytes;
    UserFileError error;
    bool ok() const { return error.problem == UserFileError::Problem::None; }
};

// A user-named file opened for reading. Closed when the object goes.
class UserFile
{
  public:
    // `maxBytes`: the bound for the file's size (kNoSizeBound for none).
    explicit UserFile(const QString& path, qint64 maxBytes, Links links = Links::Follow);
    ~UserFile();
    UserFile(const UserFile&) = delete;
    UserFile& operator=(const UserFile&) = delete;

    // Opens the file if it is a regular file within the bound; false (and error()) otherwise.
    bool open();
    // Reads at most `max` bytes: the number read, 0 at the end, -1 when reading failed or the
    // file grew past its bound (error() says which; failed() then holds).
    qint64 read(char* data, qint64 max);
    // The rest of the file, within the bound; false (and error()) when it could not be read.
    bool readRest(QByteArray& bytes);
    // The open file as a device, for readers that take one (QTextStream, a parser reading a
    // QIODevice); use it or read(), not both. Reads through it are not counted against the
    // bound: the size was checked at open(), and a reader that must stand a file growing while
    // it reads uses read() instead.
    QFile& device();

    const QString& path() const { return m_path; }
    // The size at open().
    qint64 size() const { return m_size; }
    qint64 bytesRead() const { return m_read; }
    bool isOpen() const { return m_fd >= 0; }
    bool failed() const { return m_error.problem != UserFileError::Problem::None; }
    const UserFileError& error() const { return m_error; }

    // Reads the whole file at `path`, at most `maxBytes` of it (refused beyond that).
    static UserFileRead readAll(const QString& path, qint64 maxBytes, Links links = Links::Follow);
    // The same on a thread of the global pool, for the interface thread: `done` runs on the
    // thread of `context` (the calling thread, a window) with the result, and not at all when
    // `context` is gone by then.
    //   UserFile::readLater(path, kCodeListBytes, this, [this](const UserFileRead& read) {...});
    static void readLater(const QString& path, qint64 maxBytes, QObject* context,
                          std::function<void(const UserFileRead&)> done,
                          Links links = Links::Follow);
    // The same as a future, for a caller that waits for it or polls it. (QFuture::then with a
    // context object must not outlive that object in Qt 6.4: use the form above for windows.)
    static QFuture<UserFileRead> readLater(const QString& path, qint64 maxBytes,
                                           Links links = Links::Follow);

  private:
    // Keeps the first problem, closes the file and returns false. `kind` names what a file of
    // another kind is ("канал").
    bool fail(UserFileError::Problem problem, int errorNumber = 0, const QString& kind = {});

    QString m_path;
    qint64 m_maxBytes;
    Links m_links;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_read = 0;
    UserFileError m_error;
    std::unique_ptr<QFile> m_device;
};

// The system's error number in Russian words for messages ("на диске нет места"); the system's
// own words for numbers without a text of their own.
QString fileErrorText(int errorNumber);

} // namespace ravk
