/*
 * Checks the CSV reading functions from csvreader.h and csvsniffer.h against hand-built byte
 * strings run through the Qt Test data-driven pattern. Each _data slot adds named rows of input
 * and expected output, and the matching slot fetches one row per run and compares. The tests cover
 * splitting into records, line numbering, reported problems, encoding guessing and decoding,
 * separators, reading only the head of a file, and sniffing a dialect. The slots share no state
 * and may run in any order.
 */
#include "install/csvreader.h"
#include "install/csvsniffer.h"

#include <QTest>

using namespace ravk::admin;

// Registers CsvEncoding with the meta-type system so that QTest::addColumn and QFETCH can carry it
// as a column type.
Q_DECLARE_METATYPE(CsvEncoding)

class TestCsvReader : public QObject
{
    Q_OBJECT

  private slots:
    void parse_data();
    void parse();
    void problems_data();
    void problems();
    void windows1251();
    void guessesEncoding_data();
    void guessesEncoding();
    void readsCp866();
    void otherSeparators();
    void headOfLongerFile();
    void sniffsDialect_data();
    void sniffsDialect();
};

void TestCsvReader::parse_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QList<int>>("lines");

    // Header shared by the rows whose input begins with "a,b".
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("LF line ends") << QByteArray("a,b\n1,2\n3,4\n") << ab
                                  << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2")},
                                                        {QStringLiteral("3"), QStringLiteral("4")}}
                                  << QList<int>{2, 3};
    QTest::newRow("CRLF line ends")
        << QByteArray("a,b\r\n1,2\r\n3,4\r\n") << ab
        << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2")},
                              {QStringLiteral("3"), QStringLiteral("4")}}
        << QList<int>{2, 3};
    QTest::newRow("no final line end")
        << QByteArray("a,b\r\n1,2") << ab
        << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2")}} << QList<int>{2};
    QTest::newRow("quoted comma") << QByteArray("a,b\r\n\"x, y\",2\r\n") << ab
                                  << QList<QStringList>{{QStringLiteral("x, y"),
                                                         QStringLiteral("2")}}
                                  << QList<int>{2};
    QTest::newRow("doubled quote")
        << QByteArray("a,b\r\n\"say \"\"hi\"\"\",\"\"\"\"\r\n") << ab
        << QList<QStringList>{{QStringLiteral("say \"hi\""), QStringLiteral("\"")}}
        << QList<int>{2};
    QTest::newRow("embedded CRLF moves later lines")
        << QByteArray("a,b\r\n\"one\r\ntwo\r\nthree\",2\r\n3,4\r\n") << ab
        << QList<QStringList>{{QStringLiteral("one\r\ntwo\r\nthree"), QStringLiteral("2")},
                              {QStringLiteral("3"), QStringLiteral("4")}}
        << QList<int>{2, 5};
    // An unquoted empty field and a quoted one ("") must both come out as empty strings, including
    // the field after the trailing comma.
    QTest::newRow("empty fields, quoted and not")
        << QByteArray("a,b,c\r\n,\"\",\r\n")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
        << QList<QStringList>{{QString(), QString(), QString()}} << QList<int>{2};
    // The three leading bytes are the UTF-8 byte order mark; they must be dropped and not become
    // part of the first header name.
    QTest::newRow("byte order mark and Cyrillic")
        << QByteArray("\xEF\xBB\xBF"
                      "K_O_D,INTERPRET\r\nA,\xD0\xA0\xD0\xB0\xD0\xB7\xD0\xB4\xD0\xB5\xD0\xBB\r\n")
        << QStringList{QStringLiteral("K_O_D"), QStringLiteral("INTERPRET")}
        << QList<QStringList>{{QStringLiteral("A"), QStringLiteral("Раздел")}} << QList<int>{2};
    // Files saved by old Macintosh programs end lines with CR alone.
    QTest::newRow("CR line ends") << QByteArray("a,b\r1,2\r3,4\r") << ab
                                  << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2")},
                                                        {QStringLiteral("3"), QStringLiteral("4")}}
                                  << QList<int>{2, 3};
    QTest::newRow("CR inside a quoted field counts a line")
        << QByteArray("a,b\r\"one\rtwo\",2\r3,4") << ab
        << QList<QStringList>{{QStringLiteral("one\rtwo"), QStringLiteral("2")},
                              {QStringLiteral("3"), QStringLiteral("4")}}
        << QList<int>{2, 4};
    // A record with fewer fields than the header is returned as it is, neither padded nor
    // reported.
    QTest::newRow("short record kept as it is")
        << QByteArray("a,b\r\n1\r\n") << ab << QList<QStringList>{{QStringLiteral("1")}}
        << QList<int>{2};
}

