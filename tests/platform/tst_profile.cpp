#include "platform/profile.h"
#include "platform/textfile.h"
#include "platform/utf8.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

class TestProfile : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void readerCapsAt2047();
    void longValueIsWrittenWholeOnOneLine();
    void lineBreaksInValueStayOnOneLine();
    void missingValueGivesDefault();
    void namesAreCaseInsensitive();
    void largeFileKeepsItsMeaning();
    void eraseSection();
    void eraseSectionOfMissingFile();
    void unreadableFileIsNotReplaced();
    void windows1251File();
    void utf8FileWithBom();
    void rawValue_data();
    void rawValue();
    void rawValueOfMissingFile();
    void rawValueOfLongLine();

  private:
    QTemporaryDir m_dir;
    QString m_file;
};

void TestProfile::init()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("Ravk.ini"));
    QFile::remove(m_file);
}

void TestProfile::readerCapsAt2047()
{
    const QString value = longSet(700, QStringLiteral("A"));
    QVERIFY(value.size() > 5000);
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("List"), value));

    const QString read =
        profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("List"));
    QCOMPARE(read.size(), profile::kMaxReadLength);
    QCOMPARE(read, value.left(2047));
    // A value at the cap exactly is read whole.
    const QString exact = QString(2047, QLatin1Char('x'));
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("Base"), exact));
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("Base")), exact);
}

void TestProfile::longValueIsWrittenWholeOnOneLine()
{
    const QString list = QString(5000, QLatin1Char('7'));
    const QString select = u("('Б 1')");
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("Base"),
                                 QStringLiteral("OKVED")));
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("List"), list));
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("Select"), select));
    // Rewriting a value keeps its place and its one line.
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("List"), list));

    QCOMPARE(fileLines(m_file),
             (QStringList{QStringLiteral("[Work]"), QStringLiteral("Base=OKVED"),
                          QStringLiteral("List=") + list, QStringLiteral("Select=") + select}));
    QCOMPARE(ReadRawIniValue(m_file, QStringLiteral("List")), list);
}

void TestProfile::lineBreaksInValueStayOnOneLine()
{
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("Base"),
                                 QStringLiteral("a\r\nb\nc")));
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("List"),
                                 QStringLiteral("x")));
    QCOMPARE(fileLines(m_file).size(), 3);
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("List")),
             QStringLiteral("x"));
}

void TestProfile::missingValueGivesDefault()
{
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("Base"),
                                 QStringLiteral("d")),
             QStringLiteral("d"));
    QVERIFY(writeBytes(m_file, "[Work]\r\nBase=OKP\r\n"));
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("List")),
             QString());
    QCOMPARE(profile::readString(m_file, QStringLiteral("Other"), QStringLiteral("Base"),
                                 QStringLiteral("d")),
             QStringLiteral("d"));
}

void TestProfile::namesAreCaseInsensitive()
{
    QVERIFY(writeBytes(m_file, "[Work]\r\nBase=OKP\r\n"));
    QCOMPARE(profile::readString(m_file, QStringLiteral("WORK"), QStringLiteral("base")),
             QStringLiteral("OKP"));
    QVERIFY(profile::writeString(m_file, QStringLiteral("work"), QStringLiteral("BASE"),
                                 QStringLiteral("OKZ")));
    QCOMPARE(fileLines(m_file),
             (QStringList{QStringLiteral("[Work]"), QStringLiteral("Base=OKZ")}));
}

