/*
 * Tests of ReportGenerator, which turns a classifier's working list, or a statement over its
 * table, into an xlsx report. Before each test, init gives an empty in-memory database, a new
 * temporary folder and a new generator whose clock is fixed, so file names can be predicted. Each
 * test builds a table through the fixture, reads it back ordered by code as the working list,
 * wraps its choices into a ReportInput with inputFor and calls run. It then checks the outcome,
 * the path, the prompter's log, the status log and the row count, and reads the workbook back with
 * test::readXlsx.
 */
#include "classifier/classifiers.h"
#include "fixture.h"
#include "platform/db/database.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "recordingprompter.h"
#include "report/reportgenerator.h"
#include "platform/xlsx/workbook.h"
#include "testfiles.h"
#include "tmpfsmount.h"
#include "worklist/codeset.h"
#include "xlsxfile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace ravk;
using ravk::test::Row;

namespace
{

// Records what the generation shows in the status bar, and whether the wait cursor is up
// while it does.
class RecordingStatus : public StatusSink
{
  public:
    // Each call appends "text:" and the text. cursorShown is only ever ORed, so once the wait
    // cursor is seen under any text it stays true, even if the final clearing call comes after the
    // cursor is put back.
    void setWaitText(const QString& text) override
    {
        log << QStringLiteral("text:") + text;
        cursorShown = cursorShown || QGuiApplication::overrideCursor() != nullptr;
    }
    // Kept in the same log as the texts, so the order of texts and progress can be checked
    // together.
    void setProgress(int percent) override { log << QStringLiteral("progress:%1").arg(percent); }
    QStringList log;
    bool cursorShown = false;
};

// The generator's clock always returns this moment, so every report of a test gets the same time
// stamp in its name.
const QDateTime kAt(QDate(2026, 12, 13), QTime(14, 5, 9));

// Every level item of the classifier is checked: checks has one entry per entry of
// reportLevelsList. The headings start as the parameter names and each column gets its default
// width.
ReportChoices choicesOf(int classifier, const QStringList& parameters)
{
    ReportChoices c;
    c.classifier = classifier;
    c.checks.assign(static_cast<size_t>(reportLevelsList(classifier).size()), true);
    c.parameters = parameters;
    c.headings = parameters;
    for (const QString& p : parameters)
        c.widths << defaultColumnWidth(p);
    return c;
}

// Builds the code set string the generator expects, one code at a time through CodeSetBuilder.
QString setOf(const QStringList& codes)
{
    CodeSetBuilder b;
    for (const QString& c : codes)
        b.append(c);
    return b.take();
}

// Only plain files, sorted by name, so a before and an after list compare directly.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// A small OKVED table; "A 01.11.11.1" stands on a level the levels list does not name.
std::vector<Row> okvedRows()
{
    // Each row gives the code, level, parent code, name and the values for the text columns that
    // openTable is given, in that order. The names that begin with -, = or + and the values with
    // CR LF, TAB or a lone CR exercise how cells are written.
    return {
        {u("A"), 1, QString(), u("Сельское хозяйство"), {u("Описание A"), QString()}},
        {u("A 01"), 2, u("A"), u("-Растениеводство"), {u("строка 1\r\nстрока 2"), u("-")}},
        {u("A 01.1"), 3, u("A 01"), u("=Культуры"), {u("a\tb"), QString()}},
        {u("A 01.11"), 4, u("A 01.1"), u("Зерновые"), {QString(), u("исключения")}},
        {u("A 01.11.11.1"), 7, u("A 01.11"), u("Глубже"), {u("x\ry"), QString()}},
        {u("B"), 1, QString(), u("Рыболовство"), {QString(), QString()}},
        {u("B 05"), 2, u("B"), u("+Рыба"), {u("+"), QString()}},
    };
}

} // namespace

