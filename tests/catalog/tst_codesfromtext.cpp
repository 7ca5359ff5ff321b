/*
 * Tests how the catalogue finds classifier codes in pasted or loaded text, and the forms in which
 * codes leave the program. Table-driven cases run findCodesInText against indexes built from real
 * CSV data, and skip when that data is absent. They check the codes found, the tokens left
 * unmatched, and whether the text was judged a list or running prose. Other cases check how code
 * files are decoded from bytes, and how found codes are applied to a session's working list by
 * each list operation and then undone. The rest check the plain-text, HTML and MIME clipboard
 * forms, and an xlsx workbook that reads back with every cell as text.
 */
#include "catalog/codesfromtext.h"
#include "catalog/codesout.h"
#include "classifier/classifiers.h"
#include "classifier/nameindex.h"
#include "fakewindowhost.h"
#include "fixture.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "platform/xlsx/workbook.h"
#include "worklist/codeset.h"
#include "xlsxfile.h"

#include <QHash>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

// Registers CodesTextKind with Qt's meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(ravk::CodesTextKind)

namespace
{

// Creates the classifier's table from rows in an in-memory database and loads the index from it;
// the database lives only within this call, while the returned index is used after it.
std::shared_ptr<const NameIndex> indexOf(int classifier, const std::vector<Row>& rows)
{
    Database db;
    db.openMemory();
    const QString table = tableNameAt(classifier);
    createClassifierTable(db, table, {}, rows);
    return std::make_shared<const NameIndex>(loadNameIndex(db, classifier, table));
}

// The index of a real data set, built once per run; null when the data is not there.
std::shared_ptr<const NameIndex> realIndex(const QString& folder, int classifier)
{
    // The cache is keyed by folder alone, which works because each folder in the data rows is
    // paired with one classifier only. A missing file is cached as null too, so the file check
    // runs once per folder.
    static QHash<QString, std::shared_ptr<const NameIndex>> built;
    if (built.contains(folder))
        return built.value(folder);
    // The path is the shared data folder, then the data-set folder, then the classifier's table
    // name with ".csv"; for example, okpd2014 with OKPD gives ".../okpd2014/" plus OKPD's table
    // name plus ".csv".
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR "/") + folder + QLatin1Char('/') +
                         tableNameAt(classifier) + QStringLiteral(".csv");
    std::shared_ptr<const NameIndex> index;
    if (QFile::exists(path))
        index = indexOf(classifier, rowsFromCsv(path));
    built.insert(folder, index);
    return index;
}

// Maps ids back to codes in the order found, so a QCOMPARE against a list checks both which codes
// came out and their order.
QStringList codesOf(const NameIndex& index, const std::vector<int>& ids)
{
    QStringList out;
    for (int id : ids)
        out << index.code(id);
    return out;
}

// Splits a '|'-joined literal; an empty literal gives an empty list rather than the single empty
// string that split would return.
QStringList list(const char* joined)
{
    const QString s = u(joined);
    return s.isEmpty() ? QStringList() : s.split(QLatin1Char('|'));
}

} // namespace

class TestCodesFromText : public QObject
{
    Q_OBJECT

  private slots:
    void realTexts_data();
    void realTexts();
    void fileEncodings_data();
    void fileEncodings();
    void foundCodesApplied_data();
    void foundCodesApplied();
    void clipboardForms();
    void workbookReadBack();
    void workbookReplacesChosenFile();
};

