/*
 * Tests that publisher tables are read into classifier data, placed in each classifier's hierarchy
 * by its code rules, refused when bad, and installed. The tables are CSV text in several encodings
 * and separators. The helpers at the top build such tables from shipped classifier data:
 * publisherTable writes the rows with csvLine and then re-encodes them with encoded.
 * differingCodes compares imported rows with shipped rows, and FoldersInUse points the
 * configuration and data folders elsewhere through environment variables. Each data-driven slot
 * pairs with a _data method whose columns are read back with QFETCH. refusesBadTable builds one
 * installation on its first row; cleanupTestCase restores the environment after the last slot.
 */
#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "install/adminerror.h"
#include "install/classifierdata.h"
#include "install/columnmapping.h"
#include "install/csvreader.h"
#include "install/csvsniffer.h"
#include "install/demogenerator.h"
#include "install/importer.h"
#include "install/installation.h"
#include "install/publishertable.h"
#include "platform/config/registry.h"
#include "platform/config/textfile.h"
#include "platform/db/database.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace ravk;
using namespace ravk::admin;

namespace
{

const QByteArray kKey = "test-key-1";

// Joins the folder to the directory the RAVK_SHARED_DATA_DIR macro names; for example, "okved2014"
// gives that directory plus "/okved2014".
QString sharedFolder(const QString& folder)
{
    return QStringLiteral(RAVK_SHARED_DATA_DIR) + QLatin1Char('/') + folder;
}

// Replaces any file at the path. Returns true only when the file opened and every byte was
// written, so a short write fails the caller's QVERIFY.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Text in a single-byte code page: each character back to the byte the page reads as it.
QByteArray encoded(const QString& text, CsvEncoding encoding)
{
    // UTF-8 needs no lookup table.
    if (encoding == CsvEncoding::Utf8)
        return text.toUtf8();
    static QHash<QChar, char> cp1251;
    static QHash<QChar, char> cp866;
    // Both tables are built once, on the first call for a single-byte page. Each byte from 0x80 to
    // 0xFF is decoded and the resulting character is mapped back to that byte. Bytes below 0x80
    // are not stored, since those characters pass through unchanged below.
    if (cp1251.isEmpty()) {
        for (int b = 0x80; b < 0x100; ++b) {
            const QByteArray byte(1, static_cast<char>(b));
            cp1251.insert(decodeCp1251(byte).at(0), byte.at(0));
            cp866.insert(decodeCp866(byte).at(0), byte.at(0));
        }
    }
    // Any encoding other than Cp866 uses the cp1251 table.
    const QHash<QChar, char>& page = encoding == CsvEncoding::Cp866 ? cp866 : cp1251;
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A character the page lacks becomes '?', so the text is altered rather than refused.
        if (c.unicode() < 0x80)
            out += static_cast<char>(c.unicode());
        else
            out += page.value(c, '?');
    }
    return out;
}

// One CSV record, fields quoted where they must be.
QString csvLine(const QStringList& cells, QChar separator)
{
    QStringList fields;
    for (const QString& cell : cells) {
        // A cell is quoted when it holds the separator, a quote or a line break. Inner quotes are
        // doubled: with ';', the cell a;"b" is written as "a;""b""".
        if (cell.contains(separator) || cell.contains(u'"') || cell.contains(u'\n') ||
            cell.contains(u'\r')) {
            QString quoted = cell;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            fields << u'"' + quoted + u'"';
        } else {
            fields << cell;
        }
    }
    // Every record ends with CRLF, whatever the platform.
    return fields.join(separator) + QStringLiteral("\r\n");
}

// How a publisher writes the sections of a classifier with them.
enum class Sections {
    None,       // no section rows
    Letter,     // "A" in the code column
    WordInCode, // "Раздел A" in the code column
    NameOnly,   // an empty code cell, the name begins "РАЗДЕЛ A"
};

