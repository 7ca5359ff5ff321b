#include "platform/utf8.h"
#include "platform/xlsx/workbook.h"
#include "testfiles.h"
#include "tmpfsmount.h"
#include "xlsxfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace ravk;
using ravk::test::XlsxSheet;

namespace
{

constexpr int kTextFormat = 49;

int openFileCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)
                                .size());
}

QList<QStringView> views(const QStringList& cells)
{
    QList<QStringView> v;
    for (const QString& c : cells)
        v << QStringView(c);
    return v;
}

void appendLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A zip archive of stored (not packed) entries, as the format lays it out.
QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 crc = static_cast<quint32>(
            crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const auto offset = static_cast<quint32>(out.size());
        out += QByteArray("PK\x03\x04", 4);
        appendLe(out, 20, 2); // version
        appendLe(out, 0, 2);  // flags
        appendLe(out, 0, 2);  // stored
        appendLe(out, 0, 4);  // time and date
        appendLe(out, crc, 4);
        appendLe(out, quint32(data.size()), 4);
        appendLe(out, quint32(data.size()), 4);
        appendLe(out, quint32(name.size()), 2);
        appendLe(out, 0, 2);
        out += name + data;
        directory += QByteArray("PK\x01\x02", 4);
        appendLe(directory, 20, 2);
        appendLe(directory, 20, 2);
        appendLe(directory, 0, 2);
        appendLe(directory, 0, 2);
        appendLe(directory, 0, 4);
        appendLe(directory, crc, 4);
        appendLe(directory, quint32(data.size()), 4);
        appendLe(directory, quint32(data.size()), 4);
        appendLe(directory, quint32(name.size()), 2);
        appendLe(directory, 0, 2);
        appendLe(directory, 0, 2);
        appendLe(directory, 0, 2);
        appendLe(directory, 0, 2);
        appendLe(directory, 0, 4);
        appendLe(directory, offset, 4);
        directory += name;
    }
    const auto at = static_cast<quint32>(out.size());
    out += directory;
    out += QByteArray("PK\x05\x06", 4);
    appendLe(out, 0, 4);
    appendLe(out, quint32(entries.size()), 2);
    appendLe(out, quint32(entries.size()), 2);
    appendLe(out, quint32(directory.size()), 4);
    appendLe(out, at, 4);
    appendLe(out, 0, 2);
    return out;
}

// Everything in a folder, hidden files included.
QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestWorkbook : public QObject
{
    Q_OBJECT

  private slots:
    void textCellsReadBack_data();
    void textCellsReadBack();
    void longTextIsCutToTheCellLimit();
    void layout_data();
    void layout();
    void existingFileIsNeverReplaced();
    void folderThatCannotTakeTheFile();
    void fileHasItsNameOnlyWhenWhole();
    void droppedWorkbookLeavesNothing();
    void failedWriteLeavesNothing();
    void fileReadBackFindsWhatIsMissing_data();
    void fileReadBackFindsWhatIsMissing();
    void fullDiskFailsAndLeavesNothing();
    void killWhileWritingLeavesNoBrokenFile();
};

void TestWorkbook::textCellsReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("Cyrillic") << u("Производство прочих изделий");
    QTest::newRow("formula-like =") << QStringLiteral("=SUM(A1:A2)");
    QTest::newRow("formula-like -") << QStringLiteral("-1");
    QTest::newRow("formula-like +") << QStringLiteral("+7");
    QTest::newRow("number-like") << QStringLiteral("0101210000");
    QTest::newRow("date-like") << QStringLiteral("01.11");
    QTest::newRow("blanks kept") << QStringLiteral("  two blanks each side  ");
    QTest::newRow("lone CR") << QStringLiteral("a\rb");
    QTest::newRow("lone LF") << QStringLiteral("a\nb");
    QTest::newRow("control character") << QStringLiteral("a\x01"
                                                         "b");
    QTest::newRow("literal escape") << QStringLiteral("_x0041_ and _x005F_");
    QTest::newRow("markup") << QStringLiteral("<b>&amp;</b> \"q\" 'a'");
    QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9D\x84\x9E clef");
    QTest::newRow("empty") << QString();
}

