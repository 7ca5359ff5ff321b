/*
 * Tests HierarchyPath, which fills nine rows of title, code and name for the ancestors of the code
 * being shown, with level n in row n - 1. An in-memory OKPD slice is loaded, holding skipped
 * levels, siblings and a missing parent. Then show is called with a code's own level, parent and
 * name, as the list's current row would supply them. Counting statements around each call shows
 * when show walks up through parents and when it reuses rows kept from the previous call. A small
 * CSV reader loads the shared OKPD file, when present, to repeat the checks on real data.
 */
#include "card/hierarchypath.h"
#include "classifier/classifiers.h"
#include "platform/db/database.h"
#include "platform/utf8.h"

#include <QFile>
#include <QtTest>

using namespace ravk;

namespace
{

// Table name handed to every show call; both the fixture and the real data load into OKPD.
const QString kTable = QStringLiteral("OKPD");

// One fixture row: code, NUM_UR level, REL_KOD parent (empty for sections) and INTERPRET name.
struct Code {
    const char* code;
    int level;
    const char* parent;
    const char* name;
};

// A slice of OKPD: sections at level 1, no level 2 under A (a class hangs from its section with
// a level skipped), a full chain down to level 9, a level-5 code hanging directly from a level-3
// one, a section D with a level-2 subsection, and a code whose parent does not exist.
const Code kCodes[] = {
    {"A", 1, "", "Продукция сельского хозяйства"},
    {"01", 3, "A", "Продукция и услуги сельского хозяйства"},
    {"01.1", 4, "01", "Культуры однолетние"},
    {"01.11", 5, "01.1", "Культуры зерновые"},
    {"01.12", 5, "01.1", "Рис"},
    {"01.11.1", 6, "01.11", "Пшеница"},
    {"01.11.11", 7, "01.11.1", "Пшеница твердая"},
    {"01.11.11.110", 8, "01.11.11", "Пшеница озимая твердая"},
    {"01.11.11.111", 9, "01.11.11.110", "Зерно озимой твердой пшеницы"},
    {"01.11.11.112", 9, "01.11.11.110", "Семена озимой твердой пшеницы"},
    {"02", 3, "A", "Продукция лесоводства"},
    {"02.1", 4, "02", "Лесоматериалы"},
    {"02.10", 5, "02", "Деревья лесные"},
    {"02.20", 5, "02", "Лесоматериалы необработанные"},
    {"D", 1, "", "Продукция обрабатывающих производств"},
    {"DA", 2, "D", "Продукты пищевые"},
    {"15", 3, "DA", "Мясо"},
    {"15.1", 4, "15", "Мясо и субпродукты"},
    {"99.1", 4, "99", "Код без родителя"},
};

void createTable(Database& db)
{
    // The six columns follow the header of the shared OKPD.csv, which realOkpdPaths checks, so
    // insertRow serves both sources.
    db.exec(u("CREATE TABLE OKPD(K_O_D TEXT, NUM_UR INTEGER, REL_KOD TEXT, INTERPRET TEXT, "
              "Include TEXT, Exclude TEXT)"));
}

void insertRow(Statement& insert, const QStringList& fields)
{
    // Parameters are numbered from 1. Fields past the end of the list bind as null, so fixture
    // rows leave Include and Exclude null and short CSV records are padded.
    for (int i = 0; i < 6; ++i)
        insert.bind(i + 1, i < fields.size() ? QVariant(fields[i]) : QVariant());
    insert.step();
    // Reset lets the same prepared insert run for the next row.
    insert.reset();
}

void openFixture(Database& db)
{
    db.openMemory();
    createTable(db);
    Statement insert(db, u("INSERT INTO OKPD VALUES (?, ?, ?, ?, ?, ?)"));
    for (const Code& c : kCodes) {
        // The level goes in as text; only the first four columns are given.
        insertRow(insert, {u(c.code), QString::number(c.level), u(c.parent), u(c.name)});
    }
}

const Code& find(const char* code)
{
    // Linear search of kCodes by string content. A code missing from the fixture stops the run
    // through qFatal, so the return after it is not reached.
    for (const Code& c : kCodes) {
        if (qstrcmp(c.code, code) == 0)
            return c;
    }
    qFatal("fixture has no code %s", code);
    return kCodes[0];
}

// Shows a fixture code as the current row of the list would present it.
void showCode(HierarchyPath& path, const Database& db, const char* code)
{
    const Code& c = find(code);
    // Passes the fixture code's own level, parent and name, so only the ancestors above it need
    // lookups.
    path.show(db, kTable, OKPD, u(c.code), c.level, u(c.parent), u(c.name));
}

// Column `column` of every row, for comparing a whole path at once.
QStringList columnOf(const HierarchyPath& path, int column)
{
    // Column 0 holds level titles, column 1 codes and column 2 names, as the tests below read
    // them.
    QStringList cells;
    for (int r = 0; r < HierarchyPath::kRows; ++r)
        cells << path.cell(r, column);
    return cells;
}

QStringList titlesUpTo(int level)
{
    // For level 2 this gives the first two OKPD titles followed by seven empty strings, matching a
    // path whose lower rows were emptied.
    QStringList titles = levelTitles(OKPD).mid(0, level);
    while (titles.size() < HierarchyPath::kRows)
        titles << QString();
    return titles;
}

// Minimal RFC 4180 reader: quoted fields may hold commas, doubled quotes and line breaks; records
// end with CRLF or LF.
QList<QStringList> readCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    // `quoted` holds between an opening quote and its closing quote. `recordStarted` tells whether
    // the current line produced anything, so a last line without a newline is not lost.
    bool quoted = false;
    bool recordStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Inside quotes a doubled quote adds one quote and skips the second. A single
                // quote ends the quoted part, and later characters still join the same field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"')) {
            quoted = true;
            recordStarted = true;
        } else if (ch == QLatin1Char(',')) {
            fields << field;
            field.clear();
            recordStarted = true;
        } else if (ch == QLatin1Char('\r')) {
            // Outside quotes a carriage return is dropped, so CRLF and LF end a record alike;
            // inside quotes it is kept as part of the field.
            continue;
        } else if (ch == QLatin1Char('\n')) {
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
            recordStarted = false;
        } else {
            field += ch;
            recordStarted = true;
        }
    }
    // Text ending in a newline adds no empty record. A trailing "03," gives the record 03 with an
    // empty second field.
    if (recordStarted) {
        fields << field;
        records << fields;
    }
    return records;
}

} // namespace