// A shipped classifier written as its publisher gives it out: the code (without the section
// letter and blank, unless `keepLetters`), the name and the text columns; the sections as
// `sections` says.
QByteArray publisherTable(const ClassifierData& shipped, const QStringList& header, QChar separator,
                          CsvEncoding encoding, bool bom, Sections sections, bool keepLetters)
{
    // TNVDR has no section rows, so each of its rows takes the letter-stripping branch below
    // instead.
    const bool sectioned = shipped.table != QLatin1String("TNVDR");
    QString text;
    if (!header.isEmpty())
        text += csvLine(header, separator);
    for (const QStringList& row : shipped.rows) {
        // Shipped rows hold the code at 0, the level at 1, the parent at 2, the name at 3 and the
        // texts from 4 on. The parent is left out, so the importer has to work out every parent
        // itself.
        const QString& code = row[0];
        QStringList cells{code, row[3]};
        cells += row.mid(4);
        // A level-1 row of a sectioned classifier is a section. For code "B", None drops the row,
        // WordInCode writes "Раздел B", NameOnly empties the code cell and Letter keeps "B".
        if (sectioned && row[1] == QLatin1String("1")) {
            if (sections == Sections::None)
                continue;
            if (sections == Sections::WordInCode)
                cells[0] = QStringLiteral("Раздел ") + code;
            else if (sections == Sections::NameOnly)
                cells[0].clear();
        } else if (!keepLetters && code.size() > 2 && code.at(1) == u' ') {
            // A code written as a letter, a blank and the rest loses its first two characters, so
            // "B 03.1" becomes "03.1". With keepLetters set it stays "B 03.1".
            cells[0] = code.mid(2);
        }
        text += csvLine(cells, separator);
    }
    // The whole text is encoded at once, after every record has been built.
    QByteArray bytes = encoded(text, encoding);
    // The three bytes go before the encoded text whatever the encoding, so a caller sets bom only
    // for the UTF-8 case.
    if (bom)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// The codes whose rows differ between two classifiers (level, parent, name, texts), or that one
// of them lacks; with the first few differences said, for a failure message.
QStringList differingCodes(const ClassifierData& expected, const ClassifierData& actual,
                           QString& said)
{
    // Rows are keyed by code. A code given twice keeps only its last row, so duplicates do not
    // show up here.
    QHash<QString, QStringList> a;
    QHash<QString, QStringList> b;
    for (const QStringList& row : expected.rows)
        a.insert(row[0], row);
    for (const QStringList& row : actual.rows)
        b.insert(row[0], row);
    // Sorting before removing duplicates leaves each code once, in sorted order. The exception
    // lists in equalsShippedSet_data must match that order.
    QStringList codes = a.keys() + b.keys();
    codes.sort();
    codes.removeDuplicates();
    QStringList differing;
    for (const QString& code : codes) {
        // A code one side lacks yields an empty list there, so it always counts as differing.
        const QStringList x = a.value(code);
        const QStringList y = b.value(code);
        if (x == y)
            continue;
        differing << code;
        // Only the first ten differences are described, each side cut to 120 characters. The
        // returned list still holds every differing code.
        if (differing.size() <= 10)
            said += QStringLiteral("\n  %1: shipped [%2], imported [%3]")
                        .arg(code, x.join(u'|').left(120), y.join(u'|').left(120));
    }
    return differing;
}

// Points the configuration and data folders into a folder while it lives.
class FoldersInUse
{
  public:
    explicit FoldersInUse(const QString& root)
    {
        // Records whether each variable was set as well as its value, so the destructor can tell
        // "unset" from "set to empty".
        for (const char* name : {"RAVK_CONFIG_DIR", "XDG_DATA_HOME"})
            m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        // Configuration goes to root/config and data to root/data. Anything that reads these
        // variables while the object lives sees the new folders.
        qputenv("RAVK_CONFIG_DIR", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    }
    ~FoldersInUse()
    {
        // Puts back each saved value, or unsets a variable that was unset before.
        for (const Saved& s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // Not copyable, so a single owner restores the saved values.
    FoldersInUse(const FoldersInUse&) = delete;
    FoldersInUse& operator=(const FoldersInUse&) = delete;

  private:
    struct Saved {
        // Points at a string literal from the constructor, which outlives the object.
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

// Gives an empty string when the file cannot be opened. A missing file therefore compares equal to
// an empty one.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The rows of a CSV text, as a table source gives them.
std::vector<TableRow> tableRows(const QByteArray& csv, char separator)
{
    // Parses the bytes as UTF-8 with the given separator. Each record is paired with the entry at
    // the same index in lines, giving the row shape guessTableLayout takes.
    const CsvRecords records = parseCsvRecords(csv, CsvDialect{separator, CsvEncoding::Utf8});
    std::vector<TableRow> rows;
    for (size_t i = 0; i < records.records.size(); ++i)
        rows.push_back({records.lines[i], records.records[i]});
    return rows;
}

// What a bad table is, besides its bytes.
enum class BadFile { Bytes, Fifo, Device, Sparse, Missing, Folder };

} // namespace

// Registers the enums so they can serve as QTest data columns and be read with QFETCH.
Q_DECLARE_METATYPE(CsvEncoding)
Q_DECLARE_METATYPE(Sections)
Q_DECLARE_METATYPE(BadFile)

class TestPublisherTable : public QObject
{
    Q_OBJECT

  private slots:
    void equalsShippedSet_data();
    void equalsShippedSet();
    void placesCodes_data();
    void placesCodes();
    void guessesLayout_data();
    void guessesLayout();
    void readsGivenColumns_data();
    void readsGivenColumns();
    void previewReadsTheStartOnly();
    void refusesBadTable_data();
    void refusesBadTable();
    void installsFromTable();
    void cleanupTestCase();

  private:
    // The installation the bad tables must leave as it is: one classifier installed.
    void makeInstallation();
    // Created by the first refusesBadTable row and shared by every later row; a null pointer means
    // the installation has not been made yet.
    std::unique_ptr<QTemporaryDir> m_root;
    // Keeps the environment pointed into m_root until cleanupTestCase resets it.
    std::unique_ptr<FoldersInUse> m_folders;
    // Path of the demo OKVED database that was installed.
    QString m_installed;
    // Registry text right after installing, which every bad table must leave as it is.
    QString m_registry;
    // Listing of the classifiers folder right after installing.
    QStringList m_files;
};

void TestPublisherTable::equalsShippedSet_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<CsvEncoding>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<Sections>("sections");
    QTest::addColumn<bool>("keepLetters");
    // The codes where the rules do not give what the shipped data holds.
    QTest::addColumn<QStringList>("exceptions");

    // Rows with no exceptions must import with no differing code at all.
    const QStringList none;
    // Header names plus section rows written as "Раздел" and a letter, in the code column.
    QTest::newRow("ОКВЭД 2014, «;», Windows-1251, «Раздел A» rows")
        << QStringLiteral("okved2014") << QStringLiteral("OKVED")
        << QStringList{u("Код"), u("Наименование"), u("Включает"), u("Не включает")}
        << QStringLiteral(";") << CsvEncoding::Windows1251 << false << Sections::WordInCode << false
        << none;
    // Neither a header nor section rows: the sections must come from the codes alone, and the
    // description must report no header row.
    QTest::newRow("ОКВЭД 2014, «;», Windows-1251, no sections, no header")
        << QStringLiteral("okved2014") << QStringLiteral("OKVED") << QStringList()
        << QStringLiteral(";") << CsvEncoding::Windows1251 << false << Sections::None << false
        << none;
    QTest::newRow("ОКВЭД 2001, «;», Windows-1251, «РАЗДЕЛ A ...» names")
        << QStringLiteral("okved2001") << QStringLiteral("OKVED")
        << QStringList{u("Код"), u("Наименование"), u("Описание"), u("Исключения")}
        << QStringLiteral(";") << CsvEncoding::Windows1251 << false << Sections::NameOnly << false
        << none;
    // The shipped names of three 2001 sections write the section letter in Cyrillic
    // ("РАЗДЕЛ А", "РАЗДЕЛ С", "РАЗДЕЛ Р"); the program's own names write it in Latin.
    QTest::newRow("ОКВЭД 2001, no sections")
        << QStringLiteral("okved2001") << QStringLiteral("OKVED")
        << QStringList{u("Код"), u("Наименование")} << QStringLiteral(";")
        << CsvEncoding::Windows1251 << false << Sections::None << false
        << QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("P")};
    // Two categories of the shipped ОКПД sit where no rule of the classifier puts them: the
    // source placed 45.20.11.518 at level 8 without a parent among the categories of
    // 45.20.11.500 around it, and 96.01.19.133 at level 8 among the categories of 96.01.19.100.
    QTest::newRow("ОКПД 2014, «,», UTF-8 with BOM, no sections")
        << QStringLiteral("okpd2014") << QStringLiteral("OKPD")
        << QStringList{u("Код ОКПД2"), u("Наименование"), u("Включает"), u("Исключает")}
        << QStringLiteral(",") << CsvEncoding::Utf8 << true << Sections::None << false
        << QStringList{QStringLiteral("45.20.11.518"), QStringLiteral("96.01.19.133")};
    QTest::newRow("ТН ВЭД 2022, TAB, CP866, groups and headings")
        << QStringLiteral("tnved2022") << QStringLiteral("TNVDR")
        << QStringList{u("Код"), u("Наименование"), u("Примечание")} << QStringLiteral("\t")
        << CsvEncoding::Cp866 << false << Sections::None << false << none;
    QTest::newRow("ОКДП 1993, «,», Windows-1251, seven digits, «A» rows")
        << QStringLiteral("okdp1993") << QStringLiteral("OKDP")
        << QStringList{u("Код"), u("Наименование")} << QStringLiteral(",")
        << CsvEncoding::Windows1251 << false << Sections::Letter << false << none;
    // keepLetters keeps codes such as a letter, a blank and the digits, so the importer must
    // accept a letter inside the code cell.
    QTest::newRow("ОКДП 1993, «|», UTF-8, codes with their letters, no sections")
        << QStringLiteral("okdp1993") << QStringLiteral("OKDP") << QStringList()
        << QStringLiteral("|") << CsvEncoding::Utf8 << false << Sections::None << true << none;
}

// The proof: each shipped set, written as its publisher gives it out, imports into the very
// classifier the program ships, code for code: the same codes, levels, parents, names and texts.
void TestPublisherTable::equalsShippedSet()
{
    QFETCH(QString, folder);
    QFETCH(QString, table);
    QFETCH(QStringList, header);
    QFETCH(QString, separator);
    QFETCH(CsvEncoding, encoding);
    QFETCH(bool, bom);
    QFETCH(Sections, sections);
    QFETCH(bool, keepLetters);
    QFETCH(QStringList, exceptions);

    // Skips, rather than fails, when the shipped CSV is absent from the shared data folder.
    if (!QFileInfo::exists(sharedFolder(folder) + QLatin1Char('/') + table +
                           QStringLiteral(".csv")))
        QSKIP("the shared real data is not present");
    const ClassifierData shipped = readClassifierCsv(table, sharedFolder(folder));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(folder + QStringLiteral(".csv"));
    // The separator column holds a single character, taken as the first one.
    QVERIFY(writeFile(path, publisherTable(shipped, header, separator.at(0), encoding, bom,
                                           sections, keepLetters)));

    ClassifierData imported;
    QString description;
    try {
        // With the two option arguments left empty, the importer guesses the encoding, the
        // separator, the header and the columns. The description receives what was guessed.
        imported = readPublisherTable(table, path, {}, {}, &description);
    } catch (const AdminError& e) {
        // At most ten messages are shown, to keep the failure readable.
        QFAIL(qPrintable(e.messages().mid(0, 10).join(QLatin1Char('\n'))));
    }
    // What was guessed: the encoding and the separator, and the header when there is one.
    QVERIFY2(description.contains(csvEncodingName(encoding)), qPrintable(description));
    QVERIFY2(description.contains(header.isEmpty() ? u("без строки заголовка")
                                                   : u("заголовок в строке 1")),
             qPrintable(description));

    QCOMPARE(imported.columns, shipped.columns);
    QString said;
    const QStringList differing = differingCodes(shipped, imported, said);
    // The differing codes must equal the exceptions exactly, in sorted order. The failure message
    // lists up to 20 codes followed by up to ten described differences.
    QVERIFY2(differing == exceptions, qPrintable(differing.mid(0, 20).join(u' ') + said));
    // differingCodes keys rows by code, so a duplicated or lost row that leaves the code set
    // unchanged would pass there; the row count catches it.
    QCOMPARE(imported.rows.size(), shipped.rows.size());
    // Every text column came through: the codes that have any text have the same.
    for (const SideTableData& side : imported.sideTables)
        QVERIFY(side.sourceMissing && side.rows.empty());
    // The imported data must also satisfy the classifier's own structural checks.
    const std::vector<Violation> violations = validateClassifierData(imported);
    QVERIFY2(violations.empty(), violations.empty() ? "" : qPrintable(violations[0].toString()));
}

void TestPublisherTable::placesCodes_data()
{
    QTest::addColumn<QString>("table");
    // The rows are joined with '\n' after that header and written as UTF-8.
    QTest::addColumn<QString>("rows"); // "Код;Наименование" is put before them
    // Every row of the classifier, in the order given: "K_O_D|NUM_UR|REL_KOD|INTERPRET".
    QTest::addColumn<QStringList>("expected");

    // "03" follows the section row just above it, so it hangs from B at level 2. "03.1" then hangs
    // from "B 03".
    QTest::newRow("ОКВЭД: a section row above the codes is followed, not the ranges")
        << QStringLiteral("OKVED") << u("Раздел B;Добыча\n03;Рыболовство\n03.1;Рыбы\n")
        << QStringList{u("B|1||Добыча"), u("B 03|2|B|Рыболовство"), u("B 03.1|3|B 03|Рыбы")};
    // The Cyrillic letter after "РАЗДЕЛ" becomes the Latin C. The text after the dash becomes the
    // name, and the empty name cell is ignored.
    QTest::newRow("ОКВЭД: a Cyrillic letter, the name in the code cell")
        << QStringLiteral("OKVED") << u("РАЗДЕЛ С - ДОБЫЧА ИСКОПАЕМЫХ;\n05;Уголь\n")
        << QStringList{u("C|1||ДОБЫЧА ИСКОПАЕМЫХ"), u("C 05|2|C|Уголь")};
    // No section row is given, so the divisions 34 and 40 pick sections D and E, whose 2001 names
    // are supplied. The section rows come first, ahead of the codes in file order.
    QTest::newRow("ОКВЭД: the 2001 edition told by its divisions")
        << QStringLiteral("OKVED") << u("34;Автомобили\n40;Энергия\n40.1;Электроэнергия\n")
        << QStringList{u("D|1||РАЗДЕЛ D ОБРАБАТЫВАЮЩИЕ ПРОИЗВОДСТВА"),
                       u("E|1||РАЗДЕЛ E ПРОИЗВОДСТВО И РАСПРЕДЕЛЕНИЕ ЭЛЕКТРОЭНЕРГИИ, ГАЗА И "
                         "ВОДЫ"),
                       u("D 34|2|D|Автомобили"), u("E 40|2|E|Энергия"),
                       u("E 40.1|3|E 40|Электроэнергия")};
    // Neither 01.1 nor 01.11 is present, so "01.11.1" keeps its own level 5 and hangs from "A 01",
    // the nearest code above it.
    QTest::newRow("ОКВЭД: a skipped level hangs from the nearest code")
        << QStringLiteral("OKVED") << u("A;Сельское хозяйство\n01;a\n01.11.1;b\n")
        << QStringList{u("A|1||Сельское хозяйство"), u("A 01|2|A|a"), u("A 01.11.1|5|A 01|b")};
    QTest::newRow("ОКПД: categories, a kind missing; sections listed at the end")
        << QStringLiteral("OKPD")
        << u("01;a\n01.1;b\n01.11;c\n01.11.1;d\n01.11.11;e\n01.11.11.111;f\n"
             "01.11.11.120;g\n01.11.11.121;h\nA;Продукция\n")
        << QStringList{u("01|3|A|a"),
                       u("01.1|4|01|b"),
                       u("01.11|5|01.1|c"),
                       u("01.11.1|6|01.11|d"),
                       u("01.11.11|7|01.11.1|e"),
                       u("01.11.11.111|8|01.11.11|f"),
                       u("01.11.11.120|8|01.11.11|g"),
                       u("01.11.11.121|9|01.11.11.120|h"),
                       u("A|1||Продукция")};
    // Trailing zeros give the depth: "0100000" is level 2 and "0111000" level 4, since "0110000"
    // is absent. Parents are found although the rows run in reverse. Section A is added first with
    // its supplied name.
    QTest::newRow("ОКДП: trailing zeros, a skipped level, codes out of order")
        << QStringLiteral("OKDP") << u("0111011;d\n0111010;c\n0111000;b\n0100000;a\n")
        << QStringList{u("A|1||ПРОДУКЦИЯ И УСЛУГИ СЕЛЬСКОГО ХОЗЯЙСТВА, ОХОТЫ И ЛЕСОВОДСТВА"),
                       u("A 0111011|6|A 0111010|d"), u("A 0111010|5|A 0111000|c"),
                       u("A 0111000|4|A 0100000|b"), u("A 0100000|2|A|a")};
    // The number of leading dashes gives the depth under the heading: one dash gives level 3 and
    // three dashes give level 5. Five and six dashes stay at level 6 under the three-dash code.
    // "0101700000", with two dashes, hangs from the one-dash code before it.
    QTest::newRow("ТН ВЭД: dashes, never deeper than six levels")
        << QStringLiteral("TNVDR")
        << u("01;Г\n0101;П\n0101100000;- a\n0101200000;- - b\n0101300000;- - - c\n"
             "0101400000;- - - - d\n0101500000;- - - - - e\n0101600000;- - - - - - f\n"
             "0101700000;- - g\n0102 10 000 0;- h\n")
        << QStringList{u("01|1||Г"),
                       u("0101|2|01|П"),
                       u("0101100000|3|0101|- a"),
                       u("0101200000|4|0101100000|- - b"),
                       u("0101300000|5|0101200000|- - - c"),
                       u("0101400000|6|0101300000|- - - - d"),
                       u("0101500000|6|0101300000|- - - - - e"),
                       u("0101600000|6|0101300000|- - - - - - f"),
                       u("0101700000|4|0101100000|- - g")}
    // "0102 10 000 0" has no heading 0102: refused below.
    ;
}

// The rules of each classifier, case by case: where the codes go, and what they are called.
void TestPublisherTable::placesCodes()
{
    QFETCH(QString, table);
    QFETCH(QString, rows);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    // The header is put before the rows, and the file is written as UTF-8.
    QVERIFY(writeFile(path, (u("Код;Наименование\n") + rows).toUtf8()));
    QStringList actual;
    try {
        const ClassifierData data = readPublisherTable(table, path);
        // Keeps the code, level, parent and name, so text columns do not affect the comparison.
        for (const QStringList& row : data.rows)
            actual << row.mid(0, 4).join(u'|');
    } catch (const AdminError& e) {
        // The one refusal in the cases: a ten-digit code whose heading the table lacks.
        QVERIFY2(table == QLatin1String("TNVDR"), qPrintable(e.messages().join(u'\n')));
        QCOMPARE(e.messages(),
                 QStringList{path + u(":11: код «0102100000» не к чему отнести: в таблице нет "
                                      "кода «0102»")});
        // Drops the refused row and reads again, so the nine rows before it are still compared.
        rows.chop(QStringLiteral("0102 10 000 0;- h\n").size());
        QVERIFY(writeFile(path, (u("Код;Наименование\n") + rows).toUtf8()));
        for (const QStringList& row : readPublisherTable(table, path).rows)
            actual << row.mid(0, 4).join(u'|');
    }
    QCOMPARE(actual, expected);
}

void TestPublisherTable::guessesLayout_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("columns"); // as --columns says them
    // The header and first data row are zero-based row indexes, and a header of -1 means there is
    // none. In the first case, rows 0 and 1 are the title and a blank row, so the header is row 2.
    QTest::addColumn<int>("headerRow");
    QTest::addColumn<int>("firstDataRow");

    QTest::newRow("title rows above the header")
        << QStringLiteral("TNVDR")
        << u("Товарная номенклатура\t\t\n\t\t\nКод\tНаименование\tПримечание\n"
             "01\tЖИВЫЕ ЖИВОТНЫЕ\tВ группу включаются\n0101\tЛОШАДИ\t\n")
        << QStringLiteral("\t") << QStringLiteral("code=1,name=2,PRIM=3") << 2 << 3;
    // Cells shaped like codes mark the code column even when it is the second one and there is no
    // header.
    QTest::newRow("no header, the code in the second column")
        << QStringLiteral("OKVED") << u("Растениеводство;01\nОднолетние культуры;01.1\n")
        << QStringLiteral(";") << QStringLiteral("code=2,name=1") << -1 << 0;
    // The program's own column names map straight onto the targets. NUM_UR and REL_KOD are not
    // mapped, since levels and parents are worked out from the codes.
    QTest::newRow("the program's own CSV")
        << QStringLiteral("OKVED")
        << u("K_O_D,NUM_UR,REL_KOD,INTERPRET,GROUP_NAME,ISKL\nA,1,,x,,\nA 01,2,A,y,,\n")
        << QStringLiteral(",") << QStringLiteral("code=1,name=4,GROUP_NAME=5,ISKL=6") << 0 << 1;
    // A header containing "включает" after "Не" must map to the excluding column, not the
    // including one.
    QTest::newRow("«Не включает» is not «Включает»")
        << QStringLiteral("OKPD")
        << u("Код;Наименование;Не включает;Эта группировка включает:\n01.11;Культуры;;б\n")
        << QStringLiteral(";") << QStringLiteral("code=1,name=2,Exclude=3,Include=4") << 0 << 1;
    // Column 3 is filled in only one row, though that cell is long. Column 2 is filled in every
    // row, so it is taken as the name.
    QTest::newRow("the name: filled in every row beats longer texts in few")
        << QStringLiteral("OKPD")
        << u("01.11.11.110;Пшеница;\n01.11.11.111;Зерно;Эта группировка включает зерно пшеницы "
             "озимой твердой всех сортов и классов\n01.11.11.112;Семена;\n01.11.11.113;Отходы;\n")
        << QStringLiteral(";") << QStringLiteral("code=1,name=2") << -1 << 0;
    // Both columns are filled in every row, so the one with longer text wins over the short "шт"
    // and "кг".
    QTest::newRow("the name: the longest of the filled")
        << QStringLiteral("OKDP")
        << u("0111111;шт;Зерно пшеницы озимой твердой\n0111112;кг;Семена пшеницы\n")
        << QStringLiteral(";") << QStringLiteral("code=1,name=3") << -1 << 0;
    // The column of bare letters is not taken as the code column; the codes beside it are.
    QTest::newRow("a column of section letters beside the codes")
        << QStringLiteral("OKVED")
        << u("Раздел;Код;Наименование\nA;01;Растениеводство\nA;01.1;Однолетние\n")
        << QStringLiteral(";") << QStringLiteral("code=2,name=3") << 0 << 1;
    // Row 1 has an empty code cell and a section name, so it is data; row 0 stays the header.
    QTest::newRow("a section named in the name column is data, not the header")
        << QStringLiteral("OKVED") << u("Код;Наименование\n;РАЗДЕЛ A СЕЛЬСКОЕ ХОЗЯЙСТВО\n01;x\n")
        << QStringLiteral(";") << QStringLiteral("code=1,name=2") << 0 << 1;
}

// Which column holds what, told from the content and the headers.
void TestPublisherTable::guessesLayout()
{
    QFETCH(QString, table);
    QFETCH(QString, csv);
    QFETCH(QString, separator);
    QFETCH(QString, columns);
    QFETCH(int, headerRow);
    QFETCH(int, firstDataRow);
    TableLayout layout;
    try {
        // The separator is passed as a Latin-1 byte, and "t.csv" is only the file name used in
        // messages.
        layout = guessTableLayout(tableRows(csv.toUtf8(), separator.at(0).toLatin1()),
                                  findClassifier(table)->index(), QStringLiteral("t.csv"));
    } catch (const AdminError& e) {
        // Any refusal fails the case, since every row here has a layout that can be guessed.
        QFAIL(e.what());
    }
    QCOMPARE(layout.columns.toString(), columns);
    QCOMPARE(layout.headerRow, headerRow);
    QCOMPARE(layout.firstDataRow, firstDataRow);
}

void TestPublisherTable::readsGivenColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected"); // the mapping read back, or what the refusal says

    QTest::newRow("names and text columns")
        << QStringLiteral("OKVED") << QStringLiteral("code=1, name=2, GROUP_NAME=3")
        << QStringLiteral("code=1,name=2,GROUP_NAME=3");
    // Target names are matched in Russian or English and in any letter case. They are read back in
    // the canonical spelling.
    QTest::newRow("Russian names, any case")
        << QStringLiteral("OKVED") << u("Код=2,наименование=1,iskl=3")
        << QStringLiteral("code=2,name=1,ISKL=3");
    QTest::newRow("a column the program reads by position")
        << QStringLiteral("TNVDR") << QStringLiteral("code=1,name=2,prim=3")
        << QStringLiteral("code=1,name=2,PRIM=3");
    // A text column that belongs to another classifier is refused, and the message lists the names
    // this classifier accepts.
    QTest::newRow("another classifier's text column")
        << QStringLiteral("OKVED") << QStringLiteral("code=1,name=2,PRIM=3")
        << u("неизвестное имя «PRIM»; допустимы: code, name, GROUP_NAME, ISKL");
    QTest::newRow("column 0") << QStringLiteral("OKVED") << QStringLiteral("code=0,name=1")
                              << u("номер столбца «0» — не число от 1");
    QTest::newRow("one column twice") << QStringLiteral("OKVED") << QStringLiteral("code=1,name=1")
                                      << u("столбец 1 указан дважды");
    QTest::newRow("no code") << QStringLiteral("OKVED") << QStringLiteral("name=2")
                             << u("не указан столбец кода (code=НОМЕР)");
    QTest::newRow("no name") << QStringLiteral("OKVED") << QStringLiteral("code=2")
                             << u("не указан столбец наименования (name=НОМЕР)");
    QTest::newRow("not NAME=NUMBER") << QStringLiteral("OKVED") << QStringLiteral("code:1,name=2")
                                     << u("«code:1» — не ИМЯ=НОМЕР");
}

// Columns given by the user replace the guess; what cannot be meant is refused saying why.
void TestPublisherTable::readsGivenColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    // Column names are checked against the classifier found by its table name.
    const int index = findClassifier(table)->index();
    ColumnMapping mapping;
    try {
        mapping = ColumnMapping::parse(given, index);
    } catch (const AdminError& e) {
        // A refusal is a single message: the given text in quotes, then the reason. The return
        // skips the layout check, since there is no mapping.
        QCOMPARE(e.messages(), QStringList{u("столбцы «%1»: %2").arg(given, expected)});
        return;
    }
    QCOMPARE(mapping.toString(), expected);
    // Given columns are taken as they are, even against what the content suggests; the header
    // is still found.
    const std::vector<TableRow> rows =
        tableRows(u("a;b;c\n01;Растения;x\n01.1;Культуры;y\n").toUtf8(), ';');
    // With a mapping passed in, the guess keeps exactly those columns.
    const TableLayout layout = guessTableLayout(rows, index, QStringLiteral("t.csv"), &mapping);
    QCOMPARE(layout.columns, mapping);
    // When the code field is 0, the first column is checked. It holds "a", "01" and "01.1": "a" is
    // not a code, so row 0 is the header and the data starts at row 1.
    if (mapping.code == 0) {
        QCOMPARE(layout.headerRow, 0);
        QCOMPARE(layout.firstDataRow, 1);
    }
}

