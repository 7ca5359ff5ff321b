/*
 * Tests WriteListFile and ReadListFile, which write and read a list file: an INI-style text whose
 * "List" section holds Base, Date, Comment, Unselect and Select. Each test runs in a fresh
 * temporary current folder made by init, so relative files such as Error.log, read by errorLog,
 * belong to that test alone. Writing is checked line by line through fileLines. Reading is checked
 * by ListFileStatus, the two sets returned, and the key the error log names for a damaged value.
 * The cases cover sets either side of 2047 characters, Windows-1251 bytes, mixed line ends, other
 * sections, binary data and a 50 MiB line.
 */
#include "catalog/catalogue.h"
#include "catalog/listfile.h"
#include "platform/config/profile.h"
#include "platform/utf8.h"
#include "testfiles.h"
#include "worklist/codeset.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace ravk;
using ravk::test::fileLines;
using ravk::test::writeBytes;

namespace
{

// A fixed write moment; expected "Date=" lines are built from it with catalogueDate.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(9, 7, 3));

// Windows-1251 bytes of a text in Latin letters, digits and Russian letters.
QByteArray cp1251(const QString& text)
{
    QByteArray out;
    // ASCII passes through, А to я map in order onto 0xC0 to 0xFF, Ё and ё map to 0xA8 and 0xB8,
    // and anything else becomes '?'. Example: Б, U+0411, becomes 0xC1.
    for (const QChar c : text) {
        const char16_t v = c.unicode();
        if (v < 0x80)
            out += static_cast<char>(v);
        else if (v >= 0x0410 && v <= 0x044F)
            out += static_cast<char>(0xC0 + (v - 0x0410));
        else if (v == 0x0401)
            out += static_cast<char>(0xA8);
        else if (v == 0x0451)
            out += static_cast<char>(0xB8);
        else
            out += '?';
    }
    return out;
}

// A code set text of exactly `length` characters (at least 7), its codes made of `fill`; the last
// code is padded to reach the length.
QString setOfLength(int length, QChar fill)
{
    CodeSetBuilder b;
    // Example for length 20: the loop runs once because 1 + 18 <= 20, leaving used = 10. The last
    // code then takes 20 - 10 - 3 = 7 characters, its two quotes and ")" supplying the 3. The
    // result is ('111110','1111111').
    int used = 1; // "("
    int n = 0;
    // Keeps room for at least one more code after each full one, so the padded last code never
    // gets a negative length.
    while (used + 8 + 10 <= length) {
        b.append(QString(5, fill) + QString::number(n++ % 10));
        used += 9; // quotes, six characters, comma
    }
    b.append(QString(length - used - 3, fill));
    const QString set = b.take();
    Q_ASSERT(set.size() == length);
    return set;
}

QString errorLog()
{
    // The log sits in the current folder; with no log the result is empty, which is what a clean
    // read is compared to.
    QFile f(QStringLiteral("Error.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

Q_DECLARE_METATYPE(ListFileStatus)

class TestListFile : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void writeThenRead();
    void rewriteKeepsPlaces();
    void writeIntoMissingFolder();
    void longSets_data();
    void longSets();
    void windows1251File();
    void otherFiles_data();
    void otherFiles();
    void unreadable();
    void hugeLine();

  private:
    // Resolves against the current folder, which init points at a fresh temporary folder.
    QString path(const QString& name) const { return QDir::current().filePath(name); }
    std::unique_ptr<test::TemporaryCurrentDir> m_dir;
};

void TestListFile::init()
{
    m_dir = std::make_unique<test::TemporaryCurrentDir>();
    QVERIFY(m_dir->isValid());
}

void TestListFile::cleanup()
{
    m_dir.reset();
}

void TestListFile::writeThenRead()
{
    const QString file = path(u("список.lst"));
    // The comment's newline becomes a blank and its outer blanks are kept, so the value stays on
    // one line. Date is written right after Base.
    QVERIFY(WriteListFile(file, u("OKVED"), u("  как\nесть "), u("('b','a','A 01.1')"), u("('Б')"),
                          kMoment));
    QCOMPARE(fileLines(file),
             (QStringList{u("[List]"), u("Base=OKVED"), u("Date=") + catalogueDate(kMoment),
                          u("Comment=  как есть "), u("Unselect=('b','a','A 01.1')"),
                          u("Select=('Б')")}));

    const ListFileSets sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.status, ListFileStatus::Read);
    QCOMPARE(sets.unmarked, u("('b','a','A 01.1')"));
    QCOMPARE(sets.marked, u("('Б')"));

    // A list made from found codes has no marked set.
    QVERIFY(WriteListFile(file, u("OKVED"), QString(), u("('x')"), QString(), kMoment));
    const ListFileSets found = ReadListFile(file, u("OKVED"));
    QCOMPARE(found.status, ListFileStatus::Read);
    QCOMPARE(found.unmarked, u("('x')"));
    QCOMPARE(found.marked, QString());
}

void TestListFile::rewriteKeepsPlaces()
{
    const QString file = path(u("old.lst"));
    QVERIFY(writeBytes(file, "[List]\r\nSelect=('1')\r\nExtra=kept\r\nBase=OKPD\r\n"
                             "[Other]\r\nBase=x\r\n"));
    // The written keys keep their old places, Extra and the later section survive, and the keys
    // that were absent (Date, Comment, Unselect) are added at the end of the List section, before
    // "[Other]".
    QVERIFY(WriteListFile(file, u("OKVED"), u("c"), u("('2')"), u("('3')"), kMoment));
    QCOMPARE(fileLines(file),
             (QStringList{u("[List]"), u("Select=('3')"), u("Extra=kept"), u("Base=OKVED"),
                          u("Date=") + catalogueDate(kMoment), u("Comment=c"), u("Unselect=('2')"),
                          u("[Other]"), u("Base=x")}));
}

void TestListFile::writeIntoMissingFolder()
{
    const QString file = path(u("no such folder/a.lst"));
    // The write fails and leaves no file behind.
    QVERIFY(!WriteListFile(file, u("OKVED"), QString(), u("('1')"), QString(), kMoment));
    QVERIFY(!QFileInfo::exists(file));
}

void TestListFile::longSets_data()
{
    QTest::addColumn<QString>("unmarked");
    QTest::addColumn<QString>("marked");

    // Sets either side of the reader's cut: 2046 and 2047 characters, then 2048 and 2049.
    QTest::newRow("just under the limit") << setOfLength(2046, u'1') << setOfLength(2047, u'2');
    QTest::newRow("just over the limit") << setOfLength(2048, u'1') << setOfLength(2049, u'2');
    QTest::newRow("both long") << test::longSet(600, u("A ")) << test::longSet(700, u("Б "));
    QTest::newRow("marked long only") << u("('1')") << test::longSet(600, u("11"));
    // The reader's cut falls right after a ")" that is part of a code.
    QString bracket = setOfLength(2100, u'7');
    bracket[2046] = u')';
    QTest::newRow("cut after a bracket in a code") << bracket << QString();
}

void TestListFile::longSets()
{
    QFETCH(QString, unmarked);
    QFETCH(QString, marked);
    // The data must be valid code sets, so a failure can only come from the write and read round
    // trip.
    QVERIFY(isValidCodeSet(unmarked) && isValidCodeSet(marked));

    const QString file = path(u("long.lst"));
    QVERIFY(WriteListFile(file, u("OKVED"), u("длинный"), unmarked, marked, kMoment));
    // The file holds each value on one line.
    QCOMPARE(fileLines(file).size(), 6);
    const ListFileSets sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.status, ListFileStatus::Read);
    // Sizes are compared first, so a cut read shows as a short length before the long text
    // comparison.
    QCOMPARE(sets.unmarked.size(), unmarked.size());
    QCOMPARE(sets.unmarked, unmarked);
    QCOMPARE(sets.marked, marked);
}

void TestListFile::windows1251File()
{
    const QString file = path(u("old1251.lst"));
    const QString longMarked = test::longSet(400, u("Ж "));
    // An older file in Windows-1251 with CR LF ends, including a long Select set, must be read
    // back as the same Unicode text.
    const QByteArray bytes =
        "[List]\r\nBase=OKVED\r\nDate=05.03.2004\r\nComment=" + cp1251(u("Комментарий")) +
        "\r\nUnselect=" + cp1251(u("('А 01','Б','Ё')")) + "\r\nSelect=" + cp1251(longMarked) +
        "\r\n";
    QVERIFY(writeBytes(file, bytes));
    const ListFileSets sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.status, ListFileStatus::Read);
    QCOMPARE(sets.unmarked, u("('А 01','Б','Ё')"));
    QCOMPARE(sets.marked, longMarked);
}

