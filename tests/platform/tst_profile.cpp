/*
 * Tests the profile functions that read and write values in INI files, over one temporary folder
 * where init() deletes the file before every slot. The tests check that readString cuts a value at
 * kMaxReadLength, while readLongString and ReadRawIniValue return it whole. Writes keep the
 * existing order, spelling and one line per key, and section and key names match regardless of
 * case. The same checks are run on very large files, on erased sections, on a folder in place of
 * the file, and on Windows-1251 and UTF-8 input.
 */
#include "platform/config/profile.h"
#include "platform/config/textfile.h"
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
    // QtTest calls init() before every test slot, so each slot starts with no Ravk.ini, while the
    // folder itself lasts for the whole run.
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
    void longValueWhateverItsLastCharacter_data();
    void longValueWhateverItsLastCharacter();

  private:
    // One temporary folder is shared by every slot and is removed when the test object is
    // destroyed.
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
    // The test only asserts that longSet produces more than 5000 characters, which puts the value
    // well past the reader's cap.
    const QString value = longSet(700, QStringLiteral("A"));
    QVERIFY(value.size() > 5000);
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("List"), value));

    const QString read =
        profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("List"));
    // Checking the length against the constant and the content against left(2047) ties
    // kMaxReadLength to 2047.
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
    // A non-ASCII value checks that a Cyrillic letter survives the write and the file comparison
    // below.
    const QString select = u("('Б 1')");
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("Base"),
                                 QStringLiteral("OKVED")));
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("List"), list));
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("Select"), select));
    // Rewriting a value keeps its place and its one line.
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("List"), list));

    // Base, List and Select keep the order of their first writes, and the rewritten 5000-character
    // List stays on a single line between them.
    QCOMPARE(fileLines(m_file),
             (QStringList{QStringLiteral("[Work]"), QStringLiteral("Base=OKVED"),
                          QStringLiteral("List=") + list, QStringLiteral("Select=") + select}));
    // The raw reader has no cap, so all 5000 characters come back.
    QCOMPARE(ReadRawIniValue(m_file, QStringLiteral("Work"), QStringLiteral("List")), list);
}

void TestProfile::lineBreaksInValueStayOnOneLine()
{
    // The value holds CR LF and a lone LF, and neither may start a new line in the file.
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("Base"),
                                 QStringLiteral("a\r\nb\nc")));
    QVERIFY(profile::writeString(m_file, QStringLiteral("Work"), QStringLiteral("List"),
                                 QStringLiteral("x")));
    // Three lines mean the header, Base and List, so the breaks inside Base did not split it.
    QCOMPARE(fileLines(m_file).size(), 3);
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("List")),
             QStringLiteral("x"));
}

void TestProfile::missingValueGivesDefault()
{
    // With no file at all, the given default is returned.
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("Base"),
                                 QStringLiteral("d")),
             QStringLiteral("d"));
    QVERIFY(writeBytes(m_file, "[Work]\r\nBase=OKP\r\n"));
    // A missing key in an existing section gives the default argument, here an empty QString.
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("List")),
             QString());
    // A missing section also falls back to the default.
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
    // The write matched [Work] and Base despite the different case, and the file keeps its
    // original spelling.
    QCOMPARE(fileLines(m_file),
             (QStringList{QStringLiteral("[Work]"), QStringLiteral("Base=OKZ")}));
}

