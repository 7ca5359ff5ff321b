#include "descriptiontexts.h"

#include "classifier/classifiers.h"
#include "classifier/levelrules.h"
#include "classifier/statements.h"
#include "platform/config/errorlog.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <algorithm>

namespace ravk
{

namespace
{

// `count` texts from the fifth column on; missing columns read as empty texts.
QStringList columnTexts(const RecordSet& rows, int row, int count, bool trimmed)
{
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString text = rows.textAt(row, kFirstTextColumn + i);
        texts << (trimmed ? text.trimmed() : text);
    }
    return texts;
}

QStringList sideTableTexts(const Database& db, int classifier, const QString& table,
                           const QString& code)
{
    const int keyLength = classifier == OK_D ? 1 : 2;
    QString issue;
    // A code without two spaces has no handbook key; looking up the empty key would show whatever
    // a side-table row with an empty key holds, so nothing is looked up.
    if (!handbookKey(code, keyLength).isEmpty()) {
        const RecordSet issueRows = sideTableRows(db, sql::issueRow(classifier, table, code));
        issue = issueRows.textAt(0, 1);
    }
    const RecordSet occupation = sideTableRows(db, sql::occupationRow(classifier, table, code));
    return {issue, occupation.textAt(0, 1) + QStringLiteral(" - ") + occupation.textAt(0, 2)};
}

} // namespace

RecordSet sideTableRows(const Database& db, const QStringList& lines)
{
    try {
        return db.query(lines);
    } catch (const DatabaseError& e) {
        appendErrorLog(e.message());
        return RecordSet();
    }
}

QStringList descriptionTexts(const Database& db, int classifier, const QString& table,
                             const RecordSet& rows, int row)
{
    if (classifier < 0 || classifier >= kClassifierCount)
        return {};
    if (classifier == OK_P || classifier == OK_D) {
        const int codeColumn = std::max(0, rows.columnIndex(QStringLiteral("K_O_D")));
        return sideTableTexts(db, classifier, table, rows.textAt(row, codeColumn));
    }
    return columnTexts(rows, row, descriptionColumnCount(classifier),
                       trimsDescriptions(classifier));
}

} // namespace ravk
