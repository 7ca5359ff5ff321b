// Loading a saved list into the working list by the four operations, the catalogue window's
// texts, and the search for a row by its file name.

#include "catalog/catalogueactions.h"
#include "catalog/listfile.h"
#include "classifier/classifiers.h"
#include "fakewindowhost.h"
#include "platform/utf8.h"
#include "testfiles.h"
#include "worklist/codeset.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Appends each code, in the order given, to a CodeSetBuilder and returns its string, which is the
// form WriteListFile takes for the unmarked and marked sets of a saved list.
QString setOf(const QStringList& codes)
{
    CodeSetBuilder b;
    for (const QString& c : codes)
        b.append(c);
    return b.take();
}

// The working list {A 01.1*, A 01.2*, B 05.1} (* marked), captured into its sets as the main
// window does before it shows the catalogue.
void prepareWorkingList(SessionFixture& f)
{
    // CaptureCodeSets runs after showList so that the captured sets hold this list and its two
    // marks; LoadList then combines those sets with the file's sets.
    showList(f, codes({"A 01.1", "A 01.2", "B 05.1"}), codes({"A 01.1", "A 01.2"}));
    f.session.list.CaptureCodeSets();
}

// What a load shows after the list is rebuilt from the combined sets.
const QStringList kCardAfterALoad{u("ShowCurrentCode"), u("RefreshNamesPanel")};

} // namespace

// Registers ListOperation with Qt's meta-type system so it can be a QTest data column and be read
// back by QFETCH.
Q_DECLARE_METATYPE(ListOperation)

class TestListLoad : public QObject
{
    Q_OBJECT

  private slots:
    // QtTest runs each slot named X once for every row that X_data adds, and the slot reads that
    // row's columns with QFETCH.
    void operations_data();
    void operations();
    void fileThatCannotBeLoaded_data();
    void fileThatCannotBeLoaded();
    void texts();
    void findByName_data();
    void findByName();
    void codesOfAList();
};

// Each row writes the saved list under base, loads it with mode, and gives the expected
// resultNotEmpty flag and the codes listed and marked afterwards, written in code order. Union
// gives five codes; the marks are the working list's A 01.1 and A 01.2 plus the saved A 02.
// Intersect keeps A 01.2 and B 05.1, the only codes in both lists. Exclude drops every saved code,
// marked or not, and leaves A 01.1.
void TestListLoad::operations_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("savedUnmarked");
    QTest::addColumn<QStringList>("savedMarked");
    QTest::addColumn<ListOperation>("mode");
    QTest::addColumn<bool>("notEmpty");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("marked");

    // The working list is {A 01.1*, A 01.2*, B 05.1}; the saved list {A 01.2, B 05.1, C, A 02*}.
    const QStringList un = codes({"A 01.2", "B 05.1", "C"});
    const QStringList mk = codes({"A 02"});
    const QString okved = u("OKVED");
    QTest::newRow("replace: the saved list with its own marks")
        << okved << un << mk << ListOperation::Replace << true
        << codes({"A 01.2", "A 02", "B 05.1", "C"}) << codes({"A 02"});
    QTest::newRow("union: saved codes added, saved marked codes come marked")
        << okved << un << mk << ListOperation::Union << true
        << codes({"A 01.1", "A 01.2", "A 02", "B 05.1", "C"})
        << codes({"A 01.1", "A 01.2", "A 02"});
    QTest::newRow("intersect: the working list's marks stay, the saved ones play no part")
        << okved << un << mk << ListOperation::Intersect << true << codes({"A 01.2", "B 05.1"})
        << codes({"A 01.2"});
    QTest::newRow("exclude: the working list's marks stay")
        << okved << un << mk << ListOperation::Exclude << true << codes({"A 01.1"})
        << codes({"A 01.1"});
    // A list written by hand: its codes as users type them are read as "Найти код" reads them.
    QTest::newRow("replace: codes spelled as typed")
        << okved << codes({"01.2", "b05.1", "С", "A 01.2"}) << codes({"a02"})
        << ListOperation::Replace << true << codes({"A 01.2", "A 02", "B 05.1", "C"})
        << codes({"A 02"});
    // An empty result does not fail the load: resultNotEmpty is false and the list and its marks
    // stay as they were. Here the saved C is not in the working list.
    QTest::newRow("intersect with nothing in common: the list as it was")
        << okved << codes({"C"}) << QStringList() << ListOperation::Intersect << false
        << codes({"A 01.1", "A 01.2", "B 05.1"}) << codes({"A 01.1", "A 01.2"});
    // The saved B 05.1 and A 01.1, with the marked A 01.2, cover all three working codes, so
    // excluding them would leave nothing.
    QTest::newRow("exclude of every code: the list as it was")
        << okved << codes({"B 05.1", "A 01.1"}) << codes({"A 01.2"}) << ListOperation::Exclude
        << false << codes({"A 01.1", "A 01.2", "B 05.1"}) << codes({"A 01.1", "A 01.2"});
}

