/*
 * Sets up and reports on an installation. The product key of the registry names the help file, the
 * catalogue database, the work folder and the database key, and each installed classifier gets its
 * own registry key pointing at its database file. initInstallation must run before
 * installedDatabaseKey and installClassifier, which fail without the product key; installDemo runs
 * it itself when needed, then generates, writes and registers every classifier and adds a sample
 * RTF report to the catalogue. Paths are read back from the registry rather than recomputed, so
 * values kept from an earlier installation win over the defaults of installationPaths.
 */
#include "installation.h"

#include "adminerror.h"
#include "classifier/classifiers.h"
#include "classifierdata.h"
#include "demogenerator.h"
#include "platform/database.h"
#include "platform/registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ravk::admin
{

namespace
{

// The one database key that every classifier database of the system carries. It lives here only
// and reaches the program through the registry; it is never printed or logged.
constexpr char kSystemDatabaseKey[] = "Tq8mW4hZ1yeK";

// A Qt resource path: the help page is embedded in the executable and copied out by installHelp.
const QString kHelpResource = QStringLiteral(":/ravk-admin/help/ravk.html");

void ensureDir(const QString& path)
{
    // mkpath creates every missing parent and also succeeds when the folder already exists, so
    // callers use this freely on folders that may already be there.
    if (!QDir().mkpath(path))
        throw AdminError(QStringLiteral("%1: cannot create the folder").arg(path));
}

void saveRegistry(const Registry& registry)
{
    // A registry that cannot be persisted is reported as an AdminError naming the registry file.
    if (!registry.save())
        throw AdminError(QStringLiteral("%1: cannot write the registry").arg(registry.filePath()));
}

void writeIfMissing(Registry& registry, const QString& name, const QString& value)
{
    // A value is written when it is absent or empty, so a non-empty value from an earlier
    // installation is kept, while an empty one is treated as unset and replaced by the default.
    if (!registry.valueExists(productKey(), name) ||
        registry.readString(productKey(), name).isEmpty())
        registry.writeString(productKey(), name, value);
}

void installHelp(const QString& path)
{
    QFile resource(kHelpResource);
    if (!resource.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("the help file is missing from this build"));
    // The parent folder is created first, because QSaveFile does not create folders. QSaveFile
    // writes to a temporary file and replaces the target only on commit, so a failed write leaves
    // any earlier help file intact.
    ensureDir(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(resource.readAll()) < 0 || !out.commit())
        throw AdminError(QStringLiteral("%1: cannot write the help file").arg(path));
}

// RTF of the era stores Cyrillic as Windows-1251 bytes in \'xx escapes.
QByteArray rtfText(const QString& text)
{
    // Each character becomes one byte or one escape. Cyrillic А..я (U+0410..U+044F) maps
    // contiguously from 0xC0, so 'А' gives \'c0 and 'я' gives \'ff; Ё, ё and № have their own
    // bytes.
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int byte = -1;
        if (u >= 0x0410 && u <= 0x044F)
            byte = 0xC0 + (u - 0x0410);
        else if (u == 0x0401)
            byte = 0xA8;
        else if (u == 0x0451)
            byte = 0xB8;
        else if (u == 0x2116)
            byte = 0xB9;
        if (byte >= 0) {
            out += "\\'" + QByteArray::number(byte, 16);
        } else if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
        }
    }
    return out;
}