class TestReportGenerator : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test calls init before every test function, so no test sees another's table, files, logs
    // or row count.
    void init();
    void workingListToWorkbook();
    void statementRows();
    void classifierWithoutLevels();
    void emptyReports_data();
    void emptyReports();
    void refusedStatement();
    void codeSetOfWrongFormIsNotUsed();
    void tooManyRows();
    void workFolderProblems();
    void largeCodeSetIsAccepted();
    void headingsStayOnOneLine();
    void overlongCellIsMarkedAndLoggedOnce();
    void fullDiskIsTold();
    void realData_data();
    void realData();

  private:
    // Creates the classifier's table from rows and sets m_list to the whole table ordered by
    // K_O_D.
    void openTable(int classifier, const std::vector<Row>& rows, const QStringList& textColumns);
    // The input points at m_list rather than holding a copy, so m_list must be set before the run
    // and outlive it.
    ReportInput inputFor(int classifier, const ReportChoices& choices) const;
    // Clears the status log first, so checkStatusRestored sees this run only.
    ReportGenerator::Result run(const ReportInput& input, const QString& folder);
    void checkStatusRestored();

    Database m_db;
    RecordSet m_list;
    std::unique_ptr<QTemporaryDir> m_temp;
    test::RecordingPrompter m_prompts;
    RecordingStatus m_status;
    // Declared last, so it is destroyed before the prompter and the status sink it was given.
    std::unique_ptr<ReportGenerator> m_generator;
};

void TestReportGenerator::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    // Closing and reopening in memory drops every table of the previous test.
    m_db.close();
    m_db.openMemory();
    m_list = RecordSet();
    m_prompts.log.clear();
    // The object is assigned a fresh value in place, so the pointer handed to the generator on the
    // next line names the same object the tests read.
    m_status = RecordingStatus();
    m_generator = std::make_unique<ReportGenerator>(m_prompts, &m_status);
    m_generator->setClock([] { return kAt; });
}

void TestReportGenerator::openTable(int classifier, const std::vector<Row>& rows,
                                    const QStringList& textColumns)
{
    test::createClassifierTable(m_db, tableNameAt(classifier), textColumns, rows);
    // The working list is always the whole table in code order, whatever the report later selects.
    m_list = m_db.query(QStringLiteral("SELECT * FROM ") + tableNameAt(classifier) +
                        QStringLiteral(" ORDER BY K_O_D"));
}

ReportInput TestReportGenerator::inputFor(int classifier, const ReportChoices& choices) const
{
    ReportInput in;
    in.classifier = classifier;
    in.table = tableNameAt(classifier);
    in.workingList = &m_list;
    in.choices = choices;
    return in;
}

ReportGenerator::Result TestReportGenerator::run(const ReportInput& input, const QString& folder)
{
    m_status.log.clear();
    return m_generator->generate(m_db, input, folder);
}