void TestListLoad::operations()
{
    QFETCH(QString, base);
    QFETCH(QStringList, savedUnmarked);
    QFETCH(QStringList, savedMarked);
    QFETCH(ListOperation, mode);
    QFETCH(bool, notEmpty);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, marked);

    // host is the window host that LoadList reports to; f.host is the session's own host, and its
    // calls show how the card was refreshed.
    SessionFixture f(OKVED, smallOkved());
    FakeWindowHost host(f);
    const QString file = f.dir.filePath(u("saved.lst"));
    QVERIFY(WriteListFile(file, base, u("saved"), setOf(savedUnmarked), setOf(savedMarked)));
    prepareWorkingList(f);
    // Clearing here means host.calls holds only what LoadList records.
    host.calls.clear();

    // The classifier passed here agrees with the base each row writes; the rows with another base
    // are in fileThatCannotBeLoaded.
    const ListLoad load = LoadList(host, file, u("OKVED"), mode);
    QVERIFY(load.loaded);
    QCOMPARE(load.message, QString());
    QCOMPARE(load.resultNotEmpty, notEmpty);
    // Even the two rows whose result is empty reopen the list once and refresh the card the same
    // way.
    QCOMPARE(host.calls, QStringList{u("list reopened")});
    QCOMPARE(f.host.calls, kCardAfterALoad);
    QCOMPARE(f.codes(), listed);
    QCOMPARE(f.markedCodes(), marked);
    CHECK_MARKS(f);
    // A load leaves a non-null stateBefore; fileThatCannotBeLoaded checks that it stays null when
    // nothing loads.
    QVERIFY(f.session.list.stateBefore() != nullptr);
    QVERIFY(f.host.prompts.log.isEmpty());
    // The list before the load is the undo snapshot.
    QVERIFY(f.session.list.undoAvailable());
    // Whatever the mode, undo gives back the list and marks that prepareWorkingList set up.
    f.commands.undo();
    QCOMPARE(f.codes(), codes({"A 01.1", "A 01.2", "B 05.1"}));
    QCOMPARE(f.markedCodes(), codes({"A 01.1", "A 01.2"}));
}

void TestListLoad::fileThatCannotBeLoaded_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: the path is a folder
    QTest::addColumn<QString>("message");  // %1 stands for the file

    // Every expected message ends with this line after a CR LF; the test fills %1 with the file
    // path through arg.
    const QString notLoaded = u("\r\nСписок не загружен");
    QTest::newRow("a folder, not a file")
        << QByteArray() << u("Файл %1 не удается прочитать.") + notLoaded;
    QTest::newRow("a quote inside a code")
        << QByteArray("[List]\r\nBase=OKVED\r\nUnselect=('C','A'B')\r\nSelect=\r\n")
        << u("Файл %1 поврежден: в нем нет правильного списка кодов.") + notLoaded;
    QTest::newRow("a marked set that is not a set")
        << QByteArray("[List]\r\nBase=OKVED\r\nUnselect=('C')\r\nSelect=DROP TABLE OKVED\r\n")
        << u("Файл %1 поврежден: в нем нет правильного списка кодов.") + notLoaded;
    // A base that names another known classifier puts that classifier's display name into the
    // message.
    QTest::newRow("another classifier's list")
        << QByteArray("[List]\r\nBase=OKPD\r\nUnselect=('A 01.2','C')\r\nSelect=('B')\r\n")
        << u("Список в файле %1 относится к другому классификатору «ОКПД».") + notLoaded;
    // The lower-case base is still recognised, so the base is matched regardless of letter case.
    QTest::newRow("another classifier's, in small letters")
        << QByteArray("[List]\r\nBase=tnvd\r\nUnselect=('C')\r\n")
        << u("Список в файле %1 относится к другому классификатору «ТН ВЭД СНГ».") + notLoaded;
    QTest::newRow("no classifier named") << QByteArray("[List]\r\nUnselect=('A 01.2','C')\r\n")
                                         << u("В файле %1 не указан классификатор.") + notLoaded;
    // A base that is not a known classifier name gives the same message as no base at all.
    QTest::newRow("an unknown classifier named")
        << QByteArray("[List]\r\nBase=OKVED 2\r\nUnselect=('A 01.2','C')\r\n")
        << u("В файле %1 не указан классификатор.") + notLoaded;
    QTest::newRow("no section List") << QByteArray("[Work]\r\nBase=OKVED\r\nList=('C')\r\n")
                                     << u("Файл %1 не является файлом списка.") + notLoaded;
    // Both sets are present but empty, which gets its own message.
    QTest::newRow("no codes") << QByteArray("[List]\r\nBase=OKVED\r\nUnselect=\r\nSelect=\r\n")
                              << u("В файле %1 нет ни одного кода.") + notLoaded;
}