// The preview reads the start of a file, however long, and shows what it can: a table whose
// columns cannot be guessed still shows its rows.
void TestPublisherTable::previewReadsTheStartOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray big = u("Код;Наименование;Включает;Не включает\r\n").toUtf8();
    int written = 0;
    // Grows the file until it reaches three times kTablePreviewBytes, so the preview cannot hold
    // the whole of it.
    while (big.size() < 3 * kTablePreviewBytes) {
        // Codes run from 10.00 to 10.99, then 11.00 and on, with the row number zero-padded to two
        // digits. For example, written = 98 gives "10.98".
        big += QStringLiteral("%1.%2;Группировка номер %3 с длинным наименованием;;\r\n")
                   .arg(10 + written / 100)
                   .arg(written % 100, 2, 10, QLatin1Char('0'))
                   .arg(written)
                   .toUtf8();
        ++written;
    }
    // A fault far past the start: the preview never reads so far, the import does.
    big += u("99.99;\"кавычка не закрыта\r\n").toUtf8();
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    QVERIFY(writeFile(path, big));
    const PublisherTablePreview preview = previewPublisherTable(QStringLiteral("OKVED"), path);
    // The preview must report that it did not read the whole file, while still giving the full
    // file size.
    QVERIFY(!preview.source.whole);
    QCOMPARE(preview.source.fileSize, qint64(big.size()));
    // The preview ends with the header plus the data rows 10.00 through 10.98.
    QCOMPARE(preview.source.rows.size(), size_t(100));
    QCOMPARE(preview.source.rows.back().cells.value(0), QStringLiteral("10.98"));
    // The unclosed quote lies past what the preview read, so the preview reports no problems.
    QVERIFY(preview.source.problems.empty());
    QCOMPARE(preview.source.dialect.separator, ';');
    QVERIFY(preview.layout);
    QCOMPARE(preview.layout->columns.toString(),
             QStringLiteral("code=1,name=2,GROUP_NAME=3,ISKL=4"));
    QCOMPARE(preview.layout->headerRow, 0);
    // The targets list the mapped names in column order.
    QCOMPARE(preview.targets, (QStringList{QStringLiteral("code"), QStringLiteral("name"),
                                           QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")}));
    // The full read reaches the unclosed quote and must refuse the file.
    try {
        readPublisherTable(QStringLiteral("OKVED"), path);
        QFAIL("the fault at the end was not seen");
    } catch (const AdminError& e) {
        QVERIFY2(e.messages().join(u'\n').contains(u("не закрыта кавычка поля")), e.what());
    }

    const QString noCodes = dir.filePath(QStringLiteral("names.csv"));
    QVERIFY(writeFile(noCodes, u("Имя;Цвет\nЯблоко;красное\n").toUtf8()));
    // No column holds codes, so no layout is guessed. The two rows are still shown, and the reason
    // is kept in layoutProblem, prefixed with the file path.
    const PublisherTablePreview shown = previewPublisherTable(QStringLiteral("OKVED"), noCodes);
    QCOMPARE(shown.source.rows.size(), size_t(2));
    QVERIFY(!shown.layout);
    QVERIFY2(shown.layoutProblem.startsWith(noCodes + u(": не найден столбец кодов")),
             qPrintable(shown.layoutProblem));
}

void TestPublisherTable::refusesBadTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<BadFile>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("columns"); // given columns, if any
    QTest::addColumn<int>("line");        // 0: the message names the file alone
    QTest::addColumn<QString>("reason");

    const QString okved = QStringLiteral("OKVED");
    const QByteArray none;
    QTest::newRow("no code column")
        << okved << BadFile::Bytes << u("Имя;Цвет\r\nЯблоко;красное\r\nГруша;желтая\r\n").toUtf8()
        << QString() << 0 << u("не найден столбец кодов");
    QTest::newRow("a binary file") << okved << BadFile::Bytes
                                   << QByteArray("\x7F"
                                                 "ELF\x02\x01\x01",
                                                 7) +
                                          QByteArray(64, '\0')
                                   << QString() << 0 << u("это не таблица CSV и не книга .xlsx");
    QTest::newRow("an old Excel workbook")
        << okved << BadFile::Bytes
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(512, '\0') << QString() << 0
        << u("это книга Excel старого формата (.xls)");
    QTest::newRow("UTF-16 text") << okved << BadFile::Bytes
                                 << QByteArray("\xFF\xFE\x1A\x04\x3E\x04\x34\x04", 8) << QString()
                                 << 0 << u("текст в кодировке UTF-16");
    QTest::newRow("an empty file")
        << okved << BadFile::Bytes << QByteArray() << QString() << 0 << u("файл пуст");
    // Until the workbook reader is merged, a workbook is recognised and refused as such.
    QTest::newRow("an .xlsx workbook")
        << okved << BadFile::Bytes << QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x')
        << QString() << 0 << u("книги Excel (.xlsx) программа пока не читает");
    QTest::newRow("a cell over 1 MB")
        << okved << BadFile::Bytes
        << u("Код;Наименование\r\n01;\"").toUtf8() + QByteArray((1 << 20) + 10, 'x') + "\"\r\n"
        << QString() << 2 << u("запись длиннее 1 МБ");
    QTest::newRow("a FIFO") << okved << BadFile::Fifo << none << QString() << 0
                            << u("это не обычный файл (канал, устройство или сокет)");
    QTest::newRow("a device") << okved << BadFile::Device << none << QString() << 0
                              << u("это не обычный файл (канал, устройство или сокет)");
    // The file is made 600 MB in size without writing data, so only its size is at fault.
    QTest::newRow("larger than 512 MB") << okved << BadFile::Sparse << none << QString() << 0
                                        << u("файл слишком велик (600 МБ): таблица классификатора "
                                             "не бывает больше 512 МБ");
    QTest::newRow("missing") << okved << BadFile::Missing << none << QString() << 0
                             << u("файл не найден");
    QTest::newRow("a folder") << okved << BadFile::Folder << none << QString() << 0
                              << u("это папка, а нужен файл таблицы");
    QTest::newRow("a code no rule knows")
        << okved << BadFile::Bytes << u("Код;Наименование\r\n01;x\r\n01.1.1;y\r\n").toUtf8()
        << QString() << 3
        << u("«01.1.1» — не код ОКВЭД (коды записываются так: «01.11.1», разделы — «A» или "
             "«Раздел A»)");
    QTest::newRow("a division in no section")
        << okved << BadFile::Bytes << u("01;x\r\n04;y\r\n").toUtf8() << QString() << 2
        << u("код «04» не входит ни в один раздел ОКВЭД2 (ОК 029-2014)");
    // Both rows carry letters. The parent of "01.1" is "01", so their letters must agree.
    QTest::newRow("a letter against the parent's")
        << okved << BadFile::Bytes << u("A 01;x\r\nB 01.1;y\r\n").toUtf8() << QString() << 2
        << u("код «01.1» записан в разделе B, а код «01», под которым он стоит, — в разделе A");
    QTest::newRow("a row without a code") << okved << BadFile::Bytes << u("01;x\r\n;y\r\n").toUtf8()
                                          << QString() << 2 << u("в строке нет кода");
    QTest::newRow("a ten-digit code without its heading")
        << QStringLiteral("TNVDR") << BadFile::Bytes
        << u("01\tЖИВЫЕ ЖИВОТНЫЕ\r\n0101210000\t- - племенные\r\n").toUtf8() << QString() << 2
        << u("код «0101210000» не к чему отнести: в таблице нет кода «0101»");
    // The message names the full code with its section letter and the line where it first
    // appeared.
    QTest::newRow("a code twice") << okved << BadFile::Bytes << u("01;x\r\n01;y\r\n").toUtf8()
                                  << QString() << 2
                                  << u("код «A 01» повторяется (впервые в строке 1)");
    // The given mapping names column 3, but the table has two columns. The message names the file
    // alone, with no line.
    QTest::newRow("a given column the table lacks")
        << okved << BadFile::Bytes << u("01;x\r\n").toUtf8() << QStringLiteral("code=1,name=3") << 0
        << u("в таблице нет столбца 3 (столбцов: 2)");
    // OKZ has no code rules, so any table for it is refused before its rows are placed.
    QTest::newRow("a classifier without rules")
        << QStringLiteral("OKZ") << BadFile::Bytes << u("1;Руководители\r\n").toUtf8() << QString()
        << 0
        << u("для классификатора ОКЗ правила построения иерархии по кодам не "
             "заданы");
}

// A bad table is refused with a message that names the file (and the line, where there is one),
// and the installation stays as it was: the registry, the classifier databases, the classifier
// installed.
void TestPublisherTable::refusesBadTable()
{
    QFETCH(QString, table);
    QFETCH(BadFile, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, columns);
    QFETCH(int, line);
    QFETCH(QString, reason);

    // One installation for every bad table: none of them may change it.
    if (!m_root)
        makeInstallation();
    QVERIFY(m_root && m_root->isValid());
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QString path = root.filePath(QStringLiteral("table.csv"));
    switch (kind) {
    case BadFile::Bytes:
        QVERIFY(writeFile(path, bytes));
        break;
    case BadFile::Fifo:
        // Opened for reading, a FIFO would wait for a writer for ever.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case BadFile::Device:
        // A character device path used in place of the temporary file.
        path = QStringLiteral("/dev/null");
        break;
    case BadFile::Sparse: {
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // Resizing creates the 600 MB size without writing its contents.
        QVERIFY(sparse.resize(qint64(600) << 20));
        break;
    }
    case BadFile::Missing:
        break;
    case BadFile::Folder:
        QVERIFY(QDir().mkpath(path));
        break;
    }

    ImportRequest request;
    request.table = table;
    request.fromFile = path;
    // replace is set because OKVED is already installed, so the refusal must come from the table
    // and not from that existing installation.
    request.replace = true;
    if (!columns.isEmpty())
        request.tableOptions.columns =
            ColumnMapping::parse(columns, findClassifier(table)->index());
    try {
        importAndInstall(request);
        QFAIL("a bad table was installed");
    } catch (const AdminError& e) {
        const QStringList messages = e.messages();
        QCOMPARE(messages.size(), 1);
        // The expected start is "path:line: " when a line is given and "path: " otherwise,
        // followed by the reason.
        const QString place =
            line > 0 ? QStringLiteral("%1:%2: ").arg(path).arg(line) : path + QStringLiteral(": ");
        QVERIFY2(messages[0].startsWith(place + reason), qPrintable(messages[0]));
        // The message stays short even when the refused record was over 1 MB.
        QVERIFY2(messages[0].size() < 400, qPrintable(messages[0].left(400)));
    }
    // The registry file, the file listing of the classifiers folder, and the installed OKVED row
    // count must match what makeInstallation recorded.
    QCOMPARE(fileText(Registry::defaultPath()), m_registry);
    QCOMPARE(QDir(installationPaths().classifiersDir)
                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             m_files);
    Database db;
    openClassifier(db, Registry(), QStringLiteral("OKVED"), m_installed);
    // The demo classifier is generated again with the same arguments, so its row count is the
    // count installed.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM OKVED")).toInt(),
             static_cast<int>(generateDemoClassifier(OKVED, 30).rows.size()));
}

