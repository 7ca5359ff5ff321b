#include "csvreader.h"

#include <QTest>

using namespace ravk::admin;

class TestCsvReader : public QObject
{
    Q_OBJECT

  private slots:
    void parse_data();
    void parse();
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

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