// The waiting text came first with the wait cursor up; at the end the progress went back to 0,
// the text was cleared and the cursor put back.
void TestReportGenerator::checkStatusRestored()
{
    // At least three entries: the waiting text, then at the end progress 0 and an empty text.
    QVERIFY(m_status.log.size() >= 3);
    QCOMPARE(m_status.log.first(), QStringLiteral("text:") + reportWaitText());
    QVERIFY(m_status.cursorShown);
    QCOMPARE(m_status.log.mid(m_status.log.size() - 2),
             (QStringList{QStringLiteral("progress:0"), QStringLiteral("text:")}));
    // The override cursor must be gone once generate returns, whatever the outcome.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestReportGenerator::workingListToWorkbook()
{
    const QStringList text{QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")};
    openTable(OKVED, okvedRows(), text);
    ReportChoices c = choicesOf(
        OKVED, {nameParameter(), codeParameter(), u("Исключения"), u("Описание группировки")});
    // Only the heading of the second column is changed; the other headings stay the parameter
    // names.
    c.headings[1] = u("Код ОКВЭД");
    c.widths = QStringList{QStringLiteral("60"), QStringLiteral("12"), QStringLiteral("50"),
                           QStringLiteral("50")};
    // A3, landscape, 5 mm margins and the heading row repeated on every page; each shows up in the
    // sheet's page setup checked below.
    c.page.format = PaperFormat::A3;
    c.page.orientation = PageOrientation::Landscape;
    c.page.marginMm = 5;
    c.page.pageTitle = true;
    const ReportInput in = inputFor(OKVED, c);

    // The folder is given with a trailing slash, and the expected path has no doubled separator.
    const ReportGenerator::Result r = run(in, m_temp->path() + QLatin1Char('/'));
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Written);
    QCOMPARE(r.path, m_temp->filePath(QStringLiteral("OKVED_2026-12-13_14-05-09.xlsx")));
    QVERIFY(r.error.isEmpty());
    QCOMPARE(m_prompts.log, QStringList());
    // All seven rows of okvedRows, the level-7 code among them.
    QCOMPARE(m_generator->ReportRowCount(), 7);
    checkStatusRestored();
    // The progress climbs to 100 with the rows.
    QStringList progress = m_status.log.filter(QStringLiteral("progress:"));
    // Seven row steps and the closing reset to 0. The first step is 100 × 1 / 7 = 14 after
    // rounding down, and the seventh reaches 100.
    QCOMPARE(progress.size(), 8);
    QCOMPARE(progress.first(), QStringLiteral("progress:14"));
    QCOMPARE(progress.at(6), QStringLiteral("progress:100"));

    // The workbook holds the report text: every line a row, every TAB-separated value a cell,
    // every cell in the Text format. The level-7 code is listed too: the rows are the working
    // list itself.
    const test::XlsxSheet s = test::readXlsx(r.path);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // reportText builds the expected text from the same choices and list, so the workbook is
    // compared line by line with the report text.
    const QString expected = reportText(c, m_list);
    QCOMPARE(s.text().split(QStringLiteral("\r\n")), expected.split(QStringLiteral("\r\n")));
    // The heading row plus one row per code.
    QCOMPARE(s.rows.size(), size_t(8));
    QCOMPARE(s.rows[0][1].text, u("Код ОКВЭД"));
    // A name that begins with "-" is written with a blank in front, while the one beginning with
    // "=" is written as it stands.
    QCOMPARE(s.rows[2][0].text, u(" -Растениеводство"));
    QCOMPARE(s.rows[3][0].text, u("=Культуры"));
    for (const auto& row : s.rows) {
        QCOMPARE(row.size(), size_t(4));
        for (const test::XlsxCell& cell : row) {
            // 49 is the built-in Text number format of SpreadsheetML. No cell may be stored as a
            // number or as a formula string.
            QCOMPARE(s.numberFormatOf(cell), 49);
            QVERIFY(cell.type != QStringLiteral("str") && cell.type != QStringLiteral("n"));
        }
    }
    QCOMPARE(s.sheetName, u("Отчет"));
    // "8" is SpreadsheetML's paper size code for A3.
    QCOMPARE(s.paperSize, QStringLiteral("8"));
    QCOMPARE(s.orientation, QStringLiteral("landscape"));
    // Sheet margins are kept in inches: 5 mm / 25.4.
    QVERIFY(qAbs(s.margins.value(QStringLiteral("top")) - 5 / 25.4) < 1e-9);
    QVERIFY(!s.printTitles.isEmpty());
    // The footer codes put the page number in the centre.
    QCOMPARE(s.oddFooter, QStringLiteral("&C&P"));
    QVERIFY(s.thinBorderOf(s.rows[5][2]));
    // The widths asked for are in characters, and the written column widths must stay within one
    // of them.
    QVERIFY(qAbs(s.widths.value(1) - 12) < 1.0);
    QVERIFY(qAbs(s.widths.value(0) - 60) < 1.0);

    // The same second again: a new name, the first file untouched.
    const QByteArray first = [&] {
        QFile f(r.path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    c.page.tableBorder = false;
    // Same clock, same stamp: the name is taken, so the second report gets the "_2" suffix. The
    // folder is given without a trailing slash this time.
    const ReportGenerator::Result again = run(inputFor(OKVED, c), m_temp->path());
    QCOMPARE(again.outcome, ReportGenerator::Outcome::Written);
    QCOMPARE(again.path, m_temp->filePath(QStringLiteral("OKVED_2026-12-13_14-05-09_2.xlsx")));
    QFile f(r.path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), first);
    QVERIFY(!test::readXlsx(again.path).thinBorderOf(test::readXlsx(again.path).rows[1][1]));
}

// Marked codes with the first level item (the section) unchecked.
void TestReportGenerator::statementRows()
{
    const QStringList text{QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")};
    openTable(OKVED, okvedRows(), text);
    ReportChoices c = choicesOf(OKVED, {codeParameter(), nameParameter()});
    c.codes = ReportCodes::Marked;
    c.checks[0] = false; // Раздел
    ReportInput in = inputFor(OKVED, c);
    // "A" and "B" sit on the unchecked first level and drop out, leaving A 01.11 and B 05, written
    // in code order. The unmarked set is ignored when only marked codes are asked for.
    in.markedSet = setOf({u("B 05"), u("A"), u("A 01.11"), u("B")});
    in.unmarkedSet = setOf({u("A 01")});

    const ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Written);
    QCOMPARE(m_generator->ReportRowCount(), 2);
    // Marked codes of the checked levels, in code order.
    QCOMPARE(test::readXlsx(r.path).text(),
             u("Код\tНаименование группировки\r\nA 01.11\tЗерновые\r\nB 05\t+Рыба\r\n"));
    checkStatusRestored();

    // All codes with a level unchecked: the working list's codes (both sets) at checked levels.
    c.codes = ReportCodes::All;
    in.choices = c;
    const ReportGenerator::Result all = run(in, m_temp->path());
    QCOMPARE(all.outcome, ReportGenerator::Outcome::Written);
    QCOMPARE(test::readXlsx(all.path).text(),
             u("Код\tНаименование группировки\r\nA 01\t -Растениеводство\r\nA "
               "01.11\tЗерновые\r\nB 05\t+Рыба\r\n"));
    QCOMPARE(m_generator->ReportRowCount(), 3);
}

void TestReportGenerator::classifierWithoutLevels()
{
    openTable(OKZ,
              {{u("1"), 1, QString(), u("Руководители"), {}},
               {u("11"), 2, u("1"), u("Законодатели"), {}},
               {u("111"), 3, u("11"), u("Высшие"), {}},
               {u("2"), 1, QString(), u("Специалисты"), {}}},
              {});
    // OKZ has no level items, so no level can filter the codes.
    ReportChoices c = choicesOf(OKZ, {codeParameter()});
    c.codes = ReportCodes::Unmarked;
    ReportInput in = inputFor(OKZ, c);
    in.unmarkedSet = setOf({u("111"), u("1")});
    in.markedSet = setOf({u("2")});
    ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Written);
    // Only the unmarked codes, in code order: 1 and then 111.
    QCOMPARE(test::readXlsx(r.path).text(), u("Код\r\n1\r\n111\r\n"));

    in.choices.codes = ReportCodes::All;
    r = run(in, m_temp->path());
    // Both sets joined; "11" is in neither set, so it is still missing.
    QCOMPARE(test::readXlsx(r.path).text(), u("Код\r\n1\r\n111\r\n2\r\n"));
    // With the option on, the working list itself.
    in.reportAllCodes = true;
    r = run(in, m_temp->path());
    // reportAllCodes takes the working list as it is, so "11" appears as well.
    QCOMPARE(test::readXlsx(r.path).text(), u("Код\r\n1\r\n11\r\n111\r\n2\r\n"));
}

void TestReportGenerator::emptyReports_data()
{
    QTest::addColumn<int>("codes");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<bool>("levelsOff");
    QTest::addColumn<bool>("emptyList");
    // Each row leaves the second report nothing to list: no marked codes, the marked code on
    // levels all switched off, or an empty working list.
    QTest::newRow("marked, none marked") << int(ReportCodes::Marked) << QString() << false << false;
    QTest::newRow("marked, every level off")
        << int(ReportCodes::Marked) << QStringLiteral("('A')") << true << false;
    QTest::newRow("all, empty working list") << int(ReportCodes::All) << QString() << false << true;
}

void TestReportGenerator::emptyReports()
{
    QFETCH(int, codes);
    QFETCH(QString, marked);
    QFETCH(bool, levelsOff);
    QFETCH(bool, emptyList);
    openTable(OKVED, okvedRows(), {QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")});
    // A first report sets the row count; an empty one leaves it.
    ReportInput in = inputFor(OKVED, choicesOf(OKVED, {codeParameter()}));
    // The first report lists all seven codes and sets the row count the empty report must not
    // change.
    QCOMPARE(run(in, m_temp->path()).outcome, ReportGenerator::Outcome::Written);
    QCOMPARE(m_generator->ReportRowCount(), 7);
    const QStringList before = filesIn(m_temp->path());

    in.choices.codes = static_cast<ReportCodes>(codes);
    in.markedSet = marked;
    if (levelsOff) {
        // Clears the first six level checks, which this data row takes to be every level; the
        // marked code 'A' then falls on an unchecked level.
        for (int i = 0; i < 6; ++i)
            in.choices.checks[static_cast<size_t>(i)] = false;
    }
    // Declared at function scope, so the pointer put into the input stays valid through the run.
    const RecordSet none;
    if (emptyList)
        in.workingList = &none;
    m_prompts.log.clear();
    const ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Empty);
    QCOMPARE(m_prompts.log, QStringList{QStringLiteral("message: ") + emptyReportText()});
    QCOMPARE(m_generator->ReportRowCount(), 7);
    // No file is added when the report is empty.
    QCOMPARE(filesIn(m_temp->path()), before);
    checkStatusRestored();
}

void TestReportGenerator::refusedStatement()
{
    openTable(OKVED, okvedRows(), {QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")});
    ReportInput in = inputFor(OKVED, choicesOf(OKVED, {codeParameter()}));
    in.choices.codes = ReportCodes::Marked;
    in.markedSet = setOf({u("A")});
    // With the table dropped, the statement fails. The user sees the query error first and then
    // the empty-report message, and no file is written.
    m_db.exec(QStringLiteral("DROP TABLE OKVED"));
    const ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Empty);
    QCOMPARE(m_prompts.log, (QStringList{QStringLiteral("error: ") + reportQueryFailedText(),
                                         QStringLiteral("message: ") + emptyReportText()}));
    QCOMPARE(filesIn(m_temp->path()), QStringList());
    checkStatusRestored();
}

void TestReportGenerator::codeSetOfWrongFormIsNotUsed()
{
    // The current folder becomes a temporary one, because the generator writes Error.log into the
    // current folder.
    test::TemporaryCurrentDir cwd;
    QVERIFY(cwd.isValid());
    openTable(OKVED, okvedRows(), {QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")});
    ReportInput in = inputFor(OKVED, choicesOf(OKVED, {codeParameter()}));
    in.choices.codes = ReportCodes::Marked;
    // A marked set string that does not have the form setOf builds. The generator does not run it,
    // reports nothing and notes the "marked set" in Error.log.
    in.markedSet = QStringLiteral("('A') OR 1=1 OR K_O_D IN ('B')");
    const ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Empty);
    QCOMPARE(m_prompts.log, QStringList{QStringLiteral("message: ") + emptyReportText()});
    const QStringList log = test::fileLines(QDir(cwd.path()).filePath(QStringLiteral("Error.log")));
    QVERIFY2(!log.filter(QStringLiteral("marked set")).isEmpty(), qPrintable(log.join(u'|')));
}

void TestReportGenerator::tooManyRows()
{
    // The limit itself is allowed; one row more is refused.
    QVERIFY(!exceedsReportRows(kMaxReportRecords));
    QVERIFY(exceedsReportRows(kMaxReportRecords + 1));
    // One row more than a report takes (only the code column, all of it empty, to keep it
    // small): refused before anything is written, yet counted.
    const int n = kMaxReportRecords + 1;
    // One column of default, empty values: the count alone matters.
    m_list = RecordSet(QStringList{QStringLiteral("K_O_D")},
                       std::vector<QVariant>(static_cast<size_t>(n)));
    ReportInput in = inputFor(OKZ, choicesOf(OKZ, {codeParameter()}));
    // reportAllCodes makes the working list the report, so no OKZ table is needed.
    in.reportAllCodes = true;
    const ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::TooLarge);
    QCOMPARE(m_prompts.log, QStringList{QStringLiteral("error: ") + reportTooLargeText()});
    // The refused report still sets the row count to the rows it would have had.
    QCOMPARE(m_generator->ReportRowCount(), n);
    QCOMPARE(filesIn(m_temp->path()), QStringList());
    checkStatusRestored();
}

void TestReportGenerator::workFolderProblems()
{
    openTable(OKVED, okvedRows(), {QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")});
    const ReportInput in = inputFor(OKVED, choicesOf(OKVED, {codeParameter()}));

    const QString missing = m_temp->filePath(QStringLiteral("нет такой"));
    // A missing folder is reported, with its native path in the message, and is not created.
    ReportGenerator::Result r = run(in, missing + QLatin1Char('/'));
    QCOMPARE(r.outcome, ReportGenerator::Outcome::FolderError);
    QCOMPARE(m_prompts.log.size(), 1);
    QVERIFY(m_prompts.log[0].startsWith(QStringLiteral("error: ")));
    QVERIFY2(m_prompts.log[0].contains(QDir::toNativeSeparators(missing)),
             qPrintable(m_prompts.log[0]));
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(m_generator->ReportRowCount(), 7);
    checkStatusRestored();

    m_prompts.log.clear();
    // An empty folder name is also a folder error, with a single message.
    r = run(in, QString());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::FolderError);
    QCOMPARE(m_prompts.log.size(), 1);

    // A folder that takes no file. Permissions do not stop root, so there the system's own
    // read-only folder stands in.
    QString readOnly = m_temp->filePath(u("только чтение"));
    QVERIFY(QDir().mkpath(readOnly));
    // Owner read and execute only, so no file can be created inside it.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Write permission is given back at the end, so QTemporaryDir can remove the folder.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(m_temp->filePath(u("только чтение")), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
    });
    // Root ignores file permissions, so the read-only /sys takes the folder's place.
    if (::geteuid() == 0)
        readOnly = QStringLiteral("/sys");
    if (!QFileInfo(readOnly).isDir())
        QSKIP("no read-only folder to try");
    m_prompts.log.clear();
    r = run(in, readOnly);
    QCOMPARE(r.outcome, ReportGenerator::Outcome::FolderError);
    QCOMPARE(m_prompts.log.size(), 1);
    QVERIFY2(m_prompts.log[0].contains(QDir::toNativeSeparators(readOnly)),
             qPrintable(m_prompts.log[0]));
    QVERIFY(!r.error.isEmpty());
    QVERIFY(filesIn(readOnly).filter(QStringLiteral("OKVED_")).isEmpty());
    checkStatusRestored();
}

void TestReportGenerator::largeCodeSetIsAccepted()
{
    // 300,000 codes in the chosen set: 2,000 of them in the table.
    std::vector<Row> rows;
    QStringList codes;
    // Six-digit, zero-padded codes. Every 150th one goes into the table: 0, 150, … 299850, which
    // makes 300000 / 150 = 2000 rows.
    for (int i = 0; i < 300000; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        codes << code;
        if (i % 150 == 0)
            rows.push_back({code, 1, QString(), QStringLiteral("n%1").arg(i), {}});
    }
    openTable(OKZ, rows, {});
    ReportInput in = inputFor(OKZ, choicesOf(OKZ, {codeParameter(), nameParameter()}));
    in.choices.codes = ReportCodes::Marked;
    in.markedSet = setOf(codes);
    const ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Written);
    QCOMPARE(m_prompts.log, QStringList());
    QCOMPARE(m_generator->ReportRowCount(), 2000);
    // 2000 code rows plus the heading row.
    QCOMPARE(test::readXlsx(r.path).rows.size(), size_t(2001));
}

// A heading pasted with a TAB or line breaks stays in its own cell, as one line; the values
// keep their own rule (a lone line break stays inside the cell).
void TestReportGenerator::headingsStayOnOneLine()
{
    openTable(OKVED, okvedRows(), {QStringLiteral("GROUP_NAME"), QStringLiteral("ISKL")});
    ReportChoices c =
        choicesOf(OKVED, {codeParameter(), nameParameter(), u("Описание группировки")});
    c.headings = QStringList{u("Код\tОКВЭД"), u("Наименование\r\nгруппировки"),
                             u("Описание\nгруппировки\rи\r\n\tпримечания")};
    ReportInput in = inputFor(OKVED, c);
    const ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Written);
    const test::XlsxSheet s = test::readXlsx(r.path);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.rows.at(0).size(), size_t(3));
    QCOMPARE(s.rows[0][0].text, u("Код ОКВЭД"));
    QCOMPARE(s.rows[0][1].text, u("Наименование группировки"));
    QCOMPARE(s.rows[0][2].text, u("Описание группировки и  примечания"));
    for (const auto& row : s.rows)
        QCOMPARE(row.size(), size_t(3));
    // Row 2 is "A 01": its value's CR LF pair becomes a single blank in the cell.
    QCOMPARE(s.rows[2][2].text, u("строка 1 строка 2"));
    // Row 5 is the level-7 code: its lone CR is kept inside the cell.
    QCOMPARE(s.rows[5][2].text, u("x\ry"));
}