int writeSampleReport(const QString& path)
{
    // The sample draws on freshly generated demonstration OKVED data rather than an installed
    // database, so no key or registry lookup is needed here.
    const ClassifierData okved = generateDemoClassifier(OKVED, 40);
    // The header declares code page 1251 and the Cyrillic font charset 204, so the \'xx bytes
    // produced by rtfText render as Cyrillic.
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n"
        "\\f0\\fs24\\b ";
    rtf += rtfText(QStringLiteral("Образец отчета (демонстрационные данные)"));
    rtf += "\\b0\\par\r\n";
    rtf += rtfText(QStringLiteral("Классификатор: ОКВЭД")) + "\\par\\par\r\n";
    const int count = 5;
    // At most five rows are listed, fewer when the generated data has fewer; each line holds the
    // first and fourth fields of a row, separated by a tab.
    for (int i = 0; i < count && i < static_cast<int>(okved.rows.size()); ++i) {
        const QStringList& row = okved.rows[static_cast<size_t>(i)];
        rtf += rtfText(row[0]) + "\\tab " + rtfText(row[3]) + "\\par\r\n";
    }
    rtf += "}\r\n";
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(rtf) < 0 || !out.commit())
        throw AdminError(QStringLiteral("%1: cannot write the sample report").arg(path));
    // The constant count is returned, and registerReport stores it as the entry's code count.
    return count;
}

void registerReport(const QString& cataloguePath, const QString& filePath, int records)
{
    const QFileInfo info(filePath);
    const QString keyword = QStringLiteral("OKVED");
    const QString folder = info.absolutePath();
    Database db;
    db.open(cataloguePath, Database::Mode::ReadWrite);
    // An entry is identified by keyword, folder, base name and extension. When one already exists
    // the report is not registered again, so repeated demo runs leave a single catalogue row;
    // "Образец отчета.rtf" gives the name "Образец отчета" and the extension "rtf".
    Statement find(db, QStringLiteral("SELECT count(*) FROM Catalogue WHERE Keyword = ? AND Path = "
                                      "? AND Name = ? AND Ext = ?"));
    find.bind(1, keyword);
    find.bind(2, folder);
    find.bind(3, info.completeBaseName());
    find.bind(4, info.suffix());
    if (find.step() && find.value(0).toInt() > 0)
        return;
    // Date and time go into separate text columns, as day.month.year and 24-hour
    // hours:minutes:seconds.
    const QDateTime now = QDateTime::currentDateTime();
    Statement insert(
        db, QStringLiteral(
                "INSERT INTO Catalogue (Keyword, Name, Ext, Path, CreateDate, CreateTime, Comment, "
                "CodeNum, SelCodeNum, Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insert.bind(1, keyword);
    insert.bind(2, info.completeBaseName());
    insert.bind(3, info.suffix());
    insert.bind(4, folder);
    insert.bind(5, now.toString(QStringLiteral("dd.MM.yyyy")));
    insert.bind(6, now.toString(QStringLiteral("HH:mm:ss")));
    insert.bind(7, QStringLiteral("Демонстрационный отчет"));
    insert.bind(8, records);
    insert.bind(9, 0);
    insert.bind(10, QStringLiteral("Report"));
    insert.step();
}

} // namespace

void createCatalogue(const QString& path)
{
    // Create mode combined with CREATE TABLE IF NOT EXISTS leaves an existing catalogue and its
    // rows untouched, which lets init run again over a kept installation.
    ensureDir(QFileInfo(path).absolutePath());
    Database db;
    db.open(path, Database::Mode::Create);
    db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Catalogue (Keyword TEXT, Name TEXT, Ext TEXT, Path TEXT, "
        "CreateDate TEXT, CreateTime TEXT, Comment TEXT, CodeNum INTEGER, SelCodeNum INTEGER, "
        "Type TEXT)"));
}

InstallationPaths installationPaths()
{
    // Every data path derives from dataDir, and the registry file comes from
    // Registry::defaultPath. These are the defaults initInstallation offers, not necessarily the
    // values the registry holds.
    InstallationPaths p;
    p.configDir = configDir();
    p.registryFile = Registry::defaultPath();
    p.dataDir = dataDir();
    p.catalogue = p.dataDir + QStringLiteral("/Catalog.db");
    p.workFolder = p.dataDir + QStringLiteral("/work");
    p.helpFile = p.dataDir + QStringLiteral("/help/ravk.html");
    p.classifiersDir = p.dataDir + QStringLiteral("/classifiers");
    return p;
}

