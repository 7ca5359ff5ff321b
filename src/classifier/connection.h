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

// Opens the catalogue (read-write, no key); throws DatabaseError.
void openCatalogue(Database& db, const QString& path);
// Opens a classifier database read-only with the key; throws DatabaseError.
void openClassifier(Database& db, const QString& path, const QByteArray& key);

// The deepest level of a classifier table; 0 for a table without rows.
int QueryMaxLevel(const Database& db, const QString& tableName);

// The message of a classifier that cannot be opened, and of a missing catalogue.
QString classifierMissingMessage();
QString catalogueMissingMessage();

} // namespace ravk