// A file with tens of thousands of keys (a list file can hold one per code) reads and writes with
// the same meaning as a small one: the first of two keys that differ in case wins, sections that
// differ in case are one, and a write changes one value and keeps the others in order.
void TestProfile::largeFileKeepsItsMeaning()
{
    // 40000 keys make the file big enough that any per-key slowness or change of meaning would
    // show.
    constexpr int kKeys = 40000;
    QByteArray bytes = "[List]\r\n";
    for (int i = 0; i < kKeys; ++i)
        bytes += "Key" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\n";
    // KEY17 repeats Key17 in other capitals, [LIST] reopens List, key39999 repeats the last key,
    // and Extra is new to the reopened section.
    bytes += "KEY17=later\r\n[Other]\r\nA=1\r\n[LIST]\r\nkey39999=again\r\nExtra=x\r\n";
    QVERIFY(writeBytes(m_file, bytes));

    const IniDocument doc = IniDocument::load(m_file);
    // The two List headers merge into one section under the first spelling.
    QCOMPARE(doc.sectionNames(), (QStringList{QStringLiteral("List"), QStringLiteral("Other")}));
    // The first of two keys that differ only in case wins: v17, not "later".
    QCOMPARE(doc.value(QStringLiteral("list"), QStringLiteral("key17")), QStringLiteral("v17"));
    QCOMPARE(doc.value(QStringLiteral("List"), QStringLiteral("Key39999")),
             QStringLiteral("v39999"));
    // A key from the reopened block belongs to the merged List section.
    QCOMPARE(doc.value(QStringLiteral("List"), QStringLiteral("EXTRA")), QStringLiteral("x"));
    // Other holds only its own keys.
    QVERIFY(!doc.hasValue(QStringLiteral("Other"), QStringLiteral("Key1")));

    QVERIFY(profile::writeString(m_file, QStringLiteral("LIST"), QStringLiteral("key20000"),
                                 QStringLiteral("new")));
    QVERIFY(profile::writeString(m_file, QStringLiteral("Other"), QStringLiteral("B"),
                                 QStringLiteral("2")));
    const QStringList lines = fileLines(m_file);
    // The section header, the keys in their order (the repeated ones dropped), then Other.
    QCOMPARE(lines.size(), 1 + kKeys + 1 + 3);
    QCOMPARE(lines[1], QStringLiteral("Key0=v0"));
    // Index 20001 holds Key20000, because the header takes index 0 and Key0 takes index 1.
    QCOMPARE(lines[1 + 20000], QStringLiteral("Key20000=new"));
    // Index 40000 is the last original key, still holding its first value.
    QCOMPARE(lines[kKeys], QStringLiteral("Key39999=v39999"));
    QCOMPARE(lines[kKeys + 1], QStringLiteral("Extra=x"));
    QCOMPARE(lines.mid(kKeys + 2), (QStringList{QStringLiteral("[Other]"), QStringLiteral("A=1"),
                                                QStringLiteral("B=2")}));
    QCOMPARE(profile::readString(m_file, QStringLiteral("list"), QStringLiteral("KEY20000")),
             QStringLiteral("new"));

    // Erasing is case-insensitive and removes the whole merged List section, including Extra.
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
    // The recreated section has only Base, so List from before the erase does not come back.
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("List")),
             QString());
    QCOMPARE(profile::readString(m_file, QStringLiteral("Other"), QStringLiteral("Key")),
             QStringLiteral("1"));
}

void TestProfile::eraseSectionOfMissingFile()
{
    // Erasing a section from a file that does not exist reports success and creates no file.
    QVERIFY(profile::eraseSection(m_file, QStringLiteral("Work")));
    QVERIFY(!QFile::exists(m_file));
}

void TestProfile::unreadableFileIsNotReplaced()
{
    // A folder where the file should be cannot be read; the writer must refuse, not replace it.
    const QString path = m_dir.filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.ini")));
    // Both the writer and the eraser return false, and the folder is still there afterwards.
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
    // The values come back as the comment above gives them.
    QCOMPARE(profile::readString(m_file, u("Работа"), u("Имя")), u("Ёлка №1"));
    // Section and key names fold case in Cyrillic too.
    QCOMPARE(profile::readString(m_file, u("РАБОТА"), u("текст")), u("объём"));
    QCOMPARE(ReadRawIniValue(m_file, u("Работа"), u("Имя")), u("Ёлка №1"));

    // A write keeps the values and stores the file as UTF-8.
    QVERIFY(
        profile::writeString(m_file, u("Работа"), QStringLiteral("Base"), QStringLiteral("OKP")));
    // The rewritten file is UTF-8 with CR LF line ends, and the new key is appended at the end of
    // its section.
    QCOMPARE(readBytes(m_file),
             (u("[Работа]\r\nИмя=Ёлка №1\r\nТекст=объём\r\nBase=OKP\r\n").toUtf8()));
}

void TestProfile::utf8FileWithBom()
{
    // The BOM is skipped and LF-only line ends are accepted.
    QVERIFY(writeBytes(m_file, QByteArray("\xEF\xBB\xBF") + u("[Work]\nBase=ОКВЭД\n").toUtf8()));
    QCOMPARE(profile::readString(m_file, QStringLiteral("Work"), QStringLiteral("Base")),
             u("ОКВЭД"));
}