void TestCodesFromText::realTexts_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<CodesTextKind>("kind");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("notFound");

    // Adds one data row; found and notFound are '|'-joined literals that list() turns into string
    // lists.
    const auto row = [](const char* name, const char* folder, int classifier, const char* text,
                        CodesTextKind kind, const char* found, const char* notFound) {
        QTest::newRow(name) << QString::fromLatin1(folder) << classifier << u(text) << kind
                            << list(found) << list(notFound);
    };
    // The short names keep the rows compact: L expects the text to be judged a list of codes, R
    // running text.
    const CodesTextKind L = CodesTextKind::List;
    const CodesTextKind R = CodesTextKind::Running;

    // ОКПД: a spreadsheet column with a header and names beside the codes, codes with and
    // without their trailing groups, an unknown code and a line of a total.
    row("okpd column with header", "okpd2014", OKPD,
        "Код ОКПД2\tНаименование\r\n01.11.11\tПшеница твердая\r\n10.20.11.110\tФиле\r\n"
        "10.20\tРыба\r\n99.99.99.999\tнет такого\r\n01.11.11\tповтор\r\n",
        L, "01.11.11|10.20.11.110|10.20", "99.99.99.999");
    // Names follow each code after a blank rather than a tab, and the codes still come out in line
    // order.
    row("okpd column names after blank", "okpd2014", OKPD,
        "01.11.11 Пшеница твердая\n01.13.1 Культуры овощные\n10.20.11 Филе рыбное\n", L,
        "01.11.11|01.13.1|10.20.11", "");
    // Prose with a date, amounts and a contract number beside the codes: only the two real codes
    // are expected, and none of the other numbers appears in notFound.
    row("okpd contract paragraph", "okpd2014", OKPD,
        "Поставщик обязуется поставить 12 тонн пшеницы (код ОКПД2 01.11.11) и 5,5 т филе "
        "рыбного по ОКПД2 10.20.11.110 до 21.02.2024, всего 120 000 руб. по договору № 15.",
        R, "01.11.11|10.20.11.110", "");
    // The price "10,20" must not be taken for the code 10.20, which this data set does hold (see
    // the first row), and the clause numbers and date must not be taken either.
    row("okpd numbered clauses", "okpd2014", OKPD,
        "1. Предмет договора: 10 тонн пшеницы по коду 01.11.11.\n2. Срок поставки 15.03.2024.\n"
        "3. Цена 10,20 рубля за килограмм.\n",
        R, "01.11.11", "");
    // Codes with a section letter match nothing in ОКПД and are reported whole, letter included.
    row("okved codes in okpd", "okpd2014", OKPD, "A 01.11\nC 10.20\n", L, "", "A 01.11|C 10.20");

    // ОКВЭД: codes without their section letter, as every document writes them.
    row("okved csv with header", "okved2014", OKVED,
        "\"Код\";\"Вид деятельности\"\n\"01.11\";\"Выращивание зерновых\"\n\"10.20\";\"Рыба\"\n"
        "\"46.38.99\";\"нет\"\n",
        L, "A 01.11|C 10.20", "46.38.99");
    // Commas and semicolons on one line still make a list, and each code found comes back with its
    // section letter from the index.
    row("okved one line", "okved2014", OKVED, "01.11, 01.13; 10.20", L, "A 01.11|A 01.13|C 10.20",
        "");
    // The year, the staff count and the revenue figure in the prose must not match as codes.
    row("okved paragraph", "okved2014", OKVED,
        "Основной вид деятельности по ОКВЭД2 01.11, дополнительные: 01.13 и 10.20. Работаем с "
        "2014 года, 25 сотрудников, выручка 10,5 млн.",
        R, "A 01.11|A 01.13|C 10.20", "");
    // The earlier edition: its own codes, and one of the later edition that it lacks.
    row("okved 2001 column", "okved2001", OKVED, "Коды ОКВЭД\n01.11.1\n15.11\n01.11.11\n", L,
        "A 01.11.1|D 15.11", "01.11.11");
    // Longer ОКПД codes have no match in ОКВЭД; both are reported unmatched, in text order.
    row("okpd codes in okved", "okved2014", OKVED, "10.20.11.110\n01.11.11.111\n", L, "",
        "10.20.11.110|01.11.11.111");

    // ТН ВЭД: a declaration's codes written with blanks, a short subheading, quantities beside.
    row("tnved declaration column", "tnved2022", TNVDR,
        "0302 14 000 0\n0302 11 100 0 форель\n0303 13 000 0\t12\t500,5\n0302 99 999 9\n", L,
        "0302140000|0302111000|0303130000", "0302 99 999 9");
    // Blank-separated codes inside prose come back in the index's form without blanks, and the
    // shipping date is not taken.
    row("tnved paragraph", "tnved2022", TNVDR,
        "Товар: рыба свежая, код ТН ВЭД 0302 14 000 0, вес нетто 1200 кг, 25 мест, дата "
        "отгрузки 01.03.2024; также субпозиция 0303 13 000 0.",
        R, "0302140000|0303130000", "");
    row("okpd codes in tnved", "tnved2022", TNVDR, "01.11.11\n10.20.11.110\n", L, "",
        "01.11.11|10.20.11.110");
    // Text with no code-like token finds nothing, leaves nothing unmatched, and is judged running
    // text.
    row("nothing", "tnved2022", TNVDR, "Здравствуйте!\nВо вложении счет.\n", R, "", "");
}