class TestHierarchyPath : public QObject
{
    Q_OBJECT

  private slots:
    void levelOneCodeEmptiesEveryOtherRow();
    void fullWalkFillsEveryLevel();
    void levelTwoLooksUpTheSectionOnly();
    void skippedLevelShowsAnEmptyRow();
    void siblingMoveRunsNoStatement();
    void levelFiveUnderLevelThree();
    void brokenParentEmptiesTheRowsAbove();
    void levelOutsideRangeKeepsThePath_data();
    void levelOutsideRangeKeepsThePath();
    void csvReaderHandlesQuotedFields();
    void realOkpdPaths();
};

void TestHierarchyPath::levelOneCodeEmptiesEveryOtherRow()
{
    Database db;
    openFixture(db);
    HierarchyPath path;
    // Filling every row first shows that the level-1 call empties rows it did not write.
    showCode(path, db, "01.11.11.111");

    // Whatever REL_KOD holds, a level-1 code needs no lookup.
    const int before = db.statementCount();
    path.show(db, kTable, OKPD, u("D"), 1, u("no such code"),
              u("Продукция обрабатывающих производств"));
    QCOMPARE(db.statementCount(), before);

    // A level-n code sits in row n - 1, so level 1 lands in row 0.
    QCOMPARE(path.viewerRow(), 0);
    QCOMPARE(path.rowCount(), 9);
    QCOMPARE(columnOf(path, 0), titlesUpTo(1)); // the titles of the lower rows are gone
    QCOMPARE(columnOf(path, 1), (QStringList{u("D"), {}, {}, {}, {}, {}, {}, {}, {}}));
    QCOMPARE(path.cell(0, 2), u("Продукция обрабатывающих производств"));
    for (int r = 1; r < HierarchyPath::kRows; ++r)
        QVERIFY2(path.cell(r, 2).isEmpty(), qPrintable(QString::number(r)));
}