void TestListFile::otherFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ListFileStatus>("status");
    QTest::addColumn<QString>("unmarked");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("logged"); // the key the error log names, or empty

    // An empty string used for an absent set and for "nothing logged".
    const QString none;
    // Base is matched regardless of case. A Base naming an unknown classifier, a missing Base or
    // an empty Base gives NoClassifier, and no "[List]" section gives NotAList.
    QTest::newRow("another classifier")
        << QByteArray("[List]\nBase=OKPD\nUnselect=('1')\nSelect=('2')\n")
        << ListFileStatus::OtherClassifier << none << none << none;
    QTest::newRow("another classifier in small letters")
        << QByteArray("[List]\nBase=okpd\nUnselect=('1')\n") << ListFileStatus::OtherClassifier
        << none << none << none;
    QTest::newRow("base in other capitals") << QByteArray("[List]\nBase=okved\nUnselect=('1')\n")
                                            << ListFileStatus::Read << u("('1')") << none << none;
    QTest::newRow("base naming no classifier")
        << QByteArray("[List]\nBase=OKVED2\nUnselect=('1')\n") << ListFileStatus::NoClassifier
        << none << none << none;
    QTest::newRow("no base") << QByteArray("[List]\nUnselect=('1')\n")
                             << ListFileStatus::NoClassifier << none << none << none;
    QTest::newRow("empty base") << QByteArray("[List]\nBase=\nUnselect=('1')\n")
                                << ListFileStatus::NoClassifier << none << none << none;
    QTest::newRow("no section") << QByteArray("Base=OKVED\nUnselect=('1')\n")
                                << ListFileStatus::NotAList << none << none << none;
    QTest::newRow("empty file") << QByteArray() << ListFileStatus::NotAList << none << none << none;
    QTest::newRow("text of another kind") << QByteArray("{\"Base\": \"OKVED\"}\n")
                                          << ListFileStatus::NotAList << none << none << none;
    QByteArray binary;
    // A repeatable run of 4096 bytes that is not text.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 37) & 0xFF);
    QTest::newRow("binary") << binary << ListFileStatus::NotAList << none << none << none;
    // The same bytes after a valid header make the file Damaged, and the log names Unselect.
    QTest::newRow("binary with a list header")
        << QByteArray("[List]\nBase=OKVED\nUnselect=") + binary << ListFileStatus::Damaged << none
        << none << u("Unselect");
    // A list with no sets, or only empty ones, is Empty rather than Read.
    QTest::newRow("no sets") << QByteArray("[List]\nBase=OKVED\n") << ListFileStatus::Empty << none
                             << none << none;
    QTest::newRow("empty sets") << QByteArray("[List]\nBase=OKVED\nUnselect=\nSelect=\n")
                                << ListFileStatus::Empty << none << none << none;
    QTest::newRow("blanks around values")
        << QByteArray("[List]\r\nBase = OKVED \r\nUnselect = ('1','2') \r\n")
        << ListFileStatus::Read << u("('1','2')") << none << none;
    QTest::newRow("long value with blanks")
        << QByteArray("[List]\nBase=OKVED\nUnselect = ") + test::longSet(300, u("7")).toUtf8() +
               "  \n"
        << ListFileStatus::Read << test::longSet(300, u("7")) << none << none;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[List]\nBase=OKVED\nSelect=('9')\n")
                                     << ListFileStatus::Read << none << u("('9')") << none;
    // Keys in small letters, the long set among them, as the settings reader takes them.
    QTest::newRow("keys in small letters, a long set")
        << QByteArray("[list]\r\nbase=OKVED\r\nunselect=") + test::longSet(300, u("7")).toUtf8() +
               "\r\nselect=('9')\r\n"
        << ListFileStatus::Read << test::longSet(300, u("7")) << u("('9')") << none;
    // Only the section "List" counts, wherever it stands.
    QTest::newRow("an earlier section with the same keys")
        << QByteArray("[Old]\r\nBase=OKPD\r\nUnselect=('old')\r\nSelect=('old')\r\n"
                      "[List]\r\nBase=OKVED\r\nUnselect=('1')\r\n") +
               QByteArray("Select=") + test::longSet(300, u("S")).toUtf8() + "\r\n"
        << ListFileStatus::Read << u("('1')") << test::longSet(300, u("S")) << none;
    QTest::newRow("a later section with the same keys")
        << QByteArray("[List]\r\nBase=OKVED\r\nUnselect=('1')\r\n[Old]\r\nSelect=('old')\r\n")
        << ListFileStatus::Read << u("('1')") << none << none;
    // Every kind of line end ends a line.
    QTest::newRow("lone CR line ends")
        << QByteArray("[List]\rBase=OKVED\rUnselect=('1')\rSelect=('2')\r") << ListFileStatus::Read
        << u("('1')") << u("('2')") << none;
    QTest::newRow("a lone CR among CR LF line ends")
        << QByteArray("[List]\r\nBase=OKVED\r\nUnselect=('1')\rSelect=('2')\r\n")
        << ListFileStatus::Read << u("('1')") << u("('2')") << none;
    // Text after the closing bracket makes Unselect damaged, yet Select is still read: one bad key
    // does not drop the other.
    QTest::newRow("statement in a set")
        << QByteArray("[List]\nBase=OKVED\nUnselect=('1') OR 1=1 OR K_O_D IN ('2')\n"
                      "Select=('3')\n")
        << ListFileStatus::Damaged << none << u("('3')") << u("Unselect");
    // Only the first 2500 bytes of a longer set, so Select is unfinished and damaged while
    // Unselect is kept.
    QTest::newRow("cut long set") << QByteArray("[List]\nBase=OKVED\nUnselect=('1')\nSelect=") +
                                         test::longSet(300, u("7")).toUtf8().left(2500) + "\n"
                                  << ListFileStatus::Damaged << u("('1')") << none << u("Select");
    QTest::newRow("line break in a code")
        << QByteArray("[List]\nBase=OKVED\nUnselect=('1\n2')\n") << ListFileStatus::Damaged << none
        << none << u("Unselect");
}

