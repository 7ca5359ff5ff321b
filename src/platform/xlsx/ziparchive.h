#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct zip;
struct zip_file;

namespace ravk
{

// An amount of bytes for a message: "512 МБ", or "1000 байт" when it is not whole megabytes.
QString byteAmountText(qint64 bytes);

// A zip archive opened for reading its entries, from a file or from bytes in memory. Every entry
// read is checked against its checksum, and the bytes unpacked from all the entries together are
// bounded: the bound is checked against what the archive's directory says before an entry is
// opened, and again while it is inflated, so that an entry whose header lies about its size is
// stopped at the bound too. Failures throw XlsxError with a message that names the file (the
// archive's name) and the entry.
class ZipArchive
{
  public:
    // Opens the file at `path`, which must be a regular file (a FIFO or a device is refused
    // without being waited on). At most `unpackedBudget` bytes are unpacked from it in all.
    ZipArchive(const QString& path, qint64 unpackedBudget);
    // Opens an archive held in memory; `name` stands for the file in messages.
    ZipArchive(const QByteArray& bytes, const QString& name, qint64 unpackedBudget);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The file as messages name it.
    const QString& name() const { return m_name; }
    QStringList entryNames() const;
    // Whether an entry of that name is there (exactly, or else ignoring case).
    bool contains(const QString& entry) const;
    // The whole of one entry.
    QByteArray read(const QString& entry);
    // Bytes unpacked so far from all the entries read.
    qint64 unpackedBytes() const { return m_unpacked; }

    // One entry read piece by piece, so that a large entry need not be held whole.
    class EntryReader
    {
      public:
        // Opens `entry`; throws XlsxError when it is missing, damaged or beyond the bound.
        EntryReader(ZipArchive& archive, const QString& entry);
        ~EntryReader();
        EntryReader(const EntryReader&) = delete;
        EntryReader& operator=(const EntryReader&) = delete;

        // The next piece of at most `maxBytes` bytes; empty at the end, once the checksum was
        // found right. Throws XlsxError.
        QByteArray next(qsizetype maxBytes);
        // The same into `into`: the bytes put there, 0 at the end.
        qsizetype read(char* into, qsizetype maxBytes);
        const QString& entry() const { return m_entry; }

      private:
        ZipArchive& m_archive;
        QString m_entry;
        zip_file* m_file = nullptr;
        bool m_done = false;
    };

  private:
    [[noreturn]] void failCompound() const;
    qint64 locate(const QString& entry) const;
    [[noreturn]] void fail(const QString& what, const QString& reason = QString()) const;
    [[noreturn]] void failEntry(const QString& entry, int zipError, int systemError) const;
    [[noreturn]] void failBudget(const QString& entry) const;

    QString m_name;
    QByteArray m_bytes; // the archive in memory, which the library reads without copying
    zip* m_zip = nullptr;
    qint64 m_budget = 0;
    qint64 m_unpacked = 0;
};

} // namespace ravk
