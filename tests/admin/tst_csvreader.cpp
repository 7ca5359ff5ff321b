#include "install/csvreader.h"

#include <QTest>

using namespace ravk::admin;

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
};

void TestCsvReader::parse_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QList<int>>("lines");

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
    QTest::newRow("empty fields, quoted and not")
        << QByteArray("a,b,c\r\n,\"\",\r\n")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
        << QList<QStringList>{{QString(), QString(), QString()}} << QList<int>{2};
    QTest::newRow("byte order mark and Cyrillic")
        << QByteArray("\xEF\xBB\xBF"
                      "K_O_D,INTERPRET\r\nA,\xD0\xA0\xD0\xB0\xD0\xB7\xD0\xB4\xD0\xB5\xD0\xBB\r\n")
        << QStringList{QStringLiteral("K_O_D"), QStringLiteral("INTERPRET")}
        << QList<QStringList>{{QStringLiteral("A"), QStringLiteral("Раздел")}} << QList<int>{2};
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
    QVERIFY2(table.problems.back().reason.contains(reason),
             qPrintable(table.problems.back().reason));
    for (const CsvProblem& p : table.problems)
        QVERIFY(p.reason.size() < 200);
}

void TestCsvReader::windows1251()
{
    // "Код,Имя" / "А,Ёж №1" in Windows-1251.
    const QByteArray bytes = "\xCA\xEE\xE4,\xC8\xEC\xFF\r\n\xC0,\xA8\xE6 \xB9"
                             "1\r\n";
    const CsvTable table = parseCsv(bytes, CsvEncoding::Windows1251);
    QVERIFY(table.problems.empty());
    QCOMPARE(table.header, (QStringList{QString::fromUtf8("Код"), QString::fromUtf8("Имя")}));
    QCOMPARE(table.records.at(0),
             (QStringList{QString::fromUtf8("А"), QString::fromUtf8("Ёж №1")}));
    // The same bytes read as UTF-8 are refused, and a UTF-8 byte order mark is no mark here.
    QCOMPARE(parseCsv(bytes).problems.size(), size_t(4));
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
}

void TestCsvReader::guessesEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CsvEncoding, expected);
    QCOMPARE(guessCsvEncoding(bytes), expected);
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
