#include "connection.h"

#include "platform/database.h"
#include "platform/registry.h"

namespace ravk
{

ProductValues readProductValues(const Registry& registry)
{
    ProductValues v;
    v.keyExists = registry.keyExists(productKey());
    if (!v.keyExists)
        return v;
    v.HelpPath = registry.readString(productKey(), QStringLiteral("Help"));
    v.catalogPath = registry.readString(productKey(), QStringLiteral("Path"));
    const QString upgrade = registry.readString(productKey(), QStringLiteral("Upgrade"));
    // An empty work folder leaves the snapshot names relative to the current directory.
    if (!upgrade.isEmpty())
        v.WorkFolder = upgrade + QLatin1Char('/');
    return v;
}

QByteArray databaseKey(const Registry& registry)
{
    return registry.readString(productKey(), QStringLiteral("Key")).toUtf8();
}

void openCatalogue(Database& db, const QString& path)
{
    db.open(path, Database::Mode::ReadWrite);
}

void openClassifier(Database& db, const QString& path, const QByteArray& key)
{
    db.open(path, Database::Mode::ReadOnly, key);
    // A larger page cache (64 MB) keeps the pages of the largest classifiers decrypted between
    // statements.
    db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
}

int QueryMaxLevel(const Database& db, const QString& tableName)
{
    return db.scalar(QStringLiteral("SELECT max(NUM_UR) FROM ") + tableName).toInt();
}

QString classifierMissingMessage()
{
    return QString::fromUtf8("Завершение работы.\r\nКлассификатор отсутствует или поврежден!\r\n"
                             "Целесообразно восстановить БД с дистрибутивного диска.");
}

QString catalogueMissingMessage()
{
    return QString::fromUtf8("База данных Catalog.mdb не найдена");
}

} // namespace ravk
