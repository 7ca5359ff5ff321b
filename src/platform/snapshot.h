#pragma once

#include "recordset.h"

#include <QString>
#include <stdexcept>

namespace ravk
{

class SnapshotError : public std::runtime_error
{
  public:
    explicit SnapshotError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

  private:
    QString m_message;
};

// A record set saved to a file: magic, format version, columns, rows and a checksum over all of
// it. Written atomically (the old file stays whole until the new one is complete) and checked on
// reading, so a cut or altered file is refused instead of loaded half. Loading needs no database.
// Durable files are flushed to disk before they replace the old one (the exit snapshot, which
// outlives the program); fast ones only replace it atomically (the undo snapshot).
enum class SnapshotSync { Durable, Fast };
void saveSnapshot(const RecordSet& rows, const QString& path,
                  SnapshotSync sync = SnapshotSync::Durable);
RecordSet loadSnapshot(const QString& path);

} // namespace ravk
