#include "classifier/classifiers.h"
#include "install/adminerror.h"
#include "install/classifierdata.h"
#include "install/csvreader.h"
#include "install/importer.h"
#include "install/publishertable.h"
#include "platform/config/textfile.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace ravk;
using namespace ravk::admin;

namespace
{

const QByteArray kKey = "test-key-1";

QString sharedFolder(const QString& folder)
{
    return QStringLiteral(RAVK_SHARED_DATA_DIR) + QLatin1Char('/') + folder;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Text in a single-byte code page: each character back to the byte the page reads as it.
QByteArray encoded(const QString& text, CsvEncoding encoding)
{
    if (encoding == CsvEncoding::Utf8)
        return text.toUtf8();
    static QHash<QChar, char> cp1251;
    static QHash<QChar, char> cp866;
    if (cp1251.isEmpty()) {
        for (int b = 0x80; b < 0x100; ++b) {
            const QByteArray byte(1, static_cast<char>(b));
            cp1251.insert(decodeCp1251(byte).at(0), byte.at(0));
            cp866.insert(decodeCp866(byte).at(0), byte.at(0));
        }
    }
    const QHash<QChar, char>& page = encoding == CsvEncoding::Cp866 ? cp866 : cp1251;
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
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
        if (cell.contains(separator) || cell.contains(u'"') || cell.contains(u'\n') ||
            cell.contains(u'\r')) {
            QString quoted = cell;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            fields << u'"' + quoted + u'"';
        } else {
            fields << cell;
        }
    }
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
    const bool sectioned = shipped.table != QLatin1String("TNVDR");
    QString text;
    if (!header.isEmpty())
        text += csvLine(header, separator);
    for (const QStringList& row : shipped.rows) {
        const QString& code = row[0];
        QStringList cells{code, row[3]};
        cells += row.mid(4);
        if (sectioned && row[1] == QLatin1String("1")) {
            if (sections == Sections::None)
                continue;
            if (sections == Sections::WordInCode)
                cells[0] = QStringLiteral("Раздел ") + code;
            else if (sections == Sections::NameOnly)
                cells[0].clear();
        } else if (!keepLetters && code.size() > 2 && code.at(1) == u' ') {
            cells[0] = code.mid(2);
        }
        text += csvLine(cells, separator);
    }
    QByteArray bytes = encoded(text, encoding);
    if (bom)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// The codes whose rows differ between two classifiers (level, parent, name, texts), or that one
// of them lacks; with the first few differences said, for a failure message.
QStringList differingCodes(const ClassifierData& expected, const ClassifierData& actual,
                           QString& said)
{
    QHash<QString, QStringList> a;
    QHash<QString, QStringList> b;
    for (const QStringList& row : expected.rows)
        a.insert(row[0], row);
    for (const QStringList& row : actual.rows)
        b.insert(row[0], row);
    QStringList codes = a.keys() + b.keys();
    codes.sort();
    codes.removeDuplicates();
    QStringList differing;
    for (const QString& code : codes) {
        const QStringList x = a.value(code);
        const QStringList y = b.value(code);
        if (x == y)
            continue;
        differing << code;
        if (differing.size() <= 10)
            said += QStringLiteral("\n  %1: shipped [%2], imported [%3]")
                        .arg(code, x.join(u'|').left(120), y.join(u'|').left(120));
    }
    return differing;
}

} // namespace

Q_DECLARE_METATYPE(CsvEncoding)
Q_DECLARE_METATYPE(Sections)

class TestPublisherTable : public QObject
{
    Q_OBJECT

  private slots:
    void equalsShippedSet_data();
    void equalsShippedSet();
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

    const QStringList none;
    QTest::newRow("ОКВЭД 2014, «;», Windows-1251, «Раздел A» rows")
        << QStringLiteral("okved2014") << QStringLiteral("OKVED")
        << QStringList{u("Код"), u("Наименование"), u("Включает"), u("Не включает")}
        << QStringLiteral(";") << CsvEncoding::Windows1251 << false << Sections::WordInCode << false
        << none;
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

    if (!QFileInfo::exists(sharedFolder(folder) + QLatin1Char('/') + table +
                           QStringLiteral(".csv")))
        QSKIP("the shared real data is not present");
    const ClassifierData shipped = readClassifierCsv(table, sharedFolder(folder));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(folder + QStringLiteral(".csv"));
    QVERIFY(writeFile(path, publisherTable(shipped, header, separator.at(0), encoding, bom,
                                           sections, keepLetters)));

    ClassifierData imported;
    QString description;
    try {
        imported = readPublisherTable(table, path, {}, {}, &description);
    } catch (const AdminError& e) {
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
    QVERIFY2(differing == exceptions, qPrintable(differing.mid(0, 20).join(u' ') + said));
    QCOMPARE(imported.rows.size(), shipped.rows.size());
    // Every text column came through: the codes that have any text have the same.
    for (const SideTableData& side : imported.sideTables)
        QVERIFY(side.sourceMissing && side.rows.empty());
    const std::vector<Violation> violations = validateClassifierData(imported);
    QVERIFY2(violations.empty(), violations.empty() ? "" : qPrintable(violations[0].toString()));
}

QTEST_GUILESS_MAIN(TestPublisherTable)
#include "tst_publishertable.moc"