void TestWorkbook::textCellsReadBack()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
    {
        Workbook book(path, WorkbookLayout{});
        book.writeRow(views({u("Код"), u("Значение")}));
        book.writeRow(views({QStringLiteral("A 01"), value}));
        QCOMPARE(book.rowsWritten(), 2);
        book.close();
    }
    const XlsxSheet s = test::readXlsx(path);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.rows.size(), size_t(2));
    QCOMPARE(s.rows[1].size(), size_t(2));
    const test::XlsxCell& cell = s.rows[1][1];
    QCOMPARE(cell.text, value);
    // Every cell, the blank one included, carries the Text format; a value is never a number
    // or a formula.
    QCOMPARE(s.numberFormatOf(cell), kTextFormat);
    QCOMPARE(s.numberFormatOf(s.rows[0][0]), kTextFormat);
    if (!value.isEmpty())
        QCOMPARE(cell.type, QStringLiteral("inlineStr"));
    QCOMPARE(s.rows[0][0].text, u("Код"));
}

void TestWorkbook::longTextIsCutToTheCellLimit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    const int limit = Workbook::kMaxCellChars;
    const QString mark(QChar(Workbook::kCutMark));
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    // A text of exactly the limit is whole; one character more is cut and marked.
    const QString exact(limit, QLatin1Char('y'));
    // A surrogate pair where the mark goes is left out as a whole, never split.
    const QString pairAtMark = QString(limit - 2, QLatin1Char('a')) + clef + u("bb");
    // So is an escaped literal that does not fit.
    const QString escapes = QString(limit - 3, QLatin1Char('c')) + QStringLiteral("_x0041_");
    int cut = -1;
    int row = -1;
    int column = -1;
    {
        Workbook book(path, WorkbookLayout{});
        book.writeRow(views({exact, QStringLiteral("short")}));
        QCOMPARE(book.cutCells(), 0);
        book.writeRow(
            views({QStringLiteral("x"), QString(40000, QLatin1Char('z')), pairAtMark, escapes}));
        cut = book.cutCells();
        row = book.firstCutRow();
        column = book.firstCutColumn();
        book.close();
    }
    QCOMPARE(cut, 3);
    QCOMPARE(row, 2);
    QCOMPARE(column, 2);
    const XlsxSheet s = test::readXlsx(path);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.rows.at(1).size(), size_t(4));
    QCOMPARE(s.rows[0][0].text, exact);
    QCOMPARE(s.rows[1][1].text, QString(limit - 1, QLatin1Char('z')) + mark);
    QCOMPARE(s.rows[1][2].text, QString(limit - 2, QLatin1Char('a')) + mark);
    QCOMPARE(s.rows[1][3].text, QString(limit - 3, QLatin1Char('c')) + mark);
    for (int c = 1; c < 4; ++c)
        QVERIFY(s.rows[1][static_cast<size_t>(c)].text.size() <= limit);
}

void TestWorkbook::layout_data()
{
    QTest::addColumn<bool>("a3");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("marginMm");
    QTest::addColumn<bool>("borders");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<bool>("title");
    QTest::newRow("A4 portrait, all off") << false << false << 10.0 << false << false << false;
    QTest::newRow("A3 landscape, all on") << true << true << 25.4 << true << true << true;
    QTest::newRow("no margin, borders only") << false << true << 0.0 << true << false << false;
    QTest::newRow("small margin, page numbers") << false << false << 6.0 << false << true << false;
    QTest::newRow("no margin, page numbers") << false << false << 0.0 << false << true << false;
}