void TestListFile::otherFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ListFileStatus, status);
    QFETCH(QString, unmarked);
    QFETCH(QString, marked);
    QFETCH(QString, logged);

    const QString file = path(u("other.lst"));
    QVERIFY(writeBytes(file, bytes));
    const ListFileSets sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.status, status);
    QCOMPARE(sets.unmarked, unmarked);
    QCOMPARE(sets.marked, marked);
    // When nothing is damaged the log must not exist. Otherwise it quotes the key and names the
    // file.
    const QString log = errorLog();
    if (logged.isEmpty()) {
        QCOMPARE(log, QString());
    } else {
        QVERIFY2(log.contains(u("\"") + logged + u("\" is not a list of codes")), qPrintable(log));
        QVERIFY(log.contains(file));
    }
}

void TestListFile::unreadable()
{
    // A missing file and a folder named like a list both give Unreadable with both sets empty.
    const ListFileSets missing = ReadListFile(path(u("missing.lst")), u("OKVED"));
    QCOMPARE(missing.status, ListFileStatus::Unreadable);
    QVERIFY(missing.unmarked.isEmpty() && missing.marked.isEmpty());

    QVERIFY(QDir::current().mkdir(u("folder.lst")));
    const ListFileSets folder = ReadListFile(path(u("folder.lst")), u("OKVED"));
    QCOMPARE(folder.status, ListFileStatus::Unreadable);
    QVERIFY(folder.unmarked.isEmpty() && folder.marked.isEmpty());
}

void TestListFile::hugeLine()
{
    const QString file = path(u("huge.lst"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Select comes before an Unselect of 50 MiB of '5' with no closing quote. The reader marks the
    // file Damaged, drops Unselect and still returns Select.
    f.write("[List]\nBase=OKVED\nSelect=('1')\nUnselect=('");
    const QByteArray chunk(1 << 20, '5');
    for (int i = 0; i < 50; ++i)
        f.write(chunk);
    f.write("\n");
    f.close();

    const ListFileSets sets = ReadListFile(file, u("OKVED"));
    QCOMPARE(sets.status, ListFileStatus::Damaged);
    QCOMPARE(sets.unmarked, QString());
    QCOMPARE(sets.marked, u("('1')"));
}

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_listfile.moc"
