// Every column of codes shows the classifier's longest code whole, in the font it is drawn in:
// the list grid, the hierarchy grid, the catalogue's code view and the context search's codes.
#include "app/mainwindow.h"
#include "card/codecard.h"
#include "card/hierarchygrid.h"
#include "catalog/catalogue.h"
#include "catalog/catalogueactions.h"
#include "catalog/cataloguewindow.h"
#include "catalog/listfile.h"
#include "classifier/classifiers.h"
#include "classifier/codeshapes.h"
#include "classifier/connection.h"
#include "fakewindowhost.h"
#include "install/installation.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "search/contextsearchwindow.h"
#include "search/foundcodes.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"
#include "worklist/listgrid.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <cmath>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Foreign-trade codes: two-digit groups, four-digit headings, ten-digit commodity codes.
std::vector<Row> commodityRows()
{
    const auto r = [](const char* code, int level, const char* parent) {
        return Row{QString::fromUtf8(code), level, QString::fromUtf8(parent), u("товар"), {}};
    };
    return {
        r("01", 1, ""),     r("0101", 2, "01"),         r("0101210000", 3, "0101"), r("03", 1, ""),
        r("0302", 2, "03"), r("0302111000", 3, "0302"), r("0302119000", 3, "0302"),
    };
}

const QString kLongest = QStringLiteral("0302111000");

int advance(const QFont& font, const QString& text)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

QFont sized(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

class TestCodeColumns : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(m_cwd.isValid()); }
    void shapesCoverEveryCode_data();
    void shapesCoverEveryCode();
    void shapesOfATable();
    void mainWindowColumnsFit_data();
    void mainWindowColumnsFit();
    void catalogueCodeViewFits();
    void foundCodesFitTheClassifiersLongest();

  private:
    QTemporaryDir m_cwd; // the error log lands in the current directory
};

void TestCodeColumns::shapesCoverEveryCode_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("oneShape"); // every code of the longest length alike
    QTest::newRow("sections and classes")
        << codes({"A", "A 01", "I 01.11.11", "M 70.10.11", "W 01"}) << false;
    QTest::newRow("letters and dotted digits") << codes({"A", "U", "01.11.11.111"}) << false;
    QTest::newRow("digits") << codes({"01", "0101", "0302111000", "9999999999"}) << true;
    QTest::newRow("one code") << codes({"0302111000"}) << true;
    QTest::newRow("Cyrillic") << codes({"Щ 01", "Ж 02", "ш 03"}) << false;
}

// The shape's width is never less than a code's, in any font; for codes all alike it is theirs.
void TestCodeColumns::shapesCoverEveryCode()
{
    QFETCH(QStringList, codes);
    QFETCH(bool, oneShape);
    CodeShapes shapes;
    for (const QString& c : codes)
        shapes.add(c);
    for (const QFont& font : {QApplication::font(), sized(20), sized(28, true)}) {
        const int widest = shapes.widestCode(font);
        int widestCode = 0;
        for (const QString& c : codes) {
            QVERIFY2(widest >= advance(font, c), qPrintable(c));
            widestCode = std::max(widestCode, advance(font, c));
        }
        if (oneShape)
            QVERIFY(widest <= widestCode + 1);
    }
    QCOMPARE(CodeShapes().widestCode(QApplication::font()), 0);
}

void TestCodeColumns::shapesOfATable()
{
    SessionFixture f(TNVDR, commodityRows());
    const CodeShapes shapes = CodeShapes::read(f.session.classifierDb, u("TNVDR"));
    QVERIFY(shapes.widestCode(sized(20)) >= advance(sized(20), kLongest));
    QCOMPARE(&f.session.codeShapes(), &f.session.codeShapes());
    QCOMPARE(f.session.codeShapes().widestCode(sized(20)), shapes.widestCode(sized(20)));
}

void TestCodeColumns::mainWindowColumnsFit_data()
{
    QTest::addColumn<int>("pixels"); // 0: the program's own font
    QTest::newRow("own font") << 0;
    QTest::newRow("20 pixels") << 20;
    QTest::newRow("28 pixels") << 28;
}