void TestWorkbook::layout()
{
    QFETCH(bool, a3);
    QFETCH(bool, landscape);
    QFETCH(double, marginMm);
    QFETCH(bool, borders);
    QFETCH(bool, numbers);
    QFETCH(bool, title);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("layout.xlsx"));
    WorkbookLayout l;
    l.paper = a3 ? WorkbookLayout::Paper::A3 : WorkbookLayout::Paper::A4;
    l.landscape = landscape;
    l.marginMm = marginMm;
    l.cellBorders = borders;
    l.pageNumbers = numbers;
    l.repeatFirstRow = title;
    l.columnWidths = {20, 0, 137};
    l.sheetName = u("Отчет");
    {
        Workbook book(path, l);
        book.writeRow(views({u("Код"), u("Имя"), u("Третья")}));
        book.writeRow(views({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        book.close();
    }
    const XlsxSheet s = test::readXlsx(path);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.sheetName, u("Отчет"));
    QCOMPARE(s.paperSize, a3 ? QStringLiteral("8") : QStringLiteral("9"));
    QCOMPARE(s.orientation, landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    for (const char* side : {"left", "right", "top", "bottom"}) {
        QVERIFY2(s.margins.contains(QLatin1String(side)), side);
        QVERIFY2(qAbs(s.margins.value(QLatin1String(side)) - marginMm / 25.4) < 1e-9, side);
    }
    QCOMPARE(s.oddFooter, numbers ? QStringLiteral("&C&P") : QString());
    // The page number stands half the bottom margin from the page's edge, at most 0.3 inch, so
    // that it never runs into the last row.
    if (numbers) {
        const double footer = std::min(marginMm / 25.4 / 2, 0.3);
        QVERIFY2(qAbs(s.margins.value(QStringLiteral("footer"), -1) - footer) < 1e-9,
                 qPrintable(QString::number(s.margins.value(QStringLiteral("footer"), -1))));
        QVERIFY(s.margins.value(QStringLiteral("footer")) <= marginMm / 25.4);
    }
    QCOMPARE(s.printTitles.endsWith(QStringLiteral("!$1:$1")), title);
    QCOMPARE(s.printTitles.isEmpty(), !title);
    // Widths in characters (the file adds the cell padding to them); 0 keeps the default.
    QCOMPARE(s.widths.keys(), (QList<int>{0, 2}));
    QVERIFY(qAbs(s.widths.value(0) - 20) < 1.0);
    QVERIFY(qAbs(s.widths.value(2) - 137) < 1.0);
    for (const auto& row : s.rows) {
        for (const test::XlsxCell& c : row) {
            QCOMPARE(s.numberFormatOf(c), kTextFormat);
            QCOMPARE(s.thinBorderOf(c), borders);
        }
    }
}

void TestWorkbook::existingFileIsNeverReplaced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("there.xlsx"));
    QVERIFY(test::writeBytes(path, "keep me"));
    try {
        Workbook book(path, WorkbookLayout{});
        QFAIL("an existing file was taken");
    } catch (const WorkbookError& e) {
        QCOMPARE(e.kind(), WorkbookError::Kind::Exists);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    f.close();

    // A file that takes the name while the workbook is written is not replaced either.
    const QString later = dir.filePath(QStringLiteral("later.xlsx"));
    Workbook book(later, WorkbookLayout{});
    book.writeRow(views({QStringLiteral("x")}));
    QVERIFY(test::writeBytes(later, "came first"));
    try {
        book.close();
        QFAIL("a file made meanwhile was replaced");
    } catch (const WorkbookError& e) {
        QCOMPARE(e.kind(), WorkbookError::Kind::Write);
        QCOMPARE(e.systemError(), EEXIST);
    }
    QFile g(later);
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), QByteArray("came first"));
    QCOMPARE(everything(dir.path()),
             (QStringList{QStringLiteral("later.xlsx"), QStringLiteral("there.xlsx")}));
}

void TestWorkbook::folderThatCannotTakeTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing/report.xlsx"));
    try {
        Workbook book(path, WorkbookLayout{});
        QFAIL("a file was made in a missing folder");
    } catch (const WorkbookError& e) {
        QCOMPARE(e.kind(), WorkbookError::Kind::CannotCreate);
        QVERIFY(e.message().contains(path));
    }
    QVERIFY(!QFile::exists(path));
}

