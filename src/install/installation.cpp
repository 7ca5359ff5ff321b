#include "installation.h"

#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "install/adminerror.h"
#include "install/classifierdata.h"
#include "install/demogenerator.h"
#include "platform/database.h"
#include "platform/registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace ravk::admin
{

namespace
{

// The one database key that every classifier database of the system carries. It lives here only
// and reaches the program through the registry; it is never printed or logged.
constexpr char kSystemDatabaseKey[] = "Tq8mW4hZ1yeK";

const QString kHelpResource = QStringLiteral(":/ravk-admin/help/ravk.html");

void ensureDir(const QString& path)
{
    if (!QDir().mkpath(path))
        throw AdminError(QStringLiteral("%1: cannot create the folder").arg(path));
}

void saveRegistry(const Registry& registry)
{
    if (!registry.save())
        throw AdminError(QStringLiteral("%1: cannot write the registry").arg(registry.filePath()));
}

void writeIfMissing(Registry& registry, const QString& name, const QString& value)
{
    if (!registry.valueExists(productKey(), name) ||
        registry.readString(productKey(), name).isEmpty())
        registry.writeString(productKey(), name, value);
}

void installHelp(const QString& path)
{
    QFile resource(kHelpResource);
    if (!resource.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("the help file is missing from this build"));
    ensureDir(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(resource.readAll()) < 0 || !out.commit())
        throw AdminError(QStringLiteral("%1: cannot write the help file").arg(path));
}

// RTF of the era stores Cyrillic as Windows-1251 bytes in \'xx escapes.
QByteArray rtfText(const QString& text)
{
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

// A short report on the codes of `data`, as the program's users keep them: a heading, a
// paragraph and a table of codes and names. Written by hand as RTF 1.x in code page 1251, and
// deterministic: the same data gives the same bytes. Returns the number of codes in the table.
int writeSampleReport(const QString& path, const ClassifierData& data)
{
    constexpr int kCodes = 8;
    const int count = std::min(kCodes, static_cast<int>(data.rows.size()));
    // The first codes in code order: a section and the groupings below it.
    std::vector<const QStringList*> rows;
    for (const QStringList& r : data.rows)
        rows.push_back(&r);
    std::partial_sort(
        rows.begin(), rows.begin() + count, rows.end(),
        [](const QStringList* a, const QStringList* b) { return a->value(0) < b->value(0); });
    const QString title = classifierAt(FindClassifierIndex(data.table)).shortTitle;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\r\n"
                     "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset204 Times New Roman;}"
                     "{\\f1\\fswiss\\fprq2\\fcharset204 Arial;}}\r\n"
                     "\\paperw11906\\paperh16838\\margl1418\\margr851\\margt1134\\margb1134\r\n";
    rtf += "\\pard\\qc\\sb120\\sa240\\f1\\fs28\\b ";
    rtf += rtfText(QStringLiteral("Образец отчета: %1").arg(title));
    rtf += "\\b0\\par\r\n";
    rtf += "\\pard\\qj\\sa200\\f0\\fs24 ";
    rtf += rtfText(QStringLiteral("Демонстрационные данные. В таблице приведены первые %1 кодов "
                                  "классификатора «%2» с их наименованиями; отчет показывает, "
                                  "как документы открываются из каталога.")
                       .arg(count)
                       .arg(title));
    rtf += "\\par\r\n";
    // Two columns: the code (4 cm) and the name (the rest of the line), with borders.
    const QByteArray row = "\\trowd\\trgaph108\\trleft0"
                           "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                           "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx2268"
                           "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                           "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx9637\r\n";
    rtf += row;
    rtf += "\\pard\\intbl\\f0\\fs22\\b " + rtfText(QStringLiteral("Код")) + "\\cell " +
           rtfText(QStringLiteral("Наименование")) + "\\b0\\cell\\row\r\n";
    for (int i = 0; i < count; ++i) {
        const QStringList& r = *rows[static_cast<size_t>(i)];
        rtf += row;
        rtf += "\\pard\\intbl\\f0\\fs22 " + rtfText(r.value(0)) + "\\cell " + rtfText(r.value(3)) +
               "\\cell\\row\r\n";
    }
    rtf += "\\pard\\sb200\\f0\\fs20 ";
    rtf += rtfText(QStringLiteral("Всего кодов в таблице: %1.").arg(count));
    rtf += "\\par\r\n}\r\n";
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(rtf) < 0 || !out.commit())
        throw AdminError(QStringLiteral("%1: cannot write the sample report").arg(path));
    return count;
}

// Registers the report in the catalogue under `keyword`, replacing any row that names the same
// file (a second run, or an older sample registered under another classifier).
void registerReport(const QString& cataloguePath, const QString& filePath, const QString& keyword,
                    int codes)
{
    const QFileInfo info(filePath);
    const QString folder = info.absolutePath();
    Database db;
    db.open(cataloguePath, Database::Mode::ReadWrite);
    db.exec(QStringLiteral("BEGIN"));
    Statement remove(db, QStringLiteral("DELETE FROM Catalogue WHERE Path = ? AND Name = ? AND "
                                        "Ext = ? AND Type = 'Report'"));
    remove.bind(1, folder);
    remove.bind(2, info.completeBaseName());
    remove.bind(3, info.suffix());
    remove.step();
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
    insert.bind(7, QStringLiteral("Демонстрационный отчет: коды и наименования"));
    insert.bind(8, codes);
    insert.bind(9, 0);
    insert.bind(10, QStringLiteral("Report"));
    insert.step();
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

void createCatalogue(const QString& path)
{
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
    const Registry registry;
    return registry.keyExists(productKey()) &&
           !registry.readString(productKey(), QStringLiteral("Key")).isEmpty();
}

void initInstallation()
{
    const InstallationPaths paths = installationPaths();
    ensureDir(paths.configDir);
    ensureDir(paths.dataDir);

    Registry registry;
    registry.createKey(productKey());
    writeIfMissing(registry, QStringLiteral("Help"), paths.helpFile);
    writeIfMissing(registry, QStringLiteral("Path"), paths.catalogue);
    writeIfMissing(registry, QStringLiteral("Upgrade"), paths.workFolder);
    writeIfMissing(registry, QStringLiteral("Key"), QString::fromLatin1(kSystemDatabaseKey));
    saveRegistry(registry);

    // The folders the registry names, which may be ones kept from an earlier installation.
    createCatalogue(registry.readString(productKey(), QStringLiteral("Path")));
    ensureDir(registry.readString(productKey(), QStringLiteral("Upgrade")));
    installHelp(registry.readString(productKey(), QStringLiteral("Help")));
}

QByteArray installedDatabaseKey()
{
    const Registry registry;
    const QString key = registry.readString(productKey(), QStringLiteral("Key"));
    if (!registry.keyExists(productKey()) || key.isEmpty())
        throw AdminError(QStringLiteral("no installation found in %1; run `ravk-admin init` first")
                             .arg(registry.filePath()));
    return key.toUtf8();
}

namespace
{

// The page size `path` opens with under `key`, holding `table`; 0 when none does. Sizes the
// installer writes come first, so that the usual file takes one or two attempts.
int findPageSize(const QString& path, const QByteArray& key, const QString& table)
{
    for (const int size : {FileLayout::kStandardPageSize, Database::kDefaultCipherPageSize, 4096,
                           8192, 32768, 65536, 2048, 512}) {
        try {
            Database db;
            openClassifierFile(db, path, key, size, table);
            return size;
        } catch (const DatabaseError&) {
        }
    }
    return 0;
}

} // namespace

void installClassifier(const QString& table, const QString& dbPath, const QString& helpPath,
                       int pageSize)
{
    const int index = FindClassifierIndex(table);
    if (tableNameAt(index) != table)
        throw AdminError(QStringLiteral("unknown classifier table \"%1\"").arg(table));
    const QFileInfo db(dbPath);
    if (!db.isFile())
        throw AdminError(QStringLiteral("%1: database file not found").arg(dbPath));
    if (!helpPath.isEmpty() && !QFileInfo(helpPath).isFile())
        throw AdminError(QStringLiteral("%1: help file not found").arg(helpPath));

    Registry registry;
    if (!registry.keyExists(productKey()))
        throw AdminError(QStringLiteral("no installation found in %1; run `ravk-admin init` first")
                             .arg(registry.filePath()));
    const QByteArray databaseKey = installedDatabaseKey();
    if (pageSize != 0) {
        try {
            Database check;
            openClassifierFile(check, db.absoluteFilePath(), databaseKey, pageSize, table);
        } catch (const DatabaseError& e) {
            throw AdminError(
                QStringLiteral("%1: not a database of %2 under this installation's key at "
                               "%3-byte pages: %4")
                    .arg(dbPath, table)
                    .arg(pageSize)
                    .arg(e.message()));
        }
    } else {
        pageSize = findPageSize(db.absoluteFilePath(), databaseKey, table);
        if (pageSize == 0)
            throw AdminError(QStringLiteral("%1: not a database of %2 encrypted with this "
                                            "installation's key (or the file is damaged)")
                                 .arg(dbPath, table));
    }
    const QString key = classifierKey(table);
    registry.createKey(key);
    registry.writeString(key, QStringLiteral("Path"), db.absoluteFilePath());
    registry.writeInteger(key, QStringLiteral("PageSize"), pageSize);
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
    if (!isInstalled())
        initInstallation();
    const InstallationPaths paths = installationPaths();
    const QByteArray key = installedDatabaseKey();
    ensureDir(paths.classifiersDir);
    ClassifierData first;
    for (int index = 0; index < kClassifierCount; ++index) {
        ClassifierData data = generateDemoClassifier(index, codes);
        const QString file =
            paths.classifiersDir + QLatin1Char('/') + data.table + QStringLiteral(".db");
        const FileLayout layout = FileLayout::standard();
        writeClassifierDatabase(data, file, key, layout);
        installClassifier(data.table, file, QString(), layout.pageSize);
        if (index == 0)
            first = std::move(data);
    }

    // The report is on the first classifier, the one a fresh installation opens with, so that
    // its report catalogue is not empty.
    const Registry registry;
    const QString work = registry.readString(productKey(), QStringLiteral("Upgrade"));
    ensureDir(work);
    const QString report = work + QLatin1Char('/') + sampleReportFileName();
    const int codesInReport = writeSampleReport(report, first);
    registerReport(registry.readString(productKey(), QStringLiteral("Path")), report, first.table,
                   codesInReport);
}

QString statusText()
{
    const InstallationPaths paths = installationPaths();
    const Registry registry;
    QStringList lines;
    lines << QStringLiteral("Configuration folder: %1").arg(paths.configDir);
    lines << QStringLiteral("Registry file:        %1").arg(registry.filePath());
    if (!registry.keyExists(productKey())) {
        lines << QStringLiteral("Not installed: run `ravk-admin init` or `ravk-admin demo`.");
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    auto describe = [](const QString& path) {
        if (path.isEmpty())
            return QStringLiteral("(not set)");
        return QFileInfo::exists(path) ? path : path + QStringLiteral("  [missing]");
    };
    const QString catalogue = registry.readString(productKey(), QStringLiteral("Path"));
    QString catalogueLine = describe(catalogue);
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
    lines << QStringLiteral("Database key:         %1")
                 .arg(registry.readString(productKey(), QStringLiteral("Key")).isEmpty()
                          ? QStringLiteral("missing")
                          : QStringLiteral("set"));
    lines << QStringLiteral("Classifiers:");
    for (int index = 0; index < kClassifierCount; ++index) {
        const QString table = tableNameAt(index);
        const QString key = classifierKey(table);
        QString line = QStringLiteral("  %1").arg(table, -8);
        if (!registry.keyExists(key)) {
            line += QStringLiteral("not installed");
        } else {
            line += describe(registry.readString(key, QStringLiteral("Path")));
            if (registry.valueExists(key, QStringLiteral("PageSize")))
                line += QStringLiteral("  (%1-byte pages)")
                            .arg(registry.readString(key, QStringLiteral("PageSize")));
            const QString help = registry.readString(key, QStringLiteral("Help"));
            if (!help.isEmpty())
                line += QStringLiteral("  help: ") + describe(help);
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ravk::admin
