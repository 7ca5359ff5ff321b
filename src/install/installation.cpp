/*
 * Sets up an installation and registers classifier databases in it. The registry's product key
 * names the catalogue, the work folder, the help file and the database key, and each classifier
 * has a subkey naming its database, page size and import record. Entry points that write start
 * with initInstallation when isInstalled is false. They then call checkReplaceable before writing
 * anything, and registerClassifier only after checkedPageSize has opened the file with the
 * installation's key. Each function builds its own Registry and saves it through saveRegistry, so
 * what one function saves is what the next one reads.
 */
#include "installation.h"

#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "install/adminerror.h"
#include "install/classifierdata.h"
#include "install/classifierlock.h"
#include "install/demogenerator.h"
#include "install/importer.h"
#include "platform/config/registry.h"
#include "platform/config/safefile.h"
#include "platform/db/database.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace ravk::admin
{

namespace
{

// The one database key that every classifier database of the system carries. It lives here only
// and reaches the program through the registry; it is never printed or logged.
constexpr char kSystemDatabaseKey[] = "Tq8mW4hZ1yeK";

// Qt resource path of the help page; installHelp throws when the build carries no such resource.
const QString kHelpResource = QStringLiteral(":/ravk-admin/help/ravk.html");

// mkpath also succeeds for a folder that exists already, so every caller may call this on each
// run; only a folder that cannot be made throws.
void ensureDir(const QString& path)
{
    if (!QDir().mkpath(path))
        throw AdminError(QStringLiteral("%1: не удается создать папку").arg(path));
}

// Every registry change in this file reaches the disk only through here; a refused save becomes an
// AdminError naming the registry file and the reason.
void saveRegistry(const Registry& registry)
{
    WriteFailure why;
    if (!registry.save(&why))
        throw AdminError(QStringLiteral("%1: не удается записать реестр (%2)")
                             .arg(registry.filePath(), why.reason));
}

// A value that exists but is empty counts as missing, so an empty "Key" or "Path" left by an
// earlier run is filled in, while any non-empty value is kept even when it points somewhere else.
void writeIfMissing(Registry& registry, const QString& name, const QString& value)
{
    if (!registry.valueExists(productKey(), name) ||
        registry.readString(productKey(), name).isEmpty())
        registry.writeString(productKey(), name, value);
}

// Copies the help page out of the resources into `path`, making its folder first; the resource is
// checked before any folder is made.
void installHelp(const QString& path)
{
    QFile resource(kHelpResource);
    if (!resource.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("в этой сборке нет файла справки"));
    ensureDir(QFileInfo(path).absolutePath());
    WriteFailure why;
    if (!writeFileWhole(path, resource.readAll(), {}, &why))
        throw AdminError(
            QStringLiteral("%1: не удается записать файл справки (%2)").arg(path, why.reason));
}

// RTF of the era stores Cyrillic as Windows-1251 bytes in \'xx escapes.
QByteArray rtfText(const QString& text)
{
    // Mapping, traced: 'А' U+0410 gives 0xC0 and "\'c0"; 'я' U+044F gives 0xC0 + 0x3F = 0xFF and
    // "\'ff"; Ё, ё and № take their own bytes.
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
            // Every mapped byte lies between 0xA8 and 0xFF, so number(…, 16) always yields the two
            // hex digits that \' needs.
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
    // At most eight codes; data with no rows gives a table with only its heading row and a total
    // of 0.
    const int count = std::min(kCodes, static_cast<int>(data.rows.size()));
    // The first codes in code order: a section and the groupings below it.
    std::vector<const QStringList*> rows;
    for (const QStringList& r : data.rows)
        rows.push_back(&r);
    // Only the first `count` pointers are ordered, by column 0 compared as strings, so "10" sorts
    // before "9".
    std::partial_sort(
        rows.begin(), rows.begin() + count, rows.end(),
        [](const QStringList* a, const QStringList* b) { return a->value(0) < b->value(0); });
    const QString title = shortTitleOf(data.table);
    // Code page 1251 and charset 204 match the \' bytes that rtfText writes. The page is A4 in
    // twips (11906 × 16838). At 567 twips per centimetre the margins are 2.5 cm left, 1.5 cm right
    // and 2 cm top and bottom.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\r\n"
                     "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset204 Times New Roman;}"
                     "{\\f1\\fswiss\\fprq2\\fcharset204 Arial;}}\r\n"
                     "\\paperw11906\\paperh16838\\margl1418\\margr851\\margt1134\\margb1134\r\n";
    // Heading: centred, Arial (f1), 14 pt (fs counts half-points), bold.
    rtf += "\\pard\\qc\\sb120\\sa240\\f1\\fs28\\b ";
    rtf += rtfText(QStringLiteral("Образец отчета: %1").arg(title));
    rtf += "\\b0\\par\r\n";
    // Body paragraph: justified Times New Roman (f0) at 12 pt.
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
    // Cell edges in twips: 2268 is 4 cm, and 9637 is the text width, 11906 − 1418 − 851. Each row
    // repeats this definition because RTF has no table object.
    rtf += row;
    // The bold heading row; \b0 switches bold off before the data rows.
    rtf += "\\pard\\intbl\\f0\\fs22\\b " + rtfText(QStringLiteral("Код")) + "\\cell " +
           rtfText(QStringLiteral("Наименование")) + "\\b0\\cell\\row\r\n";
    for (int i = 0; i < count; ++i) {
        const QStringList& r = *rows[static_cast<size_t>(i)];
        rtf += row;
        // Column 0 is the code and column 3 the name; QStringList::value gives an empty string for
        // a row too short to have them.
        rtf += "\\pard\\intbl\\f0\\fs22 " + rtfText(r.value(0)) + "\\cell " + rtfText(r.value(3)) +
               "\\cell\\row\r\n";
    }
    rtf += "\\pard\\sb200\\f0\\fs20 ";
    rtf += rtfText(QStringLiteral("Всего кодов в таблице: %1.").arg(count));
    rtf += "\\par\r\n}\r\n";
    WriteFailure why;
    // The report is written in one call; its row count is returned for the catalogue's CodeNum.
    if (!writeFileWhole(path, rtf, {}, &why))
        throw AdminError(
            QStringLiteral("%1: не удается записать образец отчета (%2)").arg(path, why.reason));
    // Returns `count`, the same number the paragraph and the total line print.
    return count;
}

// Registers the report in the catalogue under `keyword`, replacing any row that names the same
// file (a second run, or an older sample registered under another classifier).
void registerReport(const QString& cataloguePath, const QString& filePath, const QString& keyword,
                    int codes)
{
    // The catalogue keeps folder, base name and suffix apart: ".../work/Образец отчета.rtf"
    // becomes Path ".../work", Name "Образец отчета", Ext "rtf".
    const QFileInfo info(filePath);
    const QString folder = info.absolutePath();
    Database db;
    db.open(cataloguePath, Database::Mode::ReadWrite);
    // BEGIN and COMMIT make the delete and the insert land together, so the catalogue never holds
    // zero or two rows for the file.
    db.exec(QStringLiteral("BEGIN"));
    // The match ignores Keyword, so a row left under another classifier for the same file is
    // removed as well.
    Statement remove(db, QStringLiteral("DELETE FROM Catalogue WHERE Path = ? AND Name = ? AND "
                                        "Ext = ? AND Type = 'Report'"));
    remove.bind(1, folder);
    remove.bind(2, info.completeBaseName());
    remove.bind(3, info.suffix());
    remove.step();
    // One timestamp supplies both the date and the time columns, so the two cannot disagree.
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
    // SelCodeNum is 0: the report marks no codes as selected.
    insert.bind(9, 0);
    insert.bind(10, QStringLiteral("Report"));
    insert.step();
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

// Mode::Create with CREATE TABLE IF NOT EXISTS leaves an existing catalogue and its rows as they
// are.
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

// Every path derives from dataDir; the registry may hold other paths kept from an earlier
// installation, and initInstallation follows the registry.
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

// Both the product key and a non-empty "Key" are needed; a product key whose "Key" is empty counts
// as not installed.
bool isInstalled()
{
    const Registry registry;
    return registry.keyExists(productKey()) &&
           !registry.readString(productKey(), QStringLiteral("Key")).isEmpty();
}

bool installationEmpty(const Registry& registry)
{
    // A missing registry file or product key means nothing is set up. Otherwise the first
    // classifier subkey with a non-empty "Path" makes the installation non-empty.
    if (!QFileInfo::exists(registry.filePath()) || !registry.keyExists(productKey()))
        return true;
    for (int index = 0; index < kClassifierCount; ++index) {
        const QString key = classifierKey(tableNameAt(index));
        if (registry.keyExists(key) && !registry.readString(key, QStringLiteral("Path")).isEmpty())
            return false;
    }
    return true;
}

// The registry is saved first. The catalogue, work folder and help file are then made where the
// saved values point, not where installationPaths points.
void initInstallation()
{
    const InstallationPaths paths = installationPaths();
    ensureDir(paths.configDir);
    ensureDir(paths.dataDir);

    // createKey runs before any write, so the product key exists even when all four values were
    // present already.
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

namespace
{

// Returned rather than thrown, so each caller throws it where its check fails.
AdminError noInstallation(const Registry& registry)
{
    return AdminError(QStringLiteral("установка не найдена (%1); сначала выполните ravk-admin init")
                          .arg(registry.filePath()));
}

// The page size `path` opens with under `key`, holding `table`; 0 when none does. Sizes the
// installer writes come first, so that the usual file takes one or two attempts.
int findPageSize(const QString& path, const QByteArray& key, const QString& table)
{
    // Up to eight opens. The first size that opens with the key and holds the table wins, and each
    // refusal's DatabaseError is swallowed, so a file that fits none returns 0.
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

QString shortTitle(const QString& table)
{
    return shortTitleOf(table);
}

void checkKnownTable(const QString& table)
{
    if (!findClassifier(table))
        throw AdminError(QStringLiteral("неизвестная таблица классификатора «%1»").arg(table));
}

// Classifiers may be replaced only when the caller says so, and never under a running copy of
// the program that has one of them open.
void checkReplaceable(const QStringList& tables, bool replace)
{
    // Every installed table is gathered before throwing, so AlreadyInstalled names all of them,
    // not just the first.
    std::vector<InstalledClassifier> installed;
    for (const QString& table : tables) {
        if (const std::optional<InstalledClassifier> now = installedClassifier(table))
            installed.push_back(*now);
    }
    if (!installed.empty() && !replace)
        throw AlreadyInstalled(std::move(installed));
    // Runs even with `replace` set, and for tables not yet installed: an open copy blocks the
    // install either way.
    for (const QString& table : tables) {
        if (classifierOpenElsewhere(table))
            throw AdminError(QStringLiteral("классификатор %1 открыт в работающей программе; "
                                            "закройте ее и повторите установку")
                                 .arg(shortTitle(table)));
    }
}

// The page size at which `path` opens as `table` under `key`: `pageSize` itself when given (and
// it must open so), else found out.
int checkedPageSize(const QString& table, const QString& path, const QByteArray& key, int pageSize)
{
    // A given size is tried once and never searched around. Its failure reports that size and the
    // database's own message.
    if (pageSize != 0) {
        try {
            Database check;
            openClassifierFile(check, path, key, pageSize, table);
        } catch (const DatabaseError& e) {
            throw AdminError(QStringLiteral("%1: не база данных %2 с ключом этой установки при "
                                            "страницах по %3 байт: %4")
                                 .arg(path, table)
                                 .arg(pageSize)
                                 .arg(e.message()));
        }
        return pageSize;
    }
    // Without a given size, 0 from the search means no candidate size opened the file.
    pageSize = findPageSize(path, key, table);
    if (pageSize == 0)
        throw AdminError(QStringLiteral("%1: не база данных %2, зашифрованная ключом этой "
                                        "установки (или файл поврежден)")
                             .arg(path, table));
    return pageSize;
}

// Writes the classifier's subkey for a database that has been checked.
void registerClassifier(const QString& table, const QString& path, int pageSize,
                        const QString& helpPath, const ImportRecord& record)
{
    // A fresh Registry reads the file as it is now, so what initInstallation saved earlier is
    // kept. "Help" is left untouched when no help path is given.
    Registry registry;
    const QString key = classifierKey(table);
    registry.createKey(key);
    registry.writeString(key, QStringLiteral("Path"), path);
    registry.writeInteger(key, QStringLiteral("PageSize"), pageSize);
    if (!helpPath.isEmpty())
        registry.writeString(key, QStringLiteral("Help"), QFileInfo(helpPath).absoluteFilePath());
    // What the previous database recorded must not stay beside the new one.
    registry.writeString(key, QStringLiteral("Edition"), record.edition);
    registry.writeString(key, QStringLiteral("Source"), record.source);
    registry.writeString(key, QStringLiteral("Imported"), record.date);
    saveRegistry(registry);
}

// A database that carries no record, or that fails to open, gives an empty record; registration
// still goes ahead with empty fields.
ImportRecord importRecordOf(const QString& table, const QString& path, const QByteArray& key,
                            int pageSize)
{
    try {
        Database db;
        openClassifierFile(db, path, key, pageSize, table);
        return readImportRecord(db).value_or(ImportRecord{});
    } catch (const DatabaseError&) {
        return {};
    }
}

} // namespace

QByteArray installedDatabaseKey()
{
    const Registry registry;
    const QString key = registry.readString(productKey(), QStringLiteral("Key"));
    // Both an absent product key and an empty "Key" lead to the same "no installation" error.
    if (!registry.keyExists(productKey()) || key.isEmpty())
        throw noInstallation(registry);
    return key.toUtf8();
}

// The classifier counts as registered whenever its subkey exists, even if "Path" is empty; the
// record fields are copied as the registry holds them.
std::optional<InstalledClassifier> installedClassifier(const QString& table)
{
    const Registry registry;
    const QString key = classifierKey(table);
    if (!registry.keyExists(key))
        return std::nullopt;
    InstalledClassifier installed;
    installed.table = table;
    installed.path = registry.readString(key, QStringLiteral("Path"));
    installed.record.edition = registry.readString(key, QStringLiteral("Edition"));
    installed.record.source = registry.readString(key, QStringLiteral("Source"));
    installed.record.date = registry.readString(key, QStringLiteral("Imported"));
    return installed;
}

// Example: edition "2024", date "2025-12-13" and source "/folder" give "редакция «2024», импорт
// 13.12.2025, из /folder". A date not in ISO form is dropped without notice.
QString describeInstalled(const InstalledClassifier& installed)
{
    const ImportRecord& r = installed.record;
    QStringList parts;
    if (!r.edition.isEmpty())
        parts << QStringLiteral("редакция «%1»").arg(r.edition);
    const QDate date = QDate::fromString(r.date, Qt::ISODate);
    if (date.isValid())
        parts << QStringLiteral("импорт %1").arg(date.toString(QStringLiteral("dd.MM.yyyy")));
    if (!r.source.isEmpty())
        parts << QStringLiteral("из %1").arg(r.source);
    // When nothing is known, the database file, or "не задан", is shown instead.
    if (parts.isEmpty())
        parts << QStringLiteral("редакция неизвестна, файл %1")
                     .arg(installed.path.isEmpty() ? QStringLiteral("не задан") : installed.path);
    return parts.join(QStringLiteral(", "));
}

namespace
{

std::vector<Violation> alreadyInstalledProblems(const std::vector<InstalledClassifier>& installed)
{
    std::vector<Violation> problems;
    problems.reserve(installed.size());
    for (const InstalledClassifier& c : installed)
        problems.push_back({QString(), 0,
                            QStringLiteral("классификатор %1 уже установлен: %2")
                                .arg(shortTitle(c.table), describeInstalled(c))});
    return problems;
}

} // namespace

// The problems are built from `installed` before it is moved into the member, which is why it is
// taken by value.
AlreadyInstalled::AlreadyInstalled(std::vector<InstalledClassifier> installed)
    : AdminError(alreadyInstalledProblems(installed)), m_installed(std::move(installed))
{
}

void installClassifier(const QString& table, const QString& dbPath, const QString& helpPath,
                       int pageSize, bool replace)
{
    // Cheap checks on the arguments come first, so a wrong table or a missing file is reported
    // before the registry is read.
    checkKnownTable(table);
    const QFileInfo db(dbPath);
    if (!db.isFile())
        throw AdminError(QStringLiteral("%1: файл базы данных не найден").arg(dbPath));
    if (!helpPath.isEmpty() && !QFileInfo(helpPath).isFile())
        throw AdminError(QStringLiteral("%1: файл справки не найден").arg(helpPath));
    {
        const Registry registry;
        if (!registry.keyExists(productKey()))
            throw noInstallation(registry);
    }
    // This also refuses a product key whose "Key" is empty, which the check just above lets
    // through.
    const QByteArray databaseKey = installedDatabaseKey();
    checkReplaceable({table}, replace);
    // The absolute path is what gets stored, so the registered classifier does not depend on the
    // current folder.
    const QString path = db.absoluteFilePath();
    pageSize = checkedPageSize(table, path, databaseKey, pageSize);
    registerClassifier(table, path, pageSize, helpPath,
                       importRecordOf(table, path, databaseKey, pageSize));
}

ImportSummary importAndInstall(const ImportRequest& request, const Progress& progress)
{
    checkKnownTable(request.table);
    // Only a missing installation is initialised; an existing one keeps its values.
    if (!isInstalled())
        initInstallation();
    checkReplaceable({request.table}, request.replace);
    const InstallationPaths paths = installationPaths();
    ensureDir(paths.classifiersDir);
    const QByteArray key = installedDatabaseKey();

    // The new database gets a name of its own until it is complete and checked: the one it
    // replaces may be the very file it is going to be.
    const QString finalPath =
        paths.classifiersDir + QLatin1Char('/') + request.table + QStringLiteral(".db");
    // The leading dot and ".incoming" keep the unfinished file apart from `finalPath` in the same
    // folder. A leftover from an earlier failed run is removed first.
    const QString incoming = paths.classifiersDir + QStringLiteral("/.") + request.table +
                             QStringLiteral(".incoming.db");
    QFile::remove(incoming);
    // The destructor removes the incoming file on every exit, thrown or not. After a successful
    // rename there is no file under that name, so nothing is removed.
    struct RemoveIncoming {
        QString path;
        ~RemoveIncoming() { QFile::remove(path); }
    } cleanup{incoming};

    // An empty fromFile means a folder import. Either import fills 0–95 % of the progress, and the
    // check and the move take the rest.
    ImportSummary summary =
        request.fromFile.isEmpty()
            ? importClassifier(request.table, request.fromDir, incoming, key, request.encoding,
                               request.edition, progressPart(progress, 0, 95))
            : importClassifierTable(request.table, request.fromFile, incoming, key,
                                    request.tableOptions, request.edition,
                                    progressPart(progress, 0, 95));
    report(progress, 96, QStringLiteral("проверка базы данных"));
    // A page size of 0 in the summary makes checkedPageSize search for one.
    const int pageSize = checkedPageSize(request.table, incoming, key, summary.pageSize);
    // The copy that has it open may have let it go while the import ran: looked at once more.
    checkReplaceable({request.table}, request.replace);
    const QByteArray from = QFile::encodeName(incoming);
    const QByteArray to = QFile::encodeName(finalPath);
    // The registered database at `finalPath` is touched only here, after the new file has opened
    // with the key.
    if (std::rename(from.constData(), to.constData()) != 0)
        throw AdminError(
            QStringLiteral("%1: не удается поставить готовую базу данных на место").arg(finalPath));
    // A help file registered earlier is kept if it still exists; a dangling one is dropped, so
    // "Help" is not rewritten.
    const QString helpPath =
        Registry().readString(classifierKey(request.table), QStringLiteral("Help"));
    registerClassifier(request.table, finalPath, pageSize,
                       QFileInfo::exists(helpPath) ? helpPath : QString(), summary.record);
    report(progress, 100,
           QStringLiteral("классификатор %1 установлен").arg(shortTitle(request.table)));
    return summary;
}

QString sampleReportFileName()
{
    return QStringLiteral("Образец отчета.rtf");
}

void installDemo(int codes, bool replace, const Progress& progress)
{
    // The tables are checked before anything is written, so a refusal leaves every classifier as
    // it was.
    if (!isInstalled())
        initInstallation();
    // Nothing is written before every classifier is known to be replaceable.
    QStringList tables;
    for (int index = 0; index < kClassifierCount; ++index)
        tables << tableNameAt(index);
    checkReplaceable(tables, replace);
    const InstallationPaths paths = installationPaths();
    const QByteArray key = installedDatabaseKey();
    ensureDir(paths.classifiersDir);
    const ImportRecord record{QStringLiteral("генератор демонстрационных данных"),
                              QDate::currentDate().toString(Qt::ISODate),
                              QStringLiteral("демонстрационные данные")};
    ClassifierData first;
    for (int index = 0; index < kClassifierCount; ++index) {
        // Progress runs by classifier: with 14 classifiers, index 7 reports 7 × 100 / 14 = 50.
        report(progress, index * 100 / kClassifierCount,
               QStringLiteral("демонстрационный классификатор %1")
                   .arg(classifierAt(index).shortTitle));
        ClassifierData data = generateDemoClassifier(index, codes);
        data.origin = record;
        const QString file =
            paths.classifiersDir + QLatin1Char('/') + data.table + QStringLiteral(".db");
        const FileLayout layout = FileLayout::standard();
        // Written with the standard layout; checkedPageSize then opens it at that size and throws
        // if it does not open.
        writeClassifierDatabase(data, file, key, layout);
        registerClassifier(data.table, file,
                           checkedPageSize(data.table, file, key, layout.pageSize), QString(),
                           record);
        // Only the first classifier's data is kept, moved rather than copied, for the report.
        if (index == 0)
            first = std::move(data);
    }

    // The report is on the first classifier, the one a fresh installation opens with, so that
    // its report catalogue is not empty.
    const Registry registry;
    // The work folder and catalogue come from the registry, which may hold paths kept from an
    // earlier installation.
    const QString work = registry.readString(productKey(), QStringLiteral("Upgrade"));
    ensureDir(work);
    const QString reportPath = work + QLatin1Char('/') + sampleReportFileName();
    // The report is written first, and the catalogue row then records the code count the report
    // used.
    const int codesInReport = writeSampleReport(reportPath, first);
    registerReport(registry.readString(productKey(), QStringLiteral("Path")), reportPath,
                   first.table, codesInReport);
    report(progress, 100, QStringLiteral("демонстрационные классификаторы установлены"));
}

QString statusText()
{
    // Reads only: nothing here throws for a missing installation.
    const InstallationPaths paths = installationPaths();
    const Registry registry;
    QStringList lines;
    lines << QStringLiteral("Папка настроек:    %1").arg(paths.configDir);
    lines << QStringLiteral("Файл реестра:      %1").arg(registry.filePath());
    // Without the product key, only the two folder lines and the hint are returned.
    if (!registry.keyExists(productKey())) {
        lines << QStringLiteral("Не установлено: выполните ravk-admin init или ravk-admin demo.");
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    auto describe = [](const QString& path) {
        if (path.isEmpty())
            return QStringLiteral("(не задан)");
        return QFileInfo::exists(path) ? path : path + QStringLiteral("  [файла нет]");
    };
    const QString catalogue = registry.readString(productKey(), QStringLiteral("Path"));
    QString catalogueLine = describe(catalogue);
    // The catalogue is opened read-only to count its rows. A database error is shown in the line
    // rather than thrown, so the status text is always returned.
    if (QFileInfo::exists(catalogue)) {
        try {
            Database db;
            db.open(catalogue, Database::Mode::ReadOnly);
            catalogueLine +=
                QStringLiteral("  (записей: %1)")
                    .arg(db.scalar(QStringLiteral("SELECT count(*) FROM Catalogue")).toLongLong());
        } catch (const DatabaseError& e) {
            catalogueLine += QStringLiteral("  [не читается: %1]").arg(e.message());
        }
    }
    lines << QStringLiteral("Каталог:           %1").arg(catalogueLine);
    lines << QStringLiteral("Рабочая папка:     %1")
                 .arg(describe(registry.readString(productKey(), QStringLiteral("Upgrade"))));
    lines << QStringLiteral("Справка:           %1")
                 .arg(describe(registry.readString(productKey(), QStringLiteral("Help"))));
    // Only whether a key is set is shown, never its value.
    lines << QStringLiteral("Ключ базы данных:  %1")
                 .arg(registry.readString(productKey(), QStringLiteral("Key")).isEmpty()
                          ? QStringLiteral("нет")
                          : QStringLiteral("задан"));
    lines << QStringLiteral("Классификаторы:");
    for (int index = 0; index < kClassifierCount; ++index) {
        const QString table = tableNameAt(index);
        const QString key = classifierKey(table);
        // A width of -8 left-aligns the name in eight characters, so a five-letter name gets three
        // spaces before the path.
        QString line = QStringLiteral("  %1").arg(table, -8);
        if (!registry.keyExists(key)) {
            lines << line + QStringLiteral("не установлен");
            continue;
        }
        line += describe(registry.readString(key, QStringLiteral("Path")));
        // PageSize is read as a string just to be printed.
        if (registry.valueExists(key, QStringLiteral("PageSize")))
            line += QStringLiteral("  (страницы по %1 байт)")
                        .arg(registry.readString(key, QStringLiteral("PageSize")));
        const QString help = registry.readString(key, QStringLiteral("Help"));
        if (!help.isEmpty())
            line += QStringLiteral("  справка: ") + describe(help);
        lines << line;
        // The import record line appears only when the record has something in it.
        if (const std::optional<InstalledClassifier> installed = installedClassifier(table);
            installed && !installed->record.isEmpty())
            lines << QStringLiteral("          ") + describeInstalled(*installed);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ravk::admin