// A file with tens of thousands of keys (a list file can hold one per code) reads and writes with
// the same meaning as a small one: the first of two keys that differ in case wins, sections that
// differ in case are one, and a write changes one value and keeps the others in order.
void TestProfile::largeFileKeepsItsMeaning()
{
    constexpr int kKeys = 40000;
    QByteArray bytes = "[List]\r\n";
    for (int i = 0; i < kKeys; ++i)
        bytes += "Key" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\n";
    bytes += "KEY17=later\r\n[Other]\r\nA=1\r\n[LIST]\r\nkey39999=again\r\nExtra=x\r\n";
    QVERIFY(writeBytes(m_file, bytes));

    const IniDocument doc = IniDocument::load(m_file);
    QCOMPARE(doc.sectionNames(), (QStringList{QStringLiteral("List"), QStringLiteral("Other")}));
    QCOMPARE(doc.value(QStringLiteral("list"), QStringLiteral("key17")), QStringLiteral("v17"));
    QCOMPARE(doc.value(QStringLiteral("List"), QStringLiteral("Key39999")),
             QStringLiteral("v39999"));
    QCOMPARE(doc.value(QStringLiteral("List"), QStringLiteral("EXTRA")), QStringLiteral("x"));
    QVERIFY(!doc.hasValue(QStringLiteral("Other"), QStringLiteral("Key1")));

    QVERIFY(profile::writeString(m_file, QStringLiteral("LIST"), QStringLiteral("key20000"),
                                 QStringLiteral("new")));
    QVERIFY(profile::writeString(m_file, QStringLiteral("Other"), QStringLiteral("B"),
                                 QStringLiteral("2")));
    const QStringList lines = fileLines(m_file);
    // The section header, the keys in their order (the repeated ones dropped), then Other.
    QCOMPARE(lines.size(), 1 + kKeys + 1 + 3);
    QCOMPARE(lines[1], QStringLiteral("Key0=v0"));
    QCOMPARE(lines[1 + 20000], QStringLiteral("Key20000=new"));
    QCOMPARE(lines[kKeys], QStringLiteral("Key39999=v39999"));
    QCOMPARE(lines[kKeys + 1], QStringLiteral("Extra=x"));
    QCOMPARE(lines.mid(kKeys + 2), (QStringList{QStringLiteral("[Other]"), QStringLiteral("A=1"),
                                                QStringLiteral("B=2")}));
    QCOMPARE(profile::readString(m_file, QStringLiteral("list"), QStringLiteral("KEY20000")),
             QStringLiteral("new"));

    QVERIFY(profile::eraseSection(m_file, QStringLiteral("list")));
    QCOMPARE(fileLines(m_file), (QStringList{QStringLiteral("[Other]"), QStringLiteral("A=1"),
                                             QStringLiteral("B=2")}));
}

void TestProfile::eraseSection()
{
    QVERIFY(writeBytes(m_file, "[Work]\r\nBase=OKP\r\nList=('01')\r\n[Other]\r\nKey=1\r\n"));
    QVERIFY(profile::eraseSection(m_file, QStringLiteral("work")));
    QCOMPARE(fileLines(m_file), (QStringList{QStringLiteral("[Other]"), QStringLiteral("Key=1")}));
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("Base")),
             QString());

    // Written again, the section comes back with only the new value.
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("Base"),
                                 QStringLiteral("OKZ")));
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("List")),
             QString());
    QCOMPARE(profile::readString(m_file, QStringLiteral("Other"), QStringLiteral("Key")),
             QStringLiteral("1"));
}

void TestProfile::eraseSectionOfMissingFile()
{
    QVERIFY(profile::eraseSection(m_file, QStringLiteral("Work")));
    QVERIFY(!QFile::exists(m_file));
}

void TestProfile::unreadableFileIsNotReplaced()
{
    // A folder where the file should be cannot be read; the writer must refuse, not replace it.
    const QString path = m_dir.filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.ini")));
    QVERIFY(!profile::writeString(path, QStringLiteral("Work"), QStringLiteral("Base"),
                                  QStringLiteral("OKP")));
    QVERIFY(!profile::eraseSection(path, QStringLiteral("Work")));
    QVERIFY(QFileInfo(path).isDir());
}