void TestPublisherTable::makeInstallation()
{
    m_root = std::make_unique<QTemporaryDir>();
    // On failure m_root stays set but invalid, so the caller's QVERIFY on it fails.
    if (!m_root->isValid())
        return;
    // The folders are redirected before initInstallation, so the whole installation lives in the
    // temporary folder.
    m_folders = std::make_unique<FoldersInUse>(m_root->path());
    initInstallation();
    m_installed = m_root->filePath(QStringLiteral("OKVED.db"));
    // The demo OKVED database is written into the temporary root with the installed-database key
    // and standard layout, then installed.
    writeClassifierDatabase(generateDemoClassifier(OKVED, 30), m_installed, installedDatabaseKey(),
                            FileLayout::standard());
    installClassifier(QStringLiteral("OKVED"), m_installed);
    // The registry text and the folder listing are recorded after installing, as the state that
    // later rows compare against.
    m_registry = fileText(Registry::defaultPath());
    m_files = QDir(installationPaths().classifiersDir)
                  .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestPublisherTable::cleanupTestCase()
{
    // Restores the environment variables once every slot has run. The temporary folder goes with
    // the test object.
    m_folders.reset();
}

// A publisher's table installs like a folder: the database in the data folder, registered, the
// file recorded as the source and its name as the edition, the side table there and empty.
void TestPublisherTable::installsFromTable()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Saves whatever the variables hold at this point and restores it at the end of the slot. If
    // refusesBadTable has run, that is its redirection.
    const FoldersInUse folders(root.path());
    const QString path = root.filePath(QStringLiteral("tnved-2022.txt"));
    // Tab-separated text encoded in CP866, with a header, in a file whose name ends in .txt.
    QVERIFY(
        writeFile(path, encoded(u("Код\tНаименование\tПримечание\r\n"
                                  "01\tЖИВЫЕ ЖИВОТНЫЕ\tВ группу включаются все живые животные\r\n"
                                  "0101\tЛОШАДИ ЖИВЫЕ\t\r\n"
                                  "0101210000\t- - чистопородные племенные животные\t\r\n"
                                  "0101291000\t- - - убойные\t\r\n"),
                                CsvEncoding::Cp866)));
    ImportRequest request;
    request.table = QStringLiteral("TNVDR");
    request.fromFile = path;
    QList<int> percents;
    // The progress callback records each percent value it receives.
    const ImportSummary summary = importAndInstall(
        request, [&percents](int percent, const QString&) { percents << percent; });
    QCOMPARE(summary.codes, qsizetype(4));
    // The percents must never go down, and the last one must be 100.
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QCOMPARE(percents.last(), 100);
    // The summary tells what was guessed: the separator and encoding found from the file, the
    // header line and the column mapping.
    QVERIFY2(summary.readAs.startsWith(u("CSV, разделитель: табуляция (определено по файлу), "
                                         "кодировка CP866 (определено по файлу); заголовок в "
                                         "строке 1; столбцы: code=1,name=2,PRIM=3")),
             qPrintable(summary.readAs));
    // Only the TNVDR_UNIT side table is reported as empty.
    QCOMPARE(summary.emptySideTables, QStringList{QStringLiteral("TNVDR_UNIT")});

    const std::optional<InstalledClassifier> now = installedClassifier(QStringLiteral("TNVDR"));
    QVERIFY(now);
    QCOMPARE(now->record.source, path);
    // The edition is the file name without its extension.
    QCOMPARE(now->record.edition, QStringLiteral("tnved-2022"));
    Database db;
    openClassifier(db, Registry(), QStringLiteral("TNVDR"), now->path);
    // There is no one-dash row, so the three-dash code sits one level below the two-dash code and
    // hangs from it.
    QCOMPARE(db.scalar(QStringLiteral("SELECT NUM_UR || ' ' || REL_KOD FROM TNVDR WHERE K_O_D = "
                                      "'0101291000'"))
                 .toString(),
             QStringLiteral("4 0101210000"));
    // The third column reaches PRIM with its text.
    QCOMPARE(db.scalar(QStringLiteral("SELECT PRIM FROM TNVDR WHERE K_O_D = '01'")).toString(),
             u("В группу включаются все живые животные"));
    // The side table exists in the installed database but holds no rows.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM TNVDR_UNIT")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestPublisherTable)
#include "tst_publishertable.moc"
