#pragma once

#include "classifier/referenceindex.h"

#include <QString>

namespace ravk
{

class Database;
class StatusSink;

// The links between the descriptions of the session's classifier: its reference index, built the
// first time a description is shown with its links and then kept for as long as the connection,
// so that a cursor move never builds it.
class CodeLinks
{
  public:
    // The index of `table` of `classifier` over `db`, built now when it is not yet (with the wait
    // cursor and a status text while it builds). Null when the build failed: the failure goes to
    // the error log once, and the texts show without links until clear().
    const ReferenceIndex* index(const Database& db, int classifier, const QString& table,
                                StatusSink* sink);
    // Every code of `table`, for reading codes as users type them (typedcode.h): the finder of
    // the reference index when that is built, else one of its own, read once (the codes alone,
    // without the texts). Null when the codes cannot be read (the error log says why).
    const CodeReferenceFinder* codeFinder(const Database& db, int classifier, const QString& table,
                                          StatusSink* sink);
    // The connection changed: the index is built again at its next use.
    void clear();
    bool failed() const { return m_failed; }

  private:
    ReferenceIndex m_index;
    bool m_failed = false;
    CodeReferenceFinder m_codes;
    QString m_codesTable;
};

} // namespace ravk