bool isInstalled()
{
    // An installation needs both the product key and a non-empty database key; a product key
    // without Key counts as not installed.
    const Registry registry;
    return registry.keyExists(productKey()) &&
           !registry.readString(productKey(), QStringLiteral("Key")).isEmpty();
}

void initInstallation()
{
    const InstallationPaths paths = installationPaths();
    // Both folders are created before the registry is touched, because the registry file goes into
    // the configuration folder.
    ensureDir(paths.configDir);
    ensureDir(paths.dataDir);

    Registry registry;
    registry.createKey(productKey());
    writeIfMissing(registry, QStringLiteral("Help"), paths.helpFile);
    writeIfMissing(registry, QStringLiteral("Path"), paths.catalogue);
    writeIfMissing(registry, QStringLiteral("Upgrade"), paths.workFolder);
    writeIfMissing(registry, QStringLiteral("Key"), QString::fromLatin1(kSystemDatabaseKey));
    // The registry is saved before any file is created, so a later failure still leaves the chosen
    // paths and key recorded for the next run.
    saveRegistry(registry);

    // The folders the registry names, which may be ones kept from an earlier installation.
    createCatalogue(registry.readString(productKey(), QStringLiteral("Path")));
    ensureDir(registry.readString(productKey(), QStringLiteral("Upgrade")));
    // The help file is rewritten from the resource on every run, unlike the catalogue, whose rows
    // are kept.
    installHelp(registry.readString(productKey(), QStringLiteral("Help")));
}

QByteArray installedDatabaseKey()
{
    const Registry registry;
    // Key is read before the existence check, and a missing product key and an empty value produce
    // the same error. The key is returned as UTF-8 bytes, the form that writeClassifierDatabase
    // takes.
    const QString key = registry.readString(productKey(), QStringLiteral("Key"));
    if (!registry.keyExists(productKey()) || key.isEmpty())
        throw AdminError(QStringLiteral("no installation found in %1; run `ravk-admin init` first")
                             .arg(registry.filePath()));
    return key.toUtf8();
}

void installClassifier(const QString& table, const QString& dbPath, const QString& helpPath)
{
    // The same exact-name check as the importer: only a name equal to the table at the found index
    // is accepted.
    const int index = FindClassifierIndex(table);
    if (tableNameAt(index) != table)
        throw AdminError(QStringLiteral("unknown classifier table \"%1\"").arg(table));
    const QFileInfo db(dbPath);
    if (!db.isFile())
        throw AdminError(QStringLiteral("%1: database file not found").arg(dbPath));
    // An empty helpPath means no documentation, and the classifier's Help value in the registry is
    // then left as it was.
    if (!helpPath.isEmpty() && !QFileInfo(helpPath).isFile())
        throw AdminError(QStringLiteral("%1: help file not found").arg(helpPath));

    Registry registry;
    if (!registry.keyExists(productKey()))
        throw AdminError(QStringLiteral("no installation found in %1; run `ravk-admin init` first")
                             .arg(registry.filePath()));
    const QString key = classifierKey(table);
    registry.createKey(key);
    // Paths are stored absolute, so the registry entries do not depend on the working directory
    // the tool was run from.
    registry.writeString(key, QStringLiteral("Path"), db.absoluteFilePath());
    if (!helpPath.isEmpty())
        registry.writeString(key, QStringLiteral("Help"), QFileInfo(helpPath).absoluteFilePath());
    saveRegistry(registry);
}

QString sampleReportFileName()
{
    return QStringLiteral("Образец отчета.rtf");
}