void TestHierarchyPath::fullWalkFillsEveryLevel()
{
    Database db;
    openFixture(db);
    HierarchyPath path;
    const int before = db.statementCount();
    showCode(path, db, "01.11.11.111");

    QVERIFY(db.statementCount() - before <= 8); // at most level - 1 lookups
    QCOMPARE(path.viewerRow(), 8);
    // Row 1 stays empty because A's child 01 is at level 3; the fixture has no level 2 under A.
    QCOMPARE(columnOf(path, 1),
             (QStringList{u("A"), QString(), u("01"), u("01.1"), u("01.11"), u("01.11.1"),
                          u("01.11.11"), u("01.11.11.110"), u("01.11.11.111")}));
    QCOMPARE(path.cell(0, 2), u("Продукция сельского хозяйства"));
    QCOMPARE(path.cell(4, 2), u("Культуры зерновые"));
    QCOMPARE(path.cell(8, 2), u("Зерно озимой твердой пшеницы"));
    // The bottom row's title is the ninth OKPD title, even though this walk skipped level 2.
    QCOMPARE(path.cell(8, 0), u("Подкатегория"));
}

void TestHierarchyPath::levelTwoLooksUpTheSectionOnly()
{
    Database db;
    openFixture(db);
    HierarchyPath path;
    showCode(path, db, "01.11");

    const int before = db.statementCount();
    showCode(path, db, "DA");
    // A level-2 code needs only its section, so one statement fills row 0.
    QCOMPARE(db.statementCount() - before, 1);
    QCOMPARE(columnOf(path, 1), (QStringList{u("D"), u("DA"), {}, {}, {}, {}, {}, {}, {}}));
    QCOMPARE(columnOf(path, 0), titlesUpTo(2));
    QCOMPARE(path.cell(0, 2), u("Продукция обрабатывающих производств"));

    // With a level-2 parent on the way the walk fills row 1 as well.
    showCode(path, db, "15.1");
    QCOMPARE(columnOf(path, 1),
             (QStringList{u("D"), u("DA"), u("15"), u("15.1"), {}, {}, {}, {}, {}}));
    QCOMPARE(path.cell(1, 2), u("Продукты пищевые"));
    QCOMPARE(path.cell(0, 2), u("Продукция обрабатывающих производств"));
}

void TestHierarchyPath::skippedLevelShowsAnEmptyRow()
{
    Database db;
    openFixture(db);
    HierarchyPath path;
    showCode(path, db, "15.1"); // a path that does fill row 1
    showCode(path, db, "01");

    // 01 is level 3, so it lands in row 2; row 1, filled by the previous call, has to be cleared.
    QCOMPARE(path.viewerRow(), 2);
    QCOMPARE(columnOf(path, 1), (QStringList{u("A"), {}, u("01"), {}, {}, {}, {}, {}, {}}));
    // Row 1 is empty, its title included.
    QCOMPARE(path.cell(1, 0), QString());
    QCOMPARE(path.cell(1, 2), QString());
    QCOMPARE(path.cell(0, 0), u("Раздел"));
    QCOMPARE(path.cell(2, 0), u("Класс"));
    QCOMPARE(path.cell(0, 2), u("Продукция сельского хозяйства"));
}

void TestHierarchyPath::siblingMoveRunsNoStatement()
{
    Database db;
    openFixture(db);
    HierarchyPath path;
    showCode(path, db, "01.11.11.111");
    const QStringList codesBefore = columnOf(path, 1);

    // Same parent as the previous code: rows 0 to 7 are reused as they stand, and only row 8 is
    // replaced.
    const int before = db.statementCount();
    showCode(path, db, "01.11.11.112");
    QCOMPARE(db.statementCount(), before);

    QStringList expected = codesBefore;
    expected[8] = u("01.11.11.112");
    QCOMPARE(columnOf(path, 1), expected);
    QCOMPARE(path.cell(8, 2), u("Семена озимой твердой пшеницы"));
    QCOMPARE(path.cell(7, 2), u("Пшеница озимая твердая"));

    // Going back to the parent's own level is no sibling move: its rows below are emptied.
    showCode(path, db, "01.11.11.110");
    // The parent's own ancestors are already in rows 0 to 6, so showing it also runs no statement.
    QCOMPARE(db.statementCount(), before);
    QCOMPARE(path.cell(8, 1), QString());
    QCOMPARE(path.cell(8, 0), QString());
}