void TestCsvReader::parse()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, records);
    QFETCH(QList<int>, lines);

    // The records and lines containers are copied into QList only so QCOMPARE can compare them
    // with the expected column values.
    const CsvTable table = parseCsv(input);
    QCOMPARE(table.header, header);
    QCOMPARE(QList<QStringList>(table.records.begin(), table.records.end()), records);
    QCOMPARE(QList<int>(table.lines.begin(), table.lines.end()), lines);
}

void TestCsvReader::problems_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QString>("reason");
    // The reason names the field, counted from 1, and the line; the bad byte is in the second
    // field of the third line.
    QTest::newRow("invalid UTF-8 on the third line")
        << QByteArray("a,b\r\n1,2\r\n3,\xFF\r\n") << QList<int>{3}
        << QString::fromUtf8("поле 2 — не текст в кодировке UTF-8");
    QTest::newRow("overlong form") << QByteArray("a,b\r\n\xC0\xAF,2\r\n") << QList<int>{2}
                                   << QString::fromUtf8("поле 1 — не текст в кодировке UTF-8");
    QTest::newRow("bad byte in a field spanning lines")
        << QByteArray("a,b\r\n1,\"x\r\ny\r\n\xE2\x82\",\r\n") << QList<int>{2}
        << QString::fromUtf8("поле 2");
    QTest::newRow("quote left open") << QByteArray("a,b\r\n1,2\r\n\"3,4\r\n5,6\r\n")
                                     << QList<int>{3} << QString::fromUtf8("не закрыта кавычка");
    QTest::newRow("record without end")
        << (QByteArray("a,b\r\n1,\"") + QByteArray(kMaxCsvRecordBytes + 10, 'y')) << QList<int>{2}
        << QString::fromUtf8("длиннее 1 МБ");
    QByteArray manyBad = "a\r\n";
    for (int i = 0; i < 25; ++i)
        manyBad += "\xCF\xF0\r\n";
    QTest::newRow("a file in another encoding is summed up")
        << manyBad << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 27}
        << QString::fromUtf8("еще полей не в кодировке UTF-8: 15");
}

// Bytes that are not text, a quote that never closes and a record that never ends are reported
// with their lines; nothing is replaced silently.
void TestCsvReader::problems()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<int>, lines);
    QFETCH(QString, reason);
    const CsvTable table = parseCsv(input);
    QList<int> found;
    for (const CsvProblem& p : table.problems)
        found << p.line;
    QCOMPARE(found, lines);
    // back() needs at least one problem, and every row supplies one; only a substring of the
    // reason is checked, so the wording around it may change.
    QVERIFY2(table.problems.back().reason.contains(reason),
             qPrintable(table.problems.back().reason));
    // Each reason must stay short, under 200 characters, including the summing one.
    for (const CsvProblem& p : table.problems)
        QVERIFY(p.reason.size() < 200);
}

void TestCsvReader::windows1251()
{
    // "Код,Имя" / "А,Ёж №1" in Windows-1251.
    const QByteArray bytes = "\xCA\xEE\xE4,\xC8\xEC\xFF\r\n\xC0,\xA8\xE6 \xB9"
                             "1\r\n";
    // The encoding passed here decides the decoding; nothing is guessed.
    const CsvTable table = parseCsv(bytes, CsvEncoding::Windows1251);
    QVERIFY(table.problems.empty());
    QCOMPARE(table.header, (QStringList{QString::fromUtf8("Код"), QString::fromUtf8("Имя")}));
    QCOMPARE(table.records.at(0),
             (QStringList{QString::fromUtf8("А"), QString::fromUtf8("Ёж №1")}));
    // The same bytes read as UTF-8 are refused, and a UTF-8 byte order mark is no mark here.
    QCOMPARE(parseCsv(bytes).problems.size(), size_t(4));
    // With Windows-1251 the three BOM bytes are decoded as three ordinary characters and stay in
    // front of "a".
    QCOMPARE(parseCsv("\xEF\xBB\xBF"
                      "a\r\n",
                      CsvEncoding::Windows1251)
                 .header,
             QStringList{QString::fromUtf8("п»їa")});
}