// A value longer than a cell holds is cut with an ellipsis at its end, and the error log says so
// once for the report, however many cells were cut.
void TestReportGenerator::overlongCellIsMarkedAndLoggedOnce()
{
    test::TemporaryCurrentDir cwd;
    QVERIFY(cwd.isValid());
    // Ten characters longer than a cell may hold.
    const QString longName = u("ж").repeated(Workbook::kMaxCellChars + 10);
    openTable(OKZ,
              {{u("1"), 1, QString(), longName, {}},
               {u("2"), 1, QString(), u("Короткое"), {}},
               {u("3"), 1, QString(), longName + u("ещё"), {}}},
              {});
    ReportInput in = inputFor(OKZ, choicesOf(OKZ, {codeParameter(), nameParameter()}));
    in.reportAllCodes = true;
    const ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Written);
    QCOMPARE(m_prompts.log, QStringList());
    const test::XlsxSheet s = test::readXlsx(r.path);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // kMaxCellChars − 1 characters plus the ellipsis, so the cut value fills a cell exactly.
    const QString cut = u("ж").repeated(Workbook::kMaxCellChars - 1) + QChar(0x2026);
    QCOMPARE(s.rows.at(1).at(1).text, cut);
    QCOMPARE(s.rows.at(2).at(1).text, u("Короткое"));
    // The third name is longer still and is cut to the same value.
    QCOMPARE(s.rows.at(3).at(1).text, cut);
    const QStringList log = test::fileLines(QDir(cwd.path()).filePath(QStringLiteral("Error.log")));
    const QStringList notes = log.filter(QStringLiteral("cut"));
    QCOMPARE(notes.size(), 1);
    // One note names the file, the number of cut cells and the first cut place. Row 2 is the first
    // code row, because the heading is row 1.
    QVERIFY2(notes[0].contains(r.path) && notes[0].contains(QStringLiteral("2 cell")) &&
                 notes[0].contains(QStringLiteral("row 2, column 2")),
             qPrintable(notes[0]));
}