void TestHierarchyPath::levelFiveUnderLevelThree()
{
    Database db;
    openFixture(db);
    HierarchyPath path;
    showCode(path, db, "01.11"); // another level-3 grouping

    // 02.10 hangs from the level-3 code 02, so row 2 holds 02 and the walk clears row 3.
    showCode(path, db, "02.10");
    QCOMPARE(columnOf(path, 1), (QStringList{u("A"), {}, u("02"), {}, u("02.10"), {}, {}, {}, {}}));
    QCOMPARE(path.cell(3, 0), QString()); // the skipped level, title included
    QCOMPARE(path.cell(3, 2), QString());
    QCOMPARE(path.cell(2, 2), u("Продукция лесоводства"));

    // A level-5 sibling under the same level-3 parent: its parent stands in row 2, not in row 3,
    // and the rows above are still kept without a lookup.
    const int before = db.statementCount();
    showCode(path, db, "02.20");
    QCOMPARE(db.statementCount(), before);
    QCOMPARE(columnOf(path, 1), (QStringList{u("A"), {}, u("02"), {}, u("02.20"), {}, {}, {}, {}}));
    QCOMPARE(path.cell(3, 2), QString());
    // Titles are rewritten on every call; only the walk empties a skipped row's title.
    QCOMPARE(path.cell(3, 0), u("Подкласс"));
}

void TestHierarchyPath::brokenParentEmptiesTheRowsAbove()
{
    Database db;
    openFixture(db);
    HierarchyPath path;
    showCode(path, db, "01.11");

    // The parent 99 is not in the table, so the walk finds nothing above row 3.
    showCode(path, db, "99.1");
    QCOMPARE(path.viewerRow(), 3);
    QCOMPARE(columnOf(path, 1), (QStringList{{}, {}, {}, u("99.1"), {}, {}, {}, {}, {}}));
    QCOMPARE(columnOf(path, 2),
             (QStringList{{}, {}, {}, u("Код без родителя"), {}, {}, {}, {}, {}}));
    // Rows 1 and 2 were emptied by the walk; row 0 keeps its title and shows an empty code.
    QCOMPARE(columnOf(path, 0),
             (QStringList{u("Раздел"), {}, {}, u("Подкласс"), {}, {}, {}, {}, {}}));

    // A level-2 code with a broken parent: row 0 is empty as well.
    path.show(db, kTable, OKPD, u("ZZ"), 2, u("Z"), u("Сирота"));
    QCOMPARE(path.cell(0, 1), QString());
    QCOMPARE(path.cell(0, 2), QString());
    QCOMPARE(path.cell(1, 1), u("ZZ"));
}

void TestHierarchyPath::levelOutsideRangeKeepsThePath_data()
{
    // 0, 10 and -1 all fall outside levels 1 to 9.
    QTest::addColumn<int>("level");
    QTest::newRow("0") << 0;
    QTest::newRow("10") << 10;
    QTest::newRow("negative") << -1;
}

void TestHierarchyPath::levelOutsideRangeKeepsThePath()
{
    QFETCH(int, level);
    Database db;
    openFixture(db);
    HierarchyPath path;
    showCode(path, db, "01.11.11.111");
    const QStringList codes = columnOf(path, 1);
    const QStringList names = columnOf(path, 2);

    // Shown under another classifier's titles: only the titles change.
    const int before = db.statementCount();
    // A different classifier and a parent that exists, yet no lookup runs and the rows keep the
    // previous path.
    path.show(db, kTable, OKVED, u("X"), level, u("A"), u("name"));
    QCOMPARE(db.statementCount(), before);
    QCOMPARE(path.viewerRow(), 8);
    QCOMPARE(columnOf(path, 1), codes);
    QCOMPARE(columnOf(path, 2), names);
    // Expected titles are OKVED's own, then OKPD's from the index where OKVED's list ends, since
    // show rewrites only as many titles as that classifier has.
    QStringList titles = levelTitles(OKVED);
    titles << levelTitles(OKPD).mid(titles.size());
    QCOMPARE(columnOf(path, 0), titles);
}

