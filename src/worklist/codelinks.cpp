/*
 * Hands out the session's reference index and a code finder, each built at most once until
 * clear(). index() builds the index on first use and remembers a failure, so later calls return
 * null without retrying. codeFinder() prefers the index's finder when that is built, else reads
 * the table's codes once into a finder of its own.
 */
#include "codelinks.h"

#include "platform/config/errorlog.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"

namespace ravk
{

const ReferenceIndex* CodeLinks::index(const Database& db, int classifier, const QString& table,
                                       StatusSink* sink)
{
    if (m_index.isBuiltFor(classifier, table))
        return &m_index;
    // A remembered failure returns null without touching the database until clear() resets the
    // flag.
    if (m_failed || !db.isOpen())
        return nullptr;
    try {
        WaitGuard wait(sink, u("Поиск ссылок между кодами. Ждите..."));
        m_index.ensureBuilt(db, classifier, table);
        return &m_index;
    } catch (const DatabaseError& e) {
        // The descriptions still show, as plain text; one failure is enough to log.
        m_failed = true;
        appendErrorLog(e.message());
        return nullptr;
    }
}

const CodeReferenceFinder* CodeLinks::codeFinder(const Database& db, int classifier,
                                                 const QString& table, StatusSink* sink)
{
    if (m_index.isBuiltFor(classifier, table))
        return &m_index.finder();
    // The finder of its own is reused only for the same classifier and table, and only when it
    // holds codes; an empty read is repeated on the next call.
    if (m_codes.classifier() == classifier && m_codesTable == table && !m_codes.codes().isEmpty())
        return &m_codes;
    if (!db.isOpen())
        return nullptr;
    try {
        WaitGuard wait(sink, u("Чтение кодов классификатора. Ждите..."));
        QStringList codes;
        Statement st(db, QStringLiteral("SELECT K_O_D FROM ") + table +
                             QStringLiteral(" ORDER BY K_O_D"));
        while (st.step())
            codes << st.value(0).toString();
        m_codes = CodeReferenceFinder(classifier, std::move(codes));
        m_codesTable = table;
        return &m_codes;
    } catch (const DatabaseError& e) {
        appendErrorLog(e.message());
        return nullptr;
    }
}

void CodeLinks::clear()
{
    m_index.clear();
    m_failed = false;
    m_codes = CodeReferenceFinder();
    m_codesTable.clear();
}

} // namespace ravk