void TestCodesFromText::realTexts()
{
    QFETCH(QString, folder);
    QFETCH(int, classifier);
    QFETCH(QString, text);
    QFETCH(CodesTextKind, kind);
    QFETCH(QStringList, found);
    QFETCH(QStringList, notFound);
    // When the data folder lacks the CSV, the case is skipped rather than failed.
    const std::shared_ptr<const NameIndex> index = realIndex(folder, classifier);
    if (!index)
        QSKIP("the real classifier data is not there");
    const CodesFromText got = findCodesInText(*index, text);
    QCOMPARE(codesOf(*index, got.ids), found);
    QCOMPARE(got.notFound, notFound);
    QCOMPARE(got.kind, kind);
}

void TestCodesFromText::fileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");
    const QString text = u("Код\tНаименование\r\n01.11\tПшеница\r\n");
    QTest::newRow("utf-8") << text.toUtf8() << text << QStringLiteral("UTF-8");
    // A leading UTF-8 byte order mark is dropped from the text, and the encoding is still reported
    // as UTF-8.
    QTest::newRow("utf-8 with mark")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << text << QStringLiteral("UTF-8");
    // "Код\tПшеница" in Windows-1251.
    QTest::newRow("windows-1251") << QByteArray("\xCA\xEE\xE4\t01.11\t\xCF\xF8\xE5\xED\xE8\xF6\xE0")
                                  << u("Код\t01.11\tПшеница") << QStringLiteral("Windows-1251");
    // Pure ASCII is valid UTF-8, so it is reported as UTF-8 rather than as a single-byte code
    // page.
    QTest::newRow("ascii") << QByteArray("01.11\n01.12\n") << QStringLiteral("01.11\n01.12\n")
                           << QStringLiteral("UTF-8");
}

void TestCodesFromText::fileEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    // decodeCodesFile chooses the encoding from the bytes alone, and both the decoded text and the
    // reported encoding name are checked.
    const DecodedCodesFile decoded = decodeCodesFile(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
}

// The four operations, through the catalogue's own loading, on a small list; undo brings back
// the list as it was.
void TestCodesFromText::foundCodesApplied_data()
{
    // The test casts mode to ListOperation, so rows 1 to 4 must follow that enum's order for
    // replace, union, intersect and exclude.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("markedCodes");
    // Every row expects an empty message.
    QTest::addColumn<QString>("message");

    // The working list: A 01.1, A 01.2 (marked), B 05; the text names A 01.2, B 05.1 and A 02.
    QTest::newRow("replace") << 1 << false << codes({"A 01.2", "A 02", "B 05.1"}) << QStringList()
                             << QString();
    // With marking on, every code put into the list is marked, including ones that were not marked
    // before.
    QTest::newRow("replace marked") << 1 << true << codes({"A 01.2", "A 02", "B 05.1"})
                                    << codes({"A 01.2", "A 02", "B 05.1"}) << QString();
    // Union adds the found A 02 and B 05.1 in code order and keeps only the existing mark on A
    // 01.2.
    QTest::newRow("union") << 2 << false << codes({"A 01.1", "A 01.2", "A 02", "B 05", "B 05.1"})
                           << codes({"A 01.2"}) << QString();
    QTest::newRow("union marked") << 2 << true
                                  << codes({"A 01.1", "A 01.2", "A 02", "B 05", "B 05.1"})
                                  << codes({"A 01.2", "A 02", "B 05.1"}) << QString();
    // Only A 01.2 is on both sides, so it alone survives, with its working-list mark.
    QTest::newRow("intersect") << 3 << false << codes({"A 01.2"}) << codes({"A 01.2"}) << QString();
    // Intersection keeps the working list's own marks whatever the box says.
    QTest::newRow("intersect marked")
        << 3 << true << codes({"A 01.2"}) << codes({"A 01.2"}) << QString();
    // Exclude drops only A 01.2, with its mark; B 05 stays because B 05.1 is a different code, and
    // A 02 was never in the list.
    QTest::newRow("exclude") << 4 << false << codes({"A 01.1", "B 05"}) << QStringList()
                             << QString();
}