void TestHierarchyPath::csvReaderHandlesQuotedFields()
{
    // Header, a quoted comma, a quoted field with CRLF and doubled quotes followed by an empty
    // field, and a last record with no line break.
    const QString text = u("K_O_D,NAME\r\n01,\"a, b\"\r\n02,\"line1\r\nline2 \"\"q\"\"\",\r\n03,");
    const QList<QStringList> rows = readCsv(text);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1], (QStringList{u("01"), u("a, b")}));
    QCOMPARE(rows[2], (QStringList{u("02"), u("line1\r\nline2 \"q\""), QString()}));
    QCOMPARE(rows[3], (QStringList{u("03"), QString()}));
}

void TestHierarchyPath::realOkpdPaths()
{
    QFile file(QStringLiteral(RAVK_SHARED_DATA_DIR "/okpd2014/OKPD.csv"));
    // Without the shared data the test is skipped rather than failed.
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("the shared OKPD data is not available");
    const QList<QStringList> rows = readCsv(QString::fromUtf8(file.readAll()));
    // The header must match createTable's column order, since rows are inserted by position.
    QCOMPARE(rows.value(0), (QStringList{u("K_O_D"), u("NUM_UR"), u("REL_KOD"), u("INTERPRET"),
                                         u("Include"), u("Exclude")}));

    Database db;
    db.openMemory();
    createTable(db);
    // One transaction wraps the bulk insert; the insert statement goes out of scope before COMMIT
    // runs.
    db.exec(u("BEGIN"));
    {
        Statement insert(db, u("INSERT INTO OKPD VALUES (?, ?, ?, ?, ?, ?)"));
        for (qsizetype i = 1; i < rows.size(); ++i)
            insertRow(insert, rows[i]);
    }
    // An index on K_O_D serves the parent lookups by code.
    db.exec(u("COMMIT; CREATE INDEX okpd_code ON OKPD(K_O_D)"));
    QCOMPARE(db.scalar(u("SELECT count(*) FROM OKPD")).toInt(), 19475);

    HierarchyPath path;
    // The same deep code as in the fixture, now checked against the real names.
    path.show(db, kTable, OKPD, u("01.11.11.111"), 9, u("01.11.11.110"),
              u("Зерно озимой твердой пшеницы"));
    QCOMPARE(columnOf(path, 1),
             (QStringList{u("A"), QString(), u("01"), u("01.1"), u("01.11"), u("01.11.1"),
                          u("01.11.11"), u("01.11.11.110"), u("01.11.11.111")}));
    QCOMPARE(path.cell(0, 2), u("ПРОДУКЦИЯ СЕЛЬСКОГО, ЛЕСНОГО И РЫБНОГО ХОЗЯЙСТВА"));
    QCOMPARE(path.cell(4, 2),
             u("Культуры зерновые (кроме риса), зернобобовые, семена масличных культур"));
    QCOMPARE(path.cell(7, 2), u("Пшеница озимая твердая"));
    // As in the fixture, the real data has no level-2 code between A and 01, so row 1's title is
    // empty as well.
    QCOMPARE(path.cell(1, 0), QString());

    // A level-3 code whose section C exists: row 1 is emptied, title included, and only rows 0 and
    // 2 are filled.
    path.show(db, kTable, OKPD, u("10"), 3, u("C"), u("Продукты пищевые"));
    QCOMPARE(columnOf(path, 1), (QStringList{u("C"), {}, u("10"), {}, {}, {}, {}, {}, {}}));
    QCOMPARE(columnOf(path, 0), (QStringList{u("Раздел"), {}, u("Класс"), {}, {}, {}, {}, {}, {}}));
    QCOMPARE(path.cell(0, 2), u("ПРОДУКЦИЯ ОБРАБАТЫВАЮЩИХ ПРОИЗВОДСТВ"));
}

QTEST_GUILESS_MAIN(TestHierarchyPath)
#include "tst_hierarchypath.moc"
