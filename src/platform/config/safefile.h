#pragma once

#include <QByteArray>
#include <QString>

namespace ravk
{

// What a link standing in the place of a file to be written means. This is the one place where
// the rule for each file the program writes is set down; the writers name their policy.
//
//   Ravk.ini, registry.ini          Follow. A user may keep the settings in a synchronised
//   (the configuration folder)      folder and link them here: the link stays, the file it
//                                   leads to is replaced.
//   list files, report workbooks,   Follow. The user named the file, the link included.
//   code tables, copies the user
//   asks for
//   Exit.*.db, Undo.*.db            WithinFolder. Snapshots belong to the work folder: a link
//   (snapshots in the work folder)  between two of its files is followed, one that leads out of
//                                   it refuses the write (the caller says so, as it says a full
//                                   disk), and the file it leads to is left as it is.
//   History.<TABLE>/index, N.step   Refuse. Nothing in the history's folder is a link of the
//                                   program's making: a link there is never written through and
//                                   never deleted; the history leaves it, logs it and says so.
//                                   (The folder itself may be a link, to keep the history on
//                                   another disk: what lies in it is still the history's own.)
//
// Whatever the policy, only a regular file is replaced (or a new one made): a link to a folder,
// a FIFO or a device, or such a thing itself in the file's place, refuses the write.
//
// Deleting follows the same rule: the program deletes only files it can account for. SafeFile
// removes its own temporary file alone; the history removes only regular files whose name has
// the shape of its own files, never a link, and only for a reason it can name (a step dropped
// by its bounds or by a new change after undo, a write cut short), never because its index is
// unreadable.
enum class LinkPolicy {
    Follow,       // the link's target is replaced, wherever it is; the link stays
    WithinFolder, // followed when the target lies in the link's own folder, refused otherwise
    Refuse,       // the write is refused; the link stays as it is
};

// How a file is replaced.
struct WriteOptions {
    // Its bytes flushed to the disk before it takes the target's name: for files that must
    // outlive a power cut (after one, the name gives the old file or the whole new one).
    // Otherwise the new file still replaces the old one in one step, whole, but a power cut may
    // leave neither.
    bool durable = true;
    // Readable and writable by its owner alone, from its first byte on. Otherwise a file that
    // is replaced keeps the permissions it had, and a new one gets what the umask leaves.
    bool ownerOnly = false;
    // A link in the file's place (see LinkPolicy for the rule per file).
    LinkPolicy links = LinkPolicy::Follow;
};

// Writes a file whole or not at all. The bytes go to a new file beside the target; every write
// is checked as it is made, and before the new file takes the target's name it is flushed, closed
// and its size compared with what was written. Any failure (a full disk, a size limit, an I/O
// error) leaves the target exactly as it was, removes the new file and keeps the reason. A link
// in the target's place is followed or refused as WriteOptions::links says.
class SafeFile
{
  public:
    explicit SafeFile(const QString& path, WriteOptions options = {});
    // A file that was not committed is dropped; the target stays as it was.
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the new file beside the target; false when it cannot be made.
    bool open();
    // False as soon as one write fails; later writes then do nothing.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Puts the new file in the target's place; false (and the target untouched) when any write,
    // the flush or the close failed, or the file on disk is not as long as what was written.
    bool commit();
    // Drops the new file.
    void discard();

    // The target as given.
    const QString& path() const { return m_path; }
    qint64 written() const { return m_written; }
    // The first failure: the file and the system's words for the cause; empty while nothing
    // failed.
    const QString& errorString() const { return m_error; }
    // The system's words alone ("No space left on device").
    const QString& reason() const { return m_reason; }
    // The cause in Russian words, for a message ("на диске нет места").
    const QString& userText() const { return m_userText; }
    // The system's error number, 0 for a refusal of the program's own (a link, a FIFO).
    int errorNumber() const { return m_errorNumber; }

  private:
    // Keeps the first failure (the system's error number, or `detail` and `userText` when there
    // is none), drops the new file and returns false.
    bool fail(int error, const QString& detail = QString(), const QString& userText = QString());

    QString m_path;
    QString m_target; // the file actually replaced (a link's target)
    QString m_temporary;
    WriteOptions m_options;
    int m_fd = -1;
    qint64 m_written = 0;
    QString m_error;
    QString m_reason;
    QString m_userText;
    int m_errorNumber = 0;
};

// Why a whole write failed: the file and the system's words, and those words alone; the cause in
// Russian words and the system's error number (see SafeFile).
struct WriteFailure {
    QString error;
    QString reason;
    QString userText;
    int errorNumber = 0;
};

// Writes `bytes` as the whole new content of `path` through SafeFile. False when the file could
// not be written whole; the old file then stays as it was and `failure`, when given, says why.
bool writeFileWhole(const QString& path, const QByteArray& bytes, WriteOptions options = {},
                    WriteFailure* failure = nullptr);

// Copies `source` over `destination` through SafeFile: the destination is the old file or the
// whole copy, never a part. False (and `failure`) when the source cannot be read to its end (it
// is opened as a user-named file: a regular file only) or the copy cannot be written whole.
bool copyFileWhole(const QString& source, const QString& destination, WriteOptions options = {},
                   WriteFailure* failure = nullptr);

// Gives `destination` the content of `source` in one step: as a second name of the same file
// where the file system allows it (no byte is written, so nothing can fail half way), else as a
// copy through copyFileWhole. Only for files that are never changed in place, which holds for
// every file written through SafeFile: a new content always comes as a new file.
bool linkOrCopyFile(const QString& source, const QString& destination, WriteOptions options = {},
                    WriteFailure* failure = nullptr);

} // namespace ravk