void installDemo(int codes)
{
    // On a fresh system the installation is created first, so the key read next is present.
    if (!isInstalled())
        initInstallation();
    const InstallationPaths paths = installationPaths();
    const QByteArray key = installedDatabaseKey();
    ensureDir(paths.classifiersDir);
    // Each classifier is generated with the same code count, written with the installation key to
    // classifiersDir/<TABLE>.db and registered without a help file. A failure on one stops the
    // loop, with the earlier ones already registered.
    for (int index = 0; index < kClassifierCount; ++index) {
        const ClassifierData data = generateDemoClassifier(index, codes);
        const QString file =
            paths.classifiersDir + QLatin1Char('/') + data.table + QStringLiteral(".db");
        writeClassifierDatabase(data, file, key);
        installClassifier(data.table, file);
    }

    // The work folder and catalogue are taken from the registry, which may hold values kept from
    // an earlier installation rather than the defaults in paths.
    const Registry registry;
    const QString work = registry.readString(productKey(), QStringLiteral("Upgrade"));
    ensureDir(work);
    const QString report = work + QLatin1Char('/') + sampleReportFileName();
    const int records = writeSampleReport(report);
    registerReport(registry.readString(productKey(), QStringLiteral("Path")), report, records);
}

QString statusText()
{
    // The result is plain text lines ending in a newline; when the product key is missing, only
    // the two location lines and a hint are produced.
    const InstallationPaths paths = installationPaths();
    const Registry registry;
    QStringList lines;
    lines << QStringLiteral("Configuration folder: %1").arg(paths.configDir);
    lines << QStringLiteral("Registry file:        %1").arg(registry.filePath());
    if (!registry.keyExists(productKey())) {
        lines << QStringLiteral("Not installed: run `ravk-admin init` or `ravk-admin demo`.");
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // describe marks an empty path as (not set) and a path with nothing on disk with a [missing]
    // suffix.
    auto describe = [](const QString& path) {
        if (path.isEmpty())
            return QStringLiteral("(not set)");
        return QFileInfo::exists(path) ? path : path + QStringLiteral("  [missing]");
    };
    const QString catalogue = registry.readString(productKey(), QStringLiteral("Path"));
    QString catalogueLine = describe(catalogue);
    // The entry count is added only when the file exists; a DatabaseError while opening or
    // counting is shown inline instead of ending the report.
    if (QFileInfo::exists(catalogue)) {
        try {
            Database db;
            db.open(catalogue, Database::Mode::ReadOnly);
            catalogueLine +=
                QStringLiteral("  (%1 entries)")
                    .arg(db.scalar(QStringLiteral("SELECT count(*) FROM Catalogue")).toLongLong());
        } catch (const DatabaseError& e) {
            catalogueLine += QStringLiteral("  [unreadable: %1]").arg(e.message());
        }
    }
    lines << QStringLiteral("Catalogue:            %1").arg(catalogueLine);
    lines << QStringLiteral("Work folder:          %1")
                 .arg(describe(registry.readString(productKey(), QStringLiteral("Upgrade"))));
    lines << QStringLiteral("Help:                 %1")
                 .arg(describe(registry.readString(productKey(), QStringLiteral("Help"))));
    // Only whether the key is set is shown; its value never appears in the output.
    lines << QStringLiteral("Database key:         %1")
                 .arg(registry.readString(productKey(), QStringLiteral("Key")).isEmpty()
                          ? QStringLiteral("missing")
                          : QStringLiteral("set"));
    lines << QStringLiteral("Classifiers:");
    for (int index = 0; index < kClassifierCount; ++index) {
        const QString table = tableNameAt(index);
        const QString key = classifierKey(table);
        // A field width of -8 left-aligns the table name in eight characters, so OKVED is followed
        // by three spaces and the paths line up; longer names are not cut.
        QString line = QStringLiteral("  %1").arg(table, -8);
        if (!registry.keyExists(key)) {
            line += QStringLiteral("not installed");
        } else {
            line += describe(registry.readString(key, QStringLiteral("Path")));
            const QString help = registry.readString(key, QStringLiteral("Help"));
            if (!help.isEmpty())
                line += QStringLiteral("  help: ") + describe(help);
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ravk::admin