// While it is written the workbook has a hidden name of its own beside the report's; only the
// whole file takes the report's name.
void TestWorkbook::fileHasItsNameOnlyWhenWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("whole.xlsx"));
    Workbook book(path, WorkbookLayout{});
    const QFileInfo temporary(book.temporaryPath());
    QCOMPARE(temporary.absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY(temporary.fileName().startsWith(QStringLiteral(".whole.xlsx-")));
    QVERIFY(temporary.fileName().endsWith(QStringLiteral(".part")));
    for (int i = 0; i < 100; ++i)
        book.writeRow(views({QString::number(i), u("строка")}));
    QVERIFY(!QFile::exists(path));
    QVERIFY(temporary.exists());
    book.close();
    QCOMPARE(everything(dir.path()), QStringList{QStringLiteral("whole.xlsx")});
    QCOMPARE(test::readXlsx(path).rows.size(), size_t(100));
    // The packed file reads back whole, with its own count of rows only.
    QCOMPARE(workbookFileProblem(path, 100), QString());
    QCOMPARE(workbookFileProblem(path, 99), QStringLiteral("the sheet holds 100 of 99 rows"));
    // A new file gets the permissions any new file gets, not those of a private scratch file.
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadOwner);
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
}

void TestWorkbook::droppedWorkbookLeavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dropped.xlsx"));
    const int filesBefore = openFileCount();
    {
        Workbook book(path, WorkbookLayout{});
        for (int i = 0; i < 100; ++i)
            book.writeRow(views({QString::number(i), u("строка")}));
        QVERIFY(QFile::exists(book.temporaryPath()));
    }
    QVERIFY(!QFile::exists(path));
    QCOMPARE(everything(dir.path()), QStringList());
    // The rows' temporary file is closed as well.
    QCOMPARE(openFileCount(), filesBefore);
}

void TestWorkbook::failedWriteLeavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("sub"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/gone.xlsx");
    Workbook book(path, WorkbookLayout{});
    book.writeRow(views({QStringLiteral("x")}));
    // The folder disappears before the file is written.
    QVERIFY(QDir(folder).removeRecursively());
    try {
        book.close();
        QFAIL("writing into a removed folder succeeded");
    } catch (const WorkbookError& e) {
        QCOMPARE(e.kind(), WorkbookError::Kind::Write);
        QVERIFY(e.message().contains(path));
    }
    QVERIFY(!QFile::exists(path));
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.writeRow(views({QStringLiteral("y")})));
}

void TestWorkbook::fileReadBackFindsWhatIsMissing_data()
{
    const QByteArray declaration("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    const QByteArray sheet = declaration +
                             "<worksheet xmlns=\"x\"><sheetData><row r=\"1\"><c/></row>"
                             "<row r=\"2\"><c/></row></sheetData></worksheet>\n";
    const QByteArray types = declaration + "<Types xmlns=\"t\"/>";
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("problem");
    QTest::newRow("whole") << storedZip({{"[Content_Types].xml", types},
                                         {"xl/worksheets/sheet1.xml", sheet}})
                           << 2 << QString();
    QTest::newRow("a row missing") << storedZip({{"xl/worksheets/sheet1.xml", sheet}}) << 3
                                   << QStringLiteral("the sheet holds 2 of 3 rows");
    // Cut short as a full disk cuts it: the rest of the file is well formed.
    QTest::newRow("sheet cut short")
        << storedZip({{"xl/worksheets/sheet1.xml", sheet.left(sheet.indexOf("</sheetData>"))}}) << 2
        << QStringLiteral("part xl/worksheets/sheet1.xml is cut short");
    QTest::newRow("small part empty")
        << storedZip({{"[Content_Types].xml", QByteArray()}, {"xl/worksheets/sheet1.xml", sheet}})
        << 2 << QStringLiteral("part [Content_Types].xml is cut short");
    QByteArray flipped = storedZip({{"xl/worksheets/sheet1.xml", sheet}});
    flipped[60] = static_cast<char>(flipped[60] ^ 0x20);
    QTest::newRow("damaged") << flipped << 2
                             << QStringLiteral("part xl/worksheets/sheet1.xml is damaged");
    QTest::newRow("file cut") << storedZip({{"xl/worksheets/sheet1.xml", sheet}}).left(100) << 2
                              << QStringLiteral("no zip directory");
    QTest::newRow("empty file") << QByteArray() << 0 << QStringLiteral("no zip directory");
    QTest::newRow("no parts") << storedZip({}) << 0 << QStringLiteral("no parts");
}

// Reading the written file back finds a part cut short, as a full disk leaves it inside a file
// that is otherwise well formed, and any other damage; a whole file passes.
void TestWorkbook::fileReadBackFindsWhatIsMissing()
{
    QFETCH(QByteArray, zip);
    QFETCH(int, rows);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("back.xlsx"));
    QVERIFY(test::writeBytes(path, zip));
    QCOMPARE(workbookFileProblem(path, rows), problem);

    QVERIFY(!workbookFileProblem(dir.filePath(QStringLiteral("none.xlsx")), 0).isEmpty());
}