void TestCodeColumns::mainWindowColumnsFit()
{
    QFETCH(int, pixels);
    TestInstallation inst(u("TNVDR"), commodityRows());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    StartedForm s;
    QVERIFY(s.ok);
    s.showActive();
    if (pixels > 0)
        s.form.ApplyFont(sized(pixels));
    WorkingList& list = s.form.session().list;
    list.setCurrentRow(list.findCode(u("03")));
    QVERIFY(s.form.levelMoves().GoDown());
    QVERIFY(s.form.levelMoves().GoDown());
    QCOMPARE(list.currentCode(), u("0302111000"));
    QCoreApplication::processEvents();

    // The hierarchy grid: the code column, its text 2 pixels in.
    const HierarchyGrid* hierarchy = s.form.card()->hierarchyGrid();
    QCOMPARE(hierarchy->text(2, 1), kLongest);
    QVERIFY(hierarchy->columnWidth(1) >= advance(hierarchy->font(), kLongest) + 2);
    // The list grid: the code column in view, as wide as the code with its margins; the grid
    // within its panel, not cut off by the card beside it.
    ListGrid* grid = s.form.listGrid();
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() == 0);
    QVERIFY(grid->geometry().right() <= grid->parentWidget()->contentsRect().right());
    QVERIFY(grid->parentWidget()->geometry().right() < s.form.card()->geometry().left());
    QVERIFY(std::min(grid->viewport()->width(), grid->columnWidth(0)) >=
            advance(grid->font(), kLongest) + 4);
}

void TestCodeColumns::catalogueCodeViewFits()
{
    SessionFixture f(TNVDR, commodityRows());
    FakeWindowHost host{f};
    const QString db = f.dir.filePath(u("Catalog.db"));
    admin::createCatalogue(db);
    openCatalogue(f.session.catalogDb, db);
    f.session.catalogOpen = true;
    const QString unmarked = u("('0101210000','0302111000','0302119000')");
    QVERIFY(
        WriteListFile(f.dir.filePath(u("рыба.lst")), u("TNVDR"), u("рыба"), unmarked, QString()));
    CatalogueRow row;
    row.Keyword = u("TNVDR");
    row.Name = u("рыба");
    row.Ext = u("lst");
    row.Path = f.dir.path();
    row.CreateDate = u("05.03.2024");
    row.CreateTime = u("9:07:03");
    row.Comment = u("рыба");
    row.CodeNum = 3;
    row.Type = u("List");
    insertCatalogueRow(f.session.catalogDb, row);

    CatalogueWindow w(host, nullptr);
    w.setCatalogue(u("TNVDR"), CatalogueKind::List);
    // Narrow: a fifth of the view is less than a code needs.
    w.resize(260, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = w.findChild<QTableView*>(u("DBGrid1"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    w.findChild<QAction*>(u("MSView"))->trigger();
    auto* codes = w.findChild<QListView*>(u("ListBox1"));
    QTRY_VERIFY(codes->isVisible());
    QCOMPARE(codes->model()->rowCount(), 3);
    QVERIFY(codes->gridSize().width() < codes->viewport()->width());
    QVERIFY(codes->gridSize().width() >= advance(codes->font(), kLongest) + 4);
}

void TestCodeColumns::foundCodesFitTheClassifiersLongest()
{
    std::vector<Row> rows = commodityRows();
    rows[0].name = u("живые животные");
    SessionFixture f(TNVDR, rows);
    FakeWindowHost host{f};
    ContextSearchWindow w{host, nullptr};
    f.session.list.CaptureCodeSets();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<QLineEdit*>(u("ContextString"))->setText(u("живые"));
    w.BSearchClick();
    QCOMPARE(w.foundCodes().count(), 1);
    QCOMPARE(w.foundCodes().codeAt(0), u("01"));
    // Found only a two-digit code, the columns are as wide as a ten-digit one needs.
    auto* found = w.findChild<QListView*>(u("DList"));
    QVERIFY(found->gridSize().width() >= advance(found->font(), kLongest) + 4);
}

QTEST_MAIN(TestCodeColumns)
#include "tst_codecolumns.moc"
