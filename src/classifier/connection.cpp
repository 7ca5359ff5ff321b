#include "connection.h"

#include "classifiers.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"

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
    // An empty file opens as an empty database: without its table it is no catalogue. The
    // connection is closed again whatever the reason the file is refused.
    bool holdsTable = false;
    try {
        // Another copy of the program may be writing a row: wait for it rather than fail.
        db.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        holdsTable = db.tableExists(QStringLiteral("Catalogue"));
    } catch (const DatabaseError&) {
        db.close();
        throw;
    }
    if (!holdsTable) {
        db.close();
        throw DatabaseError(QStringLiteral("%1: no table Catalogue").arg(path));
    }
}

int classifierPageSize(const Registry& registry, const QString& tableName)
{
    const QString key = classifierKey(tableName);
    const QString name = QStringLiteral("PageSize");
    if (!registry.valueExists(key, name))
        return Database::kDefaultCipherPageSize;
    const std::optional<qint64> value = registry.readInteger(key, name);
    if (!value || *value < 0 || *value > 65536 ||
        !Database::isValidPageSize(static_cast<int>(*value)))
        throw DatabaseError(QStringLiteral("%1: \"PageSize\" is not a page size").arg(tableName));
    return static_cast<int>(*value);
}

void openClassifierFile(Database& db, const QString& path, const QByteArray& key, int pageSize,
                        const QString& tableName)
{
    db.open(path, Database::Mode::ReadOnly, key, pageSize);
    const bool holdsTable =
        tableName.isEmpty()
            ? db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"))
                      .toInt() > 0
            : db.tableExists(tableName);
    if (!holdsTable) {
        db.close();
        throw DatabaseError(tableName.isEmpty()
                                ? QStringLiteral("%1: the database holds no table").arg(path)
                                : QStringLiteral("%1: no table %2").arg(path, tableName));
    }
    // The page cache is given in KiB (a negative size): up to 128 MB of decrypted pages whatever
    // the page size of the file. That holds the whole file of a 300,000-code classifier (93 MB),
    // so a statement that reads the whole table decrypts nothing the second time; smaller
    // classifiers use only what they read.
    db.exec(QStringLiteral("PRAGMA cache_size = -131072"));
}

void openClassifier(Database& db, const Registry& registry, const QString& tableName,
                    const QString& path)
{
    openClassifierFile(db, path, databaseKey(registry), classifierPageSize(registry, tableName),
                       tableName);
}

void openClassifier(Database& db, const QString& path, const QByteArray& key)
{
    const Registry registry;
    for (const ClassifierInfo& info : classifiers()) {
        const QString table = QString::fromLatin1(info.tableName);
        if (!path.isEmpty() &&
            registry.readString(classifierKey(table), QStringLiteral("Path")) == path) {
            openClassifierFile(db, path, key, classifierPageSize(registry, table), table);
            return;
        }
    }
    openClassifierFile(db, path, key, Database::kDefaultCipherPageSize, QString());
}

int QueryMaxLevel(const Database& db, const QString& tableName)
{
    return db.scalar(QStringLiteral("SELECT max(NUM_UR) FROM ") + tableName).toInt();
}

QString classifierMissingMessage()
{
    return QString::fromUtf8("Завершение работы.\r\nКлассификатор отсутствует или поврежден!\r\n"
                             "Целесообразно восстановить БД с дистрибутивного диска.\r\n"
                             "Установить классификатор заново можно командой ravk-admin install "
                             "(подробнее: ravk-admin --help).");
}

QString catalogueMissingMessage()
{
    return QString::fromUtf8("База данных Catalog.db не найдена");
}

} // namespace ravk