void TestCodesFromText::foundCodesApplied()
{
    QFETCH(int, mode);
    QFETCH(bool, marked);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, markedCodes);
    QFETCH(QString, message);

    // The working list starts as A 01.1, A 01.2 and B 05, with only A 01.2 marked.
    SessionFixture f(OKVED, smallOkved());
    showList(f, ravk::test::codes({"A 01.1", "A 01.2", "B 05"}), ravk::test::codes({"A 01.2"}));
    f.session.list.CaptureCodeSets();
    // This is a separate index over the same rows as the session; applyFoundCodes maps the found
    // ids through it.
    const std::shared_ptr<const NameIndex> index = indexOf(OKVED, smallOkved());
    // The codes are written without section letters; the index supplies them.
    const CodesFromText found = findCodesInText(*index, u("01.2\n05.1\n02\n"));
    // The codes come back in text order, not code order: B 05.1 comes before A 02.
    QCOMPARE(codesOf(*index, found.ids), ravk::test::codes({"A 01.2", "B 05.1", "A 02"}));

    FakeWindowHost host(f);
    // mode becomes a ListOperation by a plain cast of the data row's number.
    const ListLoad load =
        applyFoundCodes(host, *index, found.ids, static_cast<ListOperation>(mode), marked);
    QVERIFY(load.loaded);
    QVERIFY(load.resultNotEmpty);
    QCOMPARE(load.message, message);
    // Exactly one host call is expected: the list is reopened once for each application.
    QCOMPARE(host.calls, QStringList{QStringLiteral("list reopened")});
    QCOMPARE(f.codes(), codes);
    QCOMPARE(f.markedCodes(), markedCodes);
    // Union appends the marked codes as the catalogue does, so a code marked on both sides stands
    // twice in MarkedSet; it is marked and counted once.
    QCOMPARE(f.session.list.markCount(), markedCodes.size());

    // Undo as after a loaded list.
    QVERIFY(f.session.list.undoAvailable());
    f.commands.undo();
    QCOMPARE(f.codes(), ravk::test::codes({"A 01.1", "A 01.2", "B 05"}));
    QCOMPARE(f.markedCodes(), ravk::test::codes({"A 01.2"}));
}