void TestProfile::rawValue_data()
{
    // Each row gives file bytes, a section and a key, and the expected value is an empty QString
    // when the key is not found.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString work = u("Work");
    QTest::newRow("plain") << QByteArray("[Work]\r\nBase=OKP\r\nList=('01')\r\n") << work
                           << u("List") << u("('01')");
    // Unselect ends in "Select", so only the whole key name may match.
    QTest::newRow("Unselect before Select")
        << QByteArray("[Work]\r\nUnselect=('u')\r\nSelect=('s')\r\n") << work << u("Select")
        << u("('s')");
    QTest::newRow("only Unselect")
        << QByteArray("[Work]\r\nUnselect=('u')\r\n") << work << u("Select") << QString();
    // A key name that appears inside a value is not taken as a key.
    QTest::newRow("key inside another value")
        << QByteArray("[Work]\r\nList=('Select')\r\nSelect=('s')\r\n") << work << u("Select")
        << u("('s')");
    QTest::newRow("blanks around key and value")
        << QByteArray("[Work]\r\n  Select\t = ('s') \r\n") << work << u("Select") << u("('s')");
    QTest::newRow("first = splits")
        << QByteArray("[Work]\nBase=a=b\r\n") << work << u("Base") << u("a=b");
    QTest::newRow("empty value") << QByteArray("[Work]\nList=\r\nSelect=('s')\r\n") << work
                                 << u("List") << QString();
    // A line holding the key but no "=" is skipped, and the next line supplies the value.
    QTest::newRow("a line with the key but no =")
        << QByteArray("[Work]\nSelect\r\nSelect=('s')\r\n") << work << u("Select") << u("('s')");
    QTest::newRow("key in other capitals")
        << QByteArray("[work]\nselect=('s')\r\n") << work << u("Select") << u("('s')");
    // SelectAll starts with "Select" but is a different key.
    QTest::newRow("longer key") << QByteArray("[Work]\nSelectAll=1\nSelect=2\n") << work
                                << u("Select") << u("2");
    QTest::newRow("lf endings, last line without break")
        << QByteArray("[Work]\nA=1\nList=('9')") << work << u("List") << u("('9')");
    QTest::newRow("lone CR endings")
        << QByteArray("[Work]\rBase=OKP\rList=('9')\r") << work << u("List") << u("('9')");
    QTest::newRow("mixed endings") << QByteArray("[Work]\r\nBase=OKP\rList=('9')\nSelect=('1')\r\n")
                                   << work << u("Select") << u("('1')");
    QTest::newRow("the key in an earlier section")
        << QByteArray("[Old]\r\nList=('1')\r\n[Work]\r\nList=('2')\r\n") << work << u("List")
        << u("('2')");
    QTest::newRow("the key in another section only")
        << QByteArray("[Old]\r\nList=('1')\r\n[Work]\r\nBase=OKP\r\n") << work << u("List")
        << QString();
    // Keys above the first header belong to no section.
    QTest::newRow("keys before any section")
        << QByteArray("List=('1')\r\n[Work]\r\n") << work << u("List") << QString();
    QTest::newRow("missing key") << QByteArray("[Work]\r\nBase=OKP\r\n") << work << u("List")
                                 << QString();
    QTest::newRow("empty file") << QByteArray() << work << u("List") << QString();
}

void TestProfile::rawValue()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QVERIFY(writeBytes(m_file, content));
    QCOMPARE(ReadRawIniValue(m_file, section, key), expected);
    // readLongString must agree with ReadRawIniValue on every row.
    QCOMPARE(profile::readLongString(m_file, section, key), expected);
}

void TestProfile::rawValueOfMissingFile()
{
    QCOMPARE(ReadRawIniValue(m_dir.filePath(QStringLiteral("none.ini")), QStringLiteral("Work"),
                             QStringLiteral("List")),
             QString());
}

void TestProfile::rawValueOfLongLine()
{
    // Both values go well past the cap, and Unselect ends with the same letters as Select, so each
    // must be found by its full name and read in full.
    const QString unselect = longSet(600, QStringLiteral("U"));
    const QString select = longSet(600, QStringLiteral("S"));
    QVERIFY(writeBytes(m_file, (QStringLiteral("[Work]\r\nUnselect=") + unselect +
                                QStringLiteral("\r\nSelect=") + select + QStringLiteral("\r\n"))
                                   .toUtf8()));
    QCOMPARE(ReadRawIniValue(m_file, QStringLiteral("Work"), QStringLiteral("Select")), select);
    QCOMPARE(ReadRawIniValue(m_file, QStringLiteral("Work"), QStringLiteral("Unselect")), unselect);
}

// A value is read whole once it reaches the reader's cap, whatever its last character there: a
// code holding ")" can put one right at the cut.
void TestProfile::longValueWhateverItsLastCharacter_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("bracketAt"); // where a ")" stands inside the value; -1 for none

    // With the cap at 2047, left(2047) keeps indices 0 to 2046.
    QTest::newRow("under the cap") << 2046 << -1;
    QTest::newRow("at the cap") << 2047 << -1;
    QTest::newRow("over the cap") << 5000 << -1;
    // Index 2046 is the last character the capped read keeps, so a ")" there ends the cut value.
    QTest::newRow("a bracket at the cut") << 5000 << 2046;
    // A ")" at index 2045 sits one character before the cut.
    QTest::newRow("a bracket just before the cut") << 5000 << 2045;
}

void TestProfile::longValueWhateverItsLastCharacter()
{
    QFETCH(int, length);
    QFETCH(int, bracketAt);

    // The value is "(", then length-2 sevens, then ")". For 5000 that makes 5000 characters, with
    // ")" at index 4999.
    QString value = u("(") + QString(length - 2, QLatin1Char('7')) + u(")");
    if (bracketAt >= 0)
        value[bracketAt] = QLatin1Char(')');
    QVERIFY(profile::writeString(m_file, u("Work"), u("List"), value));
    const QString cut = profile::readString(m_file, u("Work"), u("List"));
    // readString still cuts at the cap, even when the cut ends in ")".
    QCOMPARE(cut, value.left(profile::kMaxReadLength));
    // The long reader ignores case in names and returns the whole value.
    QCOMPARE(profile::readLongString(m_file, u("work"), u("LIST")), value);
    // The overload that takes an already loaded IniDocument gives the same result.
    QCOMPARE(profile::readLongString(IniDocument::load(m_file), u("Work"), u("List")), value);
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
