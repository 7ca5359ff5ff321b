// The names panel's horizontal scroll bar: every line can be read whole, the panel measures only
// the lines it shows, and in quick mode the bar and the count of codes settle at once.
#include "card/namespanel.h"
#include "card/namesmodel.h"
#include "platform/db/recordset.h"
#include "platform/utf8.h"

#include <QScrollBar>
#include <QtTest>

using namespace ravk;

namespace
{

// `count` codes; the codes named in `longNames` get a name far wider than the panel.
RecordSet rowsOf(int count, const QList<int>& longNames)
{
    std::vector<QVariant> cells;
    for (int i = 0; i < count; ++i) {
        cells.emplace_back(QStringLiteral("%1.%2")
                               .arg(i / 100, 2, 10, QLatin1Char('0'))
                               .arg(i % 100, 2, 10, QLatin1Char('0')));
        cells.emplace_back(longNames.contains(i)
                               ? u("Продукция очень длинного наименования ").repeated(6) +
                                     QString::number(i)
                               : u("Коротко ") + QString::number(i));
    }
    return RecordSet({QStringLiteral("K_O_D"), QStringLiteral("INTERPRET")}, std::move(cells));
}

// How far the panel lets its lines be read: the viewport and what the bar scrolls.
int readableWidth(NamesPanel& panel)
{
    return panel.viewport()->width() + panel.horizontalScrollBar()->maximum();
}

int textWidth(const NamesPanel& panel, int line)
{
    return panel.fontMetrics().horizontalAdvance(panel.namesModel()->lineText(line));
}

} // namespace

class TestNamesPanel : public QObject
{
    Q_OBJECT

  private slots:
    void fullModeShowsLongLinesWhole();
    void fullModeMeasuresLinesAsTheyComeIntoView();
    void quickModeCountsCodesAboveTheBar_data();
    void quickModeCountsCodesAboveTheBar();
};

// The view takes one line's size for every line; a long name in the middle of the list must
// still be readable to its end.
void TestNamesPanel::fullModeShowsLongLinesWhole()
{
    NamesPanel panel;
    panel.setQuickMode(false);
    panel.resize(400, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.fill(rowsOf(12, {5}), 0, 12);
    QCoreApplication::processEvents();
    QVERIFY(panel.horizontalScrollBar()->isVisible());
    QVERIFY(readableWidth(panel) >= textWidth(panel, 11));

    // A list of short names has no bar.
    panel.fill(rowsOf(12, {}), 0, 12);
    QCoreApplication::processEvents();
    QVERIFY(!panel.horizontalScrollBar()->isVisible());
}

void TestNamesPanel::fullModeMeasuresLinesAsTheyComeIntoView()
{
    NamesPanel panel;
    panel.setQuickMode(false);
    panel.resize(400, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.fill(rowsOf(3000, {2500}), 0, 3000);
    QCoreApplication::processEvents();
    // Far below the view the long name is not measured yet.
    QCOMPARE(panel.horizontalScrollBar()->maximum(), 0);

    panel.scrollToCode(u("25.00"));
    QTRY_VERIFY(panel.horizontalScrollBar()->isVisible());
    QVERIFY(readableWidth(panel) >= textWidth(panel, 5001));
}

void TestNamesPanel::quickModeCountsCodesAboveTheBar_data()
{
    QTest::addColumn<int>("height");
    // Every other name is long: whether the last line shown is long changes with the count.
    for (int height = 60; height <= 320; height += 13)
        QTest::addRow("%d pixels", height) << height;
}

void TestNamesPanel::quickModeCountsCodesAboveTheBar()
{
    QFETCH(int, height);
    NamesPanel panel;
    panel.resize(400, height);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QList<int> everyOther;
    for (int i = 1; i < 40; i += 2)
        everyOther << i;
    const RecordSet rows = rowsOf(40, everyOther);

    const int count = panel.fillQuick(rows, 0);
    QCoreApplication::processEvents();

    // The codes that fit the whole height include a long name as soon as they are two: the
    // codes are then those that fit above the bar.
    const int lh = panel.lineHeight();
    const int area = panel.fillArea().height();
    const int extent = panel.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int fitting = quickNamesCount(area, lh, 0, 40);
    QCOMPARE(count, fitting >= 2 ? quickNamesCount(area - extent, lh, 0, 40) : fitting);
    QCOMPARE(panel.namesModel()->lineCount(), 2 * count);
    // The bar shows exactly when a shown line is wider than the panel, and then reaches its end.
    QCOMPARE(panel.horizontalScrollBar()->isVisible(), count >= 2);
    int widest = 0;
    for (int line = 0; line < 2 * count; ++line)
        widest = std::max(widest, textWidth(panel, line));
    QVERIFY(readableWidth(panel) >= widest);
    const bool bar = panel.horizontalScrollBar()->isVisible();
    // Filled again at the same size, the panel stays as it is: nothing goes back and forth.
    QCOMPARE(panel.fillQuick(rows, 0), count);
    QCoreApplication::processEvents();
    QCOMPARE(panel.horizontalScrollBar()->isVisible(), bar);
}

QTEST_MAIN(TestNamesPanel)
#include "tst_namespanel.moc"