void TestProfile::windows1251File()
{
    // "[Работа]", "Имя=Ёлка №1", "Текст=объём" in Windows-1251.
    const QByteArray bytes("[\xD0\xE0\xE1\xEE\xF2\xE0]\r\n"
                           "\xC8\xEC\xFF=\xA8\xEB\xEA\xE0 \xB9\x31\r\n"
                           "\xD2\xE5\xEA\xF1\xF2=\xEE\xE1\xFA\xB8\xEC\r\n");
    QVERIFY(writeBytes(m_file, bytes));
    QCOMPARE(profile::readString(m_file, u("Работа"), u("Имя")), u("Ёлка №1"));
    // Section and key names fold case in Cyrillic too.
    QCOMPARE(profile::readString(m_file, u("РАБОТА"), u("текст")), u("объём"));
    QCOMPARE(ReadRawIniValue(m_file, u("Имя")), u("Ёлка №1"));

    // A write keeps the values and stores the file as UTF-8.
    QVERIFY(
        profile::writeString(m_file, u("Работа"), QStringLiteral("Base"), QStringLiteral("OKP")));
    QCOMPARE(readBytes(m_file),
             (u("[Работа]\r\nИмя=Ёлка №1\r\nТекст=объём\r\nBase=OKP\r\n").toUtf8()));
}

void TestProfile::utf8FileWithBom()
{
    QVERIFY(writeBytes(m_file, QByteArray("\xEF\xBB\xBF") + u("[Work]\nBase=ОКВЭД\n").toUtf8()));
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("Base")),
             u("ОКВЭД"));
}

void TestProfile::rawValue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("[Work]\r\nBase=OKP\r\nList=('01')\r\n") << u("List")
                           << u("('01')");
    QTest::newRow("Unselect before Select")
        << QByteArray("[Work]\r\nUnselect=('u')\r\nSelect=('s')\r\n") << u("Select") << u("('s')");
    QTest::newRow("only Unselect")
        << QByteArray("[Work]\r\nUnselect=('u')\r\n") << u("Select") << QString();
    QTest::newRow("key inside another value")
        << QByteArray("[Work]\r\nList=('Select')\r\nSelect=('s')\r\n") << u("Select") << u("('s')");
    QTest::newRow("blanks around key")
        << QByteArray("  Select\t =('s')\r\n") << u("Select") << u("('s')");
    QTest::newRow("first = splits") << QByteArray("Base=a=b\r\n") << u("Base") << u("a=b");
    QTest::newRow("empty value") << QByteArray("List=\r\nSelect=('s')\r\n") << u("List")
                                 << QString();
    QTest::newRow("key without =")
        << QByteArray("Select\r\nSelect=('s')\r\n") << u("Select") << QString();
    QTest::newRow("case-sensitive") << QByteArray("select=('s')\r\n") << u("Select") << QString();
    QTest::newRow("longer key") << QByteArray("SelectAll=1\nSelect=2\n") << u("Select") << u("2");
    QTest::newRow("lf endings, last line without break")
        << QByteArray("A=1\nList=('9')") << u("List") << u("('9')");
    QTest::newRow("missing key") << QByteArray("[Work]\r\nBase=OKP\r\n") << u("List") << QString();
    QTest::newRow("empty file") << QByteArray() << u("List") << QString();
}

void TestProfile::rawValue()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QVERIFY(writeBytes(m_file, content));
    QCOMPARE(ReadRawIniValue(m_file, key), expected);
}

void TestProfile::rawValueOfMissingFile()
{
    QCOMPARE(ReadRawIniValue(m_dir.filePath(QStringLiteral("none.ini")), QStringLiteral("List")),
             QString());
}

void TestProfile::rawValueOfLongLine()
{
    const QString unselect = longSet(600, QStringLiteral("U"));
    const QString select = longSet(600, QStringLiteral("S"));
    QVERIFY(writeBytes(m_file, (QStringLiteral("[Work]\r\nUnselect=") + unselect +
                                QStringLiteral("\r\nSelect=") + select + QStringLiteral("\r\n"))
                                   .toUtf8()));
    QCOMPARE(ReadRawIniValue(m_file, QStringLiteral("Select")), select);
    QCOMPARE(ReadRawIniValue(m_file, QStringLiteral("Unselect")), unselect);
}

QTEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
