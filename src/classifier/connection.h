#pragma once

#include <QByteArray>
#include <QString>

namespace ravk
{

class Database;
class Registry;

// The values of the product key that every run reads first.
struct ProductValues {
    bool keyExists = false;
    QString HelpPath;
    QString catalogPath;
    QString WorkFolder; // with a trailing separator, or empty
};
ProductValues readProductValues(const Registry& registry);

// The database key of the classifier databases, from the product key. Never logged or shown.
QByteArray databaseKey(const Registry& registry);

// Opens the catalogue (read-write, no key); throws DatabaseError when the file cannot be opened
// or holds no table Catalogue (an empty file among them).
void openCatalogue(Database& db, const QString& path);
// The page size a classifier's database file was written with: the integer value "PageSize"
// beside the classifier's "Path". Files written before page sizes were chosen have none and use
// 1,024. Throws DatabaseError when the value is there but is not a page size.
int classifierPageSize(const Registry& registry, const QString& tableName);

// Opens a classifier database file read-only with the key and the page size it was written
// with, and checks that it holds the main table `tableName` (an empty file, or another database
// keyed alike, must not pass for a classifier). Throws DatabaseError.
void openClassifierFile(Database& db, const QString& path, const QByteArray& key, int pageSize,
                        const QString& tableName);

// Opens the installed classifier `tableName` whose file is `path` (its registered "Path"), with
// the installation's key and the recorded page size. Any failure, a damaged "PageSize" value
// included, is a DatabaseError: the classifier is missing or damaged.
void openClassifier(Database& db, const Registry& registry, const QString& tableName,
                    const QString& path);

// The same for a caller that knows the path and the key only: the page size and the table name
// are taken from the classifier entry of the configuration's registry whose "Path" is `path`;
// without one, 1,024 and a check that the file holds any table at all.
void openClassifier(Database& db, const QString& path, const QByteArray& key);

// The deepest level of a classifier table; 0 for a table without rows.
int QueryMaxLevel(const Database& db, const QString& tableName);

// The message of a classifier that cannot be opened, and of a missing catalogue.
QString classifierMissingMessage();
QString catalogueMissingMessage();

} // namespace ravk