// A work folder on a disk that fills up while the report is written: the user reads why and
// where, and the disk holds nothing of the report afterwards.
void TestReportGenerator::fullDiskIsTold()
{
    // A small tmpfs made as the work folder; without one the test is skipped.
    test::TmpfsMount disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.why()));
    std::vector<QVariant> cells;
    // 6000 rows whose names repeat a base-36 hash eight times, so the workbook cannot fit on that
    // disk.
    for (int i = 0; i < 6000; ++i) {
        cells.emplace_back(QString::number(100000 + i));
        cells.emplace_back(QString::number(qHash(i), 36).repeated(8));
    }
    m_list = RecordSet({QStringLiteral("K_O_D"), QStringLiteral("INTERPRET")}, std::move(cells));
    ReportInput in = inputFor(OKZ, choicesOf(OKZ, {codeParameter(), nameParameter()}));
    in.reportAllCodes = true;
    const ReportGenerator::Result r = run(in, disk.path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::WriteFailed);
    const QString path = QDir(disk.path()).filePath(QStringLiteral("OKZ_2026-12-13_14-05-09.xlsx"));
    // The failed result still names the path the report was meant to have.
    QCOMPARE(r.path, path);
    // The message gives the reason, then " | " and the native path.
    QCOMPARE(m_prompts.log,
             QStringList{u("error: Отчет не записан: на диске недостаточно места. | ") +
                         QDir::toNativeSeparators(path)});
    QVERIFY(!r.error.isEmpty());
    // Hidden entries are listed too: nothing of the report, partial or temporary, is left on the
    // disk.
    QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(m_generator->ReportRowCount(), 6000);
    checkStatusRestored();
}

