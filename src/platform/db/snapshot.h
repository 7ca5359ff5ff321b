#pragma once

#include "platform/db/recordset.h"
#include "platform/error.h"

#include <QString>

namespace ravk
{

class SnapshotError : public Error
{
  public:
    using Error::Error;
};

// A record set saved to a file: magic, format version, columns, rows and a checksum over all of
// it. Written through SafeFile (the old file stays whole until the new one is complete and
// checked; a full disk throws and leaves it) and checked on reading, so a cut or altered file is
// refused instead of loaded half. Loading needs no database. Durable files are flushed to disk
// before they replace the old one (the exit snapshot, which outlives the program); fast ones only
// replace it in one step (the undo snapshot). A link in a snapshot's place is followed only to a
// file of the same folder (LinkPolicy::WithinFolder); only a regular file is loaded.
enum class SnapshotSync { Durable, Fast };
void saveSnapshot(const RecordSet& rows, const QString& path,
                  SnapshotSync sync = SnapshotSync::Durable);
RecordSet loadSnapshot(const QString& path);

} // namespace ravk