// The installer window proposes the encoding the files are in: UTF-8 unless some byte sequence
// is not UTF-8, which Windows-1251 Cyrillic practically never is.
void TestCsvReader::guessesEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CsvEncoding>("expected");
    // With no bytes to judge, the guess falls back to UTF-8.
    QTest::newRow("empty") << QByteArray() << CsvEncoding::Utf8;
    QTest::newRow("ASCII") << QByteArray("K_O_D,NUM_UR\r\nA,1\r\n") << CsvEncoding::Utf8;
    QTest::newRow("UTF-8 Cyrillic")
        << QString::fromUtf8("А,Ёж №1\r\n").toUtf8() << CsvEncoding::Utf8;
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Код").toUtf8() << CsvEncoding::Utf8;
    QTest::newRow("Windows-1251 Cyrillic")
        << QByteArray("\xCA\xEE\xE4,\xC8\xEC\xFF\r\n") << CsvEncoding::Windows1251;
    // Two Windows-1251 letters that happen to form a valid UTF-8 pair, then one that does not.
    QTest::newRow("Windows-1251 that starts like UTF-8")
        << QByteArray("\xD0\xB0\xF0\xF3") << CsvEncoding::Windows1251;
    // "Код,Имя" / "А,Ёж №1" in CP866: the letters lie where Windows-1251 has box drawing and
    // rare letters.
    QTest::newRow("CP866 Cyrillic") << QByteArray("\x8A\xAE\xA4,\x88\xAC\xEF\r\n\x80,\xF0\xA6 \xFC"
                                                  "1\r\n")
                                    << CsvEncoding::Cp866;
    // "ЖИВЫЕ ЖИВОТНЫЕ" in capitals, in both code pages.
    QTest::newRow("CP866 capitals")
        << QByteArray("\x86\x88\x82\x9B\x85 \x86\x88\x82\x8E\x92\x8D\x9B\x85")
        << CsvEncoding::Cp866;
    // Paired with the CP866 capitals row, so the guess has to tell the two code pages apart by
    // which byte ranges the letters use.
    QTest::newRow("Windows-1251 capitals")
        << QByteArray("\xC6\xC8\xC2\xDB\xC5 \xC6\xC8\xC2\xCE\xD2\xCD\xDB\xC5")
        << CsvEncoding::Windows1251;
    // "пшеница озимая" in small letters: in CP866 the letters р to я share bytes with the
    // Windows-1251 а to п.
    QTest::newRow("CP866 small letters")
        << QByteArray("\xAF\xE8\xA5\xAD\xA8\xE6\xA0 \xAE\xA7\xA8\xAC\xA0\xEF")
        << CsvEncoding::Cp866;
    QTest::newRow("Windows-1251 small letters")
        << QByteArray("\xEF\xF8\xE5\xED\xE8\xF6\xE0 \xEE\xE7\xE8\xEC\xE0\xFF")
        << CsvEncoding::Windows1251;
}

void TestCsvReader::guessesEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CsvEncoding, expected);
    QCOMPARE(guessCsvEncoding(bytes), expected);
}

void TestCsvReader::readsCp866()
{
    const QByteArray bytes = "\x8A\xAE\xA4,\x88\xAC\xEF\r\n\x80,\xF0\xA6 \xFC"
                             "1\r\n";
    const CsvTable table = parseCsv(bytes, CsvEncoding::Cp866);
    QVERIFY(table.problems.empty());
    QCOMPARE(table.header, (QStringList{QString::fromUtf8("Код"), QString::fromUtf8("Имя")}));
    QCOMPARE(table.records.at(0),
             (QStringList{QString::fromUtf8("А"), QString::fromUtf8("Ёж №1")}));
    // Encoding names are matched under more than one spelling and case, as the CP866 and ibm866
    // names both show.
    QCOMPARE(csvEncodingFromName(QStringLiteral("CP866")), std::optional(CsvEncoding::Cp866));
    QCOMPARE(csvEncodingFromName(QStringLiteral("ibm866")), std::optional(CsvEncoding::Cp866));
}

// A separator is a separator only outside quotes; a comma is then text like any other.
void TestCsvReader::otherSeparators()
{
    // parseCsvRecords returns every line as a record, with no header split off, so the first line
    // is records.at(0).
    const CsvRecords semicolons = parseCsvRecords("01.11;\"Культуры; зерновые\";x, y\r\n",
                                                  CsvDialect{';', CsvEncoding::Utf8});
    QVERIFY(semicolons.problems.empty());
    QCOMPARE(semicolons.records.at(0),
             (QStringList{QStringLiteral("01.11"), QString::fromUtf8("Культуры; зерновые"),
                          QStringLiteral("x, y")}));
    // Quotes in the middle of an unquoted field are dropped and the text around them is kept,
    // giving "- - a".
    const CsvRecords tabs =
        parseCsvRecords("01\t- - \"a\"\tb\n", CsvDialect{'\t', CsvEncoding::Utf8});
    QCOMPARE(tabs.records.at(0),
             (QStringList{QStringLiteral("01"), QStringLiteral("- - a"), QStringLiteral("b")}));
}

