#include "platform/utf8.h"
#include "platform/workbook.h"
#include "testfiles.h"
#include "xlsxfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
    void droppedWorkbookLeavesNothing();
    void failedWriteLeavesNothing();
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
    // A surrogate pair straddles the limit: it goes as a whole.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    const QString straddling =
        QString(Workbook::kMaxCellChars - 1, QLatin1Char('a')) + clef + u("b");
    const QString escapes =
        QString(Workbook::kMaxCellChars - 3, QLatin1Char('c')) + QStringLiteral("_x0041_");
    {
        Workbook book(path, WorkbookLayout{});
        book.writeRow(views({QString(40000, QLatin1Char('z')), straddling, escapes}));
        book.close();
    }
    const XlsxSheet s = test::readXlsx(path);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.rows.at(0).size(), size_t(3));
    QCOMPARE(s.rows[0][0].text, QString(Workbook::kMaxCellChars, QLatin1Char('z')));
    QCOMPARE(s.rows[0][1].text, QString(Workbook::kMaxCellChars - 1, QLatin1Char('a')));
    // The escaped literal does not fit as a whole, so it is left out rather than cut in two.
    QCOMPARE(s.rows[0][2].text, QString(Workbook::kMaxCellChars - 3, QLatin1Char('c')));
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
        QVERIFY(QFile::exists(path));
    }
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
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

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