void TestCodesFromText::clipboardForms()
{
    // One name holds HTML-special characters and another a CRLF, to check escaping and line
    // handling.
    const std::vector<CodeOut> codes = {{u("01.11"), u("Пшеница <твердая> & мягкая"), 4},
                                        {u("0302110000"), u("- - форель"), 3},
                                        {u("A"), u("Имя\r\nв две строки"), 1}};
    // Each line is the code and name joined by a tab, ending in CRLF; the level is not written,
    // and the CRLF inside a name becomes two spaces.
    QCOMPARE(codesPlainText(codes),
             u("01.11\tПшеница <твердая> & мягкая\r\n0302110000\t- - форель\r\nA\tИмя  в две "
               "строки\r\n"));
    const QString html = codesHtml(codes);
    // Every cell in the text format, the codes exactly as written.
    QVERIFY(html.contains(u("td.t{mso-number-format:\"\\@\";}")));
    // Three rows of code and name give exactly six cells with the text format.
    QCOMPARE(html.count(u("<td class=\"t\" sdnum=\"1049;0;@\">")), 6);
    QVERIFY(html.contains(u(">01.11</td>")));
    QVERIFY(html.contains(u(">0302110000</td>")));
    QVERIFY(html.contains(u(">Пшеница &lt;твердая&gt; &amp; мягкая</td>")));
    // The cell format alone keeps codes as text; no leading apostrophe is added.
    QVERIFY(!html.contains(u("'01.11")));
    // Its HTML equals codesHtml and its text equals codesPlainText, so a paste target gets the
    // same content whichever form it takes.
    const std::unique_ptr<QMimeData> data(codesMimeData(codes));
    QVERIFY(data->hasHtml());
    QCOMPARE(data->html(), html);
    QCOMPARE(data->text(), codesPlainText(codes));
}

void TestCodesFromText::workbookReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codes.xlsx"));
    // "1E5" and "=" are values a spreadsheet could read as a number and as the start of a formula;
    // they must read back unchanged.
    const std::vector<CodeOut> codes = {{u("01.11"), u("Пшеница"), 4},
                                        {u("0302110000"), u("- - форель"), 3},
                                        {u("1E5"), u("="), 9}};
    // Writes a header row, then one row per code, with the code's level title in the third column.
    writeCodesWorkbook(path, codes, levelTitles(OKPD));
    const XlsxSheet sheet = readXlsx(path);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // One header row plus three code rows.
    QCOMPARE(sheet.rows.size(), size_t(4));
    QCOMPARE(sheet.rows[0][0].text, u("Код"));
    QCOMPARE(sheet.rows[0][1].text, u("Наименование"));
    QCOMPARE(sheet.rows[0][2].text, u("Уровень"));
    QCOMPARE(sheet.rows[1][0].text, u("01.11"));
    QCOMPARE(sheet.rows[2][0].text, u("0302110000"));
    QCOMPARE(sheet.rows[3][0].text, u("1E5"));
    QCOMPARE(sheet.rows[2][1].text, u("- - форель"));
    // The title is looked up by level minus one: level 4 gives index 3 and level 9 gives index 8.
    QCOMPARE(sheet.rows[1][2].text, levelTitles(OKPD)[3]);
    QCOMPARE(sheet.rows[3][2].text, levelTitles(OKPD)[8]);
    // Text cells in the text number format (49), so that no program reads them as numbers.
    for (const auto& r : sheet.rows) {
        for (const XlsxCell& c : r) {
            QVERIFY(c.type == u("s") || c.type == u("inlineStr") || c.type == u("str"));
            QCOMPARE(sheet.numberFormatOf(c), 49);
        }
    }
    // Checked with 4, the number of rows read back, this file shows no problem.
    QVERIFY(workbookFileProblem(path, 4).isEmpty());
}

void TestCodesFromText::workbookReplacesChosenFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codes.xlsx"));
    {
        // A non-workbook file sits at the target first, so the write has to replace it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    writeCodesWorkbook(path, {{u("01"), u("Раздел"), 1}}, levelTitles(OKPD));
    const XlsxSheet sheet = readXlsx(path);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // Only the new content remains: the header and one code row.
    QCOMPARE(sheet.rows.size(), size_t(2));
    // Nothing is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u("codes.xlsx")});

    // A folder that takes no file: the chosen file stays as it was.
    const QString missing = dir.filePath(QStringLiteral("no/such/codes.xlsx"));
    // A path into a folder that does not exist throws WorkbookError rather than having the folders
    // created.
    QVERIFY_THROWS_EXCEPTION(WorkbookError, writeCodesWorkbook(missing, {}, {}));
}

QTEST_GUILESS_MAIN(TestCodesFromText)
#include "tst_codesfromtext.moc"