// The head of a longer file: the record cut at its end is left out, an open quote there is no
// fault, and a character cut in two does not make UTF-8 look like another encoding.
void TestCsvReader::headOfLongerFile()
{
    const QByteArray whole = QString::fromUtf8("a,b\r\n1,\"два\r\nтри\"\r\n2,четыре\r\n").toUtf8();
    // The cut falls after the first byte of a two-byte character inside the quoted field that
    // spans lines, so the head ends mid-record and mid-character.
    const QByteArray head = whole.left(whole.indexOf("\xD1\x82") + 1); // inside "три"
    // With the head flag set, the unfinished record at the end is dropped, so only the "a,b" line
    // is returned.
    const CsvRecords records = parseCsvRecords(head, CsvDialect{}, true);
    QVERIFY(records.problems.empty());
    QCOMPARE(records.records.size(), size_t(1));
    QCOMPARE(guessCsvEncoding(head, true), CsvEncoding::Utf8);
    // Without the flag, the cut character counts as an invalid sequence and UTF-8 is ruled out.
    QVERIFY(guessCsvEncoding(head, false) != CsvEncoding::Utf8);
    // Read as a whole file, the same bytes give two problems instead of none.
    QCOMPARE(parseCsvRecords(head, CsvDialect{}).problems.size(), size_t(2));
}

void TestCsvReader::sniffsDialect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<CsvEncoding>("encoding");
    const QByteArray names = QString::fromUtf8("Код;Наименование\r\n01;Растения, грибы\r\n"
                                               "01.1;Культуры однолетние\r\n"
                                               "01.11;Культуры зерновые, зернобобовые\r\n")
                                 .toUtf8();
    // Every line has exactly one semicolon while commas appear only in some names, so the
    // semicolon must win.
    QTest::newRow("semicolons, names with commas")
        << names << QStringLiteral(";") << CsvEncoding::Utf8;
    // Semicolons inside quotes must not count toward choosing the separator.
    QTest::newRow("commas, names with quoted semicolons")
        << QString::fromUtf8("Код,Наименование\r\n01,\"Растения; грибы\"\r\n"
                             "01.1,Культуры\r\n01.11,\"Зерновые; бобовые\"\r\n")
               .toUtf8()
        << QStringLiteral(",") << CsvEncoding::Utf8;
    QTest::newRow("tabs, dashed names with commas")
        << QByteArray("01\tA, b\n0101\t- c, d\n0101210000\t- - e\n") << QStringLiteral("\t")
        << CsvEncoding::Utf8;
    QTest::newRow("bars") << QByteArray("A|x\nA 0100000|y\n") << QStringLiteral("|")
                          << CsvEncoding::Utf8;
    // With no candidate separator in any line, the comma is kept as the default.
    QTest::newRow("one column: the comma stays")
        << QByteArray("01\n02\n") << QStringLiteral(",") << CsvEncoding::Utf8;
    QTest::newRow("Windows-1251 with semicolons")
        << QByteArray("\xCA\xEE\xE4;\xC8\xEC\xFF\r\n01;\xD0\xE0\xF1\xF2\xE5\xED\xE8\xFF, "
                      "\xE3\xF0\xE8\xE1\xFB\r\n")
        << QStringLiteral(";") << CsvEncoding::Windows1251;
}

void TestCsvReader::sniffsDialect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(CsvEncoding, encoding);
    // The second argument false means the bytes are the whole file, not the head of a longer one.
    const CsvDialect dialect = sniffCsvDialect(bytes, false);
    QCOMPARE(QString(QLatin1Char(dialect.separator)), separator);
    QCOMPARE(dialect.encoding, encoding);
    // What is given is taken as it is.
    QCOMPARE(sniffCsvDialect(bytes, false, CsvEncoding::Cp866, '|').separator, '|');
    QCOMPARE(sniffCsvDialect(bytes, false, CsvEncoding::Cp866).encoding, CsvEncoding::Cp866);
    QCOMPARE(csvSeparatorFromName(QStringLiteral("tab")), std::optional('\t'));
    QCOMPARE(csvSeparatorFromName(QStringLiteral(";")), std::optional(';'));
    // Names outside the known set, such as ":", give an empty optional.
    QVERIFY(!csvSeparatorFromName(QStringLiteral(":")));
}

// Runs the tests with a QCoreApplication and no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