// A disk that fills up while the workbook is written: the failure says so (the system's error
// number is kept for the message) and nothing is left on the disk, neither under the report's
// name nor under the temporary one.
void TestWorkbook::fullDiskFailsAndLeavesNothing()
{
    test::TmpfsMount disk(4 * 1024 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.why()));
    const int filesBefore = openFileCount();
    // From well within the disk to several times what it holds, in text that compresses badly:
    // the disk fills up at every stage of the writing (the rows, the parts of the file, the
    // file). Each workbook is either whole or reported, and a reported one leaves nothing.
    int whole = 0;
    int failed = 0;
    for (const int rows : {500, 1000, 2000, 3000, 4000, 5000, 6000, 8000, 12000, 20000, 40000}) {
        const QString path = disk.filePath(QStringLiteral("full%1.xlsx").arg(rows));
        try {
            Workbook book(path, WorkbookLayout{});
            for (int i = 0; i < rows; ++i)
                book.writeRow(
                    views({QString::number(i * 7919), QString::number(qHash(i), 36).repeated(8)}));
            book.close();
            const XlsxSheet s = test::readXlsx(path);
            QVERIFY2(s.error.isEmpty(),
                     qPrintable(QStringLiteral("%1 rows: %2").arg(rows).arg(s.error)));
            QCOMPARE(s.rows.size(), size_t(rows));
            QVERIFY(QFile::remove(path));
            ++whole;
        } catch (const WorkbookError& e) {
            ++failed;
            QCOMPARE(e.kind(), WorkbookError::Kind::Write);
            QVERIFY2(e.systemError() == ENOSPC, qPrintable(e.message()));
            QVERIFY(e.message().contains(path));
        }
        QCOMPARE(everything(disk.path()), QStringList());
    }
    QVERIFY(whole > 0);
    QVERIFY(failed > 0);
    QCOMPARE(openFileCount(), filesBefore);
}

// A program killed while it writes a workbook leaves no broken file under the report's name:
// there is either no file there or a whole one. The child process signals when it starts to put
// the file together, and is killed a moment later, in the middle of that.
void TestWorkbook::killWhileWritingLeavesNoBrokenFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const int delayMs : {0, 20, 80}) {
        const QString path = dir.filePath(QStringLiteral("killed%1.xlsx").arg(delayMs));
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            try {
                Workbook book(path, WorkbookLayout{});
                const QString text = u("Наименование группировки ").repeated(4);
                for (int i = 0; i < 60000; ++i)
                    book.writeRow(views({QString::number(i), text}));
                const char go = 'x';
                if (::write(ready[1], &go, 1) != 1)
                    ::_exit(2);
                book.close();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char got = 0;
        const bool started = ::read(ready[0], &got, 1) == 1;
        ::close(ready[0]);
        if (delayMs > 0)
            QTest::qSleep(delayMs);
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(started);
        if (QFileInfo::exists(path)) {
            // Finished before the kill: then it is whole.
            const XlsxSheet s = test::readXlsx(path);
            QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
            QCOMPARE(s.rows.size(), size_t(60000));
        }
        QVERIFY(WIFSIGNALED(status) || QFileInfo::exists(path));
    }
}

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