// Whatever the mode, a file that gives no codes changes nothing and says why.
void TestListLoad::fileThatCannotBeLoaded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    TemporaryCurrentDir cwd; // the error log lands there
    QVERIFY(cwd.isValid());
    SessionFixture f(OKVED, smallOkved());
    FakeWindowHost host(f);
    const QString file = f.dir.filePath(u("saved.lst"));
    // With no bytes, a folder is made at the path, so the name exists but cannot be read as a
    // file.
    if (bytes.isEmpty())
        QVERIFY(QDir(f.dir.path()).mkdir(u("saved.lst")));
    else
        QVERIFY(writeBytes(file, bytes));
    prepareWorkingList(f);
    host.calls.clear();
    // Undo is switched off first, so the check inside the loop shows that a failed load leaves it
    // off.
    f.session.list.setUndoAvailable(false);

    // A failed load changes nothing, so each mode starts from the same working list and must give
    // the same message.
    for (ListOperation mode : {ListOperation::Replace, ListOperation::Union,
                               ListOperation::Intersect, ListOperation::Exclude}) {
        const ListLoad load = LoadList(host, file, u("OKVED"), mode);
        QVERIFY(!load.loaded);
        QCOMPARE(load.message, message.arg(file));
        // Nothing changed: no snapshot, the same list with its marks, the card not touched.
        QVERIFY(host.calls.isEmpty());
        QVERIFY(f.host.calls.isEmpty());
        QVERIFY(f.session.list.stateBefore() == nullptr);
        QVERIFY(!f.session.list.undoAvailable());
        QCOMPARE(f.codes(), codes({"A 01.1", "A 01.2", "B 05.1"}));
        QCOMPARE(f.markedCodes(), codes({"A 01.1", "A 01.2"}));
    }
    // Viewing says the same.
    QCOMPARE(readListForView(file, u("OKVED")).message, message.arg(file));
}

void TestListLoad::texts()
{
    CatalogueRow row;
    row.Path = u("/home/u/списки");
    row.Name = u("зерно");
    row.Ext = u("lst");
    row.CreateDate = u("05.03.2024");
    row.CreateTime = u("9:07:03");
    row.CodeNum = 120;
    row.SelCodeNum = 7;
    row.Comment = u("Зерновые, без риса");
    // The header fields are separated by three blanks and end with a blank before the CR LF. The
    // two count labels are padded so that their colons line up, and the comment line has no line
    // break after it.
    QCOMPARE(catalogueRowInfo(row), u("/home/u/списки   зерно.lst   05.03.2024   9:07:03   \r\n"
                                      " Кодов      всего:   120\r\n"
                                      "       отмеченных:   7\r\n"
                                      "Комментарий:   Зерновые, без риса"));

    // A zero count still shows the number. The kind chooses the noun used in the count, not-found
    // and missing-file texts.
    QCOMPARE(catalogueCountText(CatalogueKind::List, 0), u("Количество списков: 0"));
    QCOMPARE(catalogueCountText(CatalogueKind::Report, 12), u("Количество отчетов: 12"));
    QCOMPARE(catalogueNotFoundMessage(CatalogueKind::Report), u("Отчет не найден"));
    QCOMPARE(missingFileQuestion(CatalogueKind::List),
             u("Список был удален с диска вручную.\r\nУдалить его из каталога?"));
    QCOMPARE(deleteFileQuestion(u("/a/b.lst")), u("Удалить файл /a/b.lst ?"));
    QCOMPARE(loadModeText(ListOperation::Exclude), u("Режим: Исключить"));
}

void TestListLoad::findByName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");

    // row is the expected index returned by findCatalogueRow, or -1 when nothing matches. Matching
    // ignores case for Cyrillic and Latin letters, including Ё against ё, and needs the whole
    // name.
    QTest::newRow("as stored") << u("Зерно") << 1;
    QTest::newRow("other capitals, Cyrillic") << u("зЕРНО") << 1;
    QTest::newRow("other capitals, Latin and Ё") << u("ЁЛКИ-list") << 2;
    // ovoschi equals both row 0 and row 3 when case is ignored, and the lower index wins.
    QTest::newRow("the first of two equal names") << u("ovoschi") << 0;
    QTest::newRow("a part of a name is not the name") << u("Зер") << -1;
    QTest::newRow("the extension is not part of the name") << u("Зерно.lst") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestListLoad::findByName()
{
    QFETCH(QString, typed);
    QFETCH(int, row);

    // Only Name is set on these rows, so nothing else can take part in the match.
    std::vector<CatalogueRow> rows(4);
    rows[0].Name = u("Ovoschi");
    rows[1].Name = u("Зерно");
    rows[2].Name = u("ёлки-List");
    rows[3].Name = u("ovoschi");
    QCOMPARE(findCatalogueRow(rows, typed), row);
}

void TestListLoad::codesOfAList()
{
    // Codes come out in written order, the first set before the second and without sorting: b, a,
    // then c. An empty set text adds nothing.
    QCOMPARE(listFileCodes(u("('b','a')"), u("('c')")), codes({"b", "a", "c"}));
    QCOMPARE(listFileCodes(QString(), u("('c','d')")), codes({"c", "d"}));
    QCOMPARE(listFileCodes(QString(), QString()), QStringList());
}

QTEST_GUILESS_MAIN(TestListLoad)
#include "tst_listload.moc"
