/*
 * Matches a classifier name typed by a person against each classifier's table name and short
 * title, and lists those names for messages.
 */
#include "classifiernames.h"

#include "classifier/classifiers.h"

#include <QStringList>

namespace ravk
{

QString classifierTableFromName(const QString& name)
{
    // simplified() trims the name and collapses inner blanks, so " ТН  ВЭД РФ " becomes "ТН ВЭД
    // РФ" and matches that short title; a name of blanks only matches nothing.
    const QString wanted = name.simplified();
    if (wanted.isEmpty())
        return QString();
    for (int index = 0; index < kClassifierCount; ++index) {
        QString table = tableNameAt(index);
        if (wanted.compare(table, Qt::CaseInsensitive) == 0 ||
            wanted.compare(classifierAt(index).shortTitle.simplified(), Qt::CaseInsensitive) == 0)
            return table;
    }
    return QString();
}

QString classifierNamesHint()
{
    QStringList names;
    for (int index = 0; index < kClassifierCount; ++index)
        names << QStringLiteral("%1 (%2)").arg(tableNameAt(index), classifierAt(index).shortTitle);
    return names.join(QStringLiteral(", "));
}

} // namespace ravk