// Each row names a CSV file under the shared data folder, its classifier and the columns that hold
// its texts.
void TestReportGenerator::realData_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("classifier");
    QTest::addColumn<QStringList>("textColumns");
    QTest::newRow("ОКПД, descriptions with line breaks")
        << QStringLiteral("okpd2014/OKPD.csv") << int(OKPD)
        << QStringList{QStringLiteral("Include"), QStringLiteral("Exclude")};
    QTest::newRow("ТН ВЭД, names beginning with -")
        << QStringLiteral("tnved2022/TNVDR.csv") << int(TNVDR)
        << QStringList{QStringLiteral("PRIM")};
}

void TestReportGenerator::realData()
{
    QFETCH(QString, file);
    QFETCH(int, classifier);
    QFETCH(QStringList, textColumns);
    const QString path = QStringLiteral(RAVK_SHARED_DATA_DIR) + QLatin1Char('/') + file;
    // The real classifier files are optional; without them the row is skipped.
    if (!QFile::exists(path))
        QSKIP("the real classifier data is not present");
    const std::vector<Row> rows = test::rowsFromCsv(path);
    openTable(classifier, rows, textColumns);
    // Every column the classifier offers, followed by its report items.
    QStringList parameters = availableParameterNames(classifier, {});
    parameters += reportParameterItems(classifier);
    ReportChoices c = choicesOf(classifier, parameters);
    // The whole table is listed, none of it marked. ОКПД has level items, all checked: the
    // report is the working list itself; ТН ВЭД has none: the statement selects the list's
    // codes at every level.
    ReportInput in = inputFor(classifier, c);
    QStringList codes;
    for (const Row& row : rows)
        codes << row.code;
    // Every code is in the unmarked set, so whatever the statement selects is the whole table.
    in.unmarkedSet = setOf(codes);
    // Only OKPD has level items, all checked by choicesOf, so only there is the working list
    // itself the report.
    QCOMPARE(reportUsesWorkingList(in), classifier == OKPD);

    const ReportGenerator::Result r = run(in, m_temp->path());
    QCOMPARE(r.outcome, ReportGenerator::Outcome::Written);
    QCOMPARE(m_generator->ReportRowCount(), static_cast<int>(rows.size()));
    const test::XlsxSheet s = test::readXlsx(r.path);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    const QStringList expected = reportText(c, m_list).split(QStringLiteral("\r\n"));
    const QStringList got = s.text().split(QStringLiteral("\r\n"));
    QCOMPARE(got.size(), expected.size());
    // Compared line by line, so a failure names the first line that differs rather than the whole
    // text.
    for (qsizetype i = 0; i < got.size(); ++i)
        QCOMPARE(got[i], expected[i]);
    // What the data is known for shows in the cells: every name that begins with "-" has its
    // blank, every description with a line break keeps it inside its cell.
    int dashNames = 0;
    int breaks = 0;
    for (const Row& row : rows) {
        dashNames += row.name.startsWith(QLatin1Char('-')) ? 1 : 0;
        for (const QString& t : row.texts)
            breaks += t.contains(QLatin1Char('\n')) ? 1 : 0;
    }
    // The data must hold enough dashed names and broken lines for the counts below to prove
    // anything.
    QVERIFY(dashNames + breaks > 1000);
    int dashCells = 0;
    int breakCells = 0;
    // Row 0 is the heading. Column 1 holds the name and the columns from 2 on hold the texts,
    // following the order of the parameters.
    for (size_t i = 1; i < s.rows.size(); ++i) {
        dashCells += s.rows[i][1].text.startsWith(QStringLiteral(" -")) ? 1 : 0;
        for (size_t col = 2; col < s.rows[i].size(); ++col)
            breakCells += s.rows[i][col].text.contains(QLatin1Char('\n')) ? 1 : 0;
    }
    // Every name beginning with "-" must show up with its blank in front.
    QCOMPARE(dashCells, dashNames);
    // Each value with a line break keeps it inside its cell.
    QCOMPARE(breakCells, breaks);
}

QTEST_MAIN(TestReportGenerator)
#include "tst_reportgenerator.moc"
