// The rule that pairs ОКПД2 products with ОКВЭД2 activities, on the real data of both 2014
// editions and on the 2001 edition of ОКВЭД that must not pass for one of them.
#include "classifier/productactivity.h"
#include "fixture.h"
#include "platform/utf8.h"

#include <QFile>
#include <QMap>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// RAVK_SHARED_DATA_DIR is a string literal joined with "/" at compile time.
QString dataFile(const char* name)
{
    return QStringLiteral(RAVK_SHARED_DATA_DIR "/") + QString::fromLatin1(name);
}

// Copies each row's code, level and name, keeping the CSV order.
std::vector<ProductActivityMap::Code> codesOf(const std::vector<Row>& rows)
{
    std::vector<ProductActivityMap::Code> out;
    for (const Row& r : rows)
        out.push_back({r.code, r.level, r.name});
    return out;
}

} // namespace

// One map built in initTestCase from the real 2014 data is shared by every slot; if the data is
// absent, QSKIP there skips the whole class.
class TestProductActivity : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void everyProductResolves();
    void activitiesOfProducts_data();
    void activitiesOfProducts();
    void productsOfActivities_data();
    void productsOfActivities();
    void groupsWithoutProducts();
    void edition2001DoesNotMatch();
    void smallFixture();

  private:
    std::vector<Row> m_okpd;
    std::vector<Row> m_okved;
    ProductActivityMap m_map;
};

void TestProductActivity::initTestCase()
{
    if (!QFile::exists(dataFile("okpd2014/OKPD.csv")) ||
        !QFile::exists(dataFile("okved2014/OKVED.csv")))
        QSKIP("the real classifier data is not there");
    m_okpd = rowsFromCsv(dataFile("okpd2014/OKPD.csv"));
    m_okved = rowsFromCsv(dataFile("okved2014/OKVED.csv"));
    m_map = ProductActivityMap(codesOf(m_okpd), codesOf(m_okved));
}

void TestProductActivity::everyProductResolves()
{
    // Below that threshold the 2001-edition test expects less than 0.5, so the real 2014 pair must
    // clear 0.99.
    QVERIFY(m_map.editionsMatch());
    QVERIFY(m_map.groupShare() > 0.99);
    int resolved = 0;
    QMap<QString, int> throughSubclass;
    for (const Row& r : m_okpd) {
        const auto activity = m_map.activityOf(r.code, r.level);
        // Products above the group level have no activity.
        if (r.level < ProductActivityMap::kProductGroupLevel) {
            QVERIFY2(!activity, qPrintable(r.code));
            continue;
        }
        QVERIFY2(activity, qPrintable(r.code));
        ++resolved;
        if (activity->level == 3)
            ++throughSubclass[activity->code];
        else
            QCOMPARE(activity->code.mid(2), r.code.left(5));
    }
    // Counts taken from the real data: only the subclasses C 19.3 and P 85.3 take products.
    QCOMPARE(resolved, 19095);
    QCOMPARE(throughSubclass.value(QStringLiteral("C 19.3")), 13);
    QCOMPARE(throughSubclass.value(QStringLiteral("P 85.3")), 4);
    QCOMPARE(throughSubclass.size(), 2);
}

void TestProductActivity::activitiesOfProducts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("activity");
    QTest::newRow("group") << u("01.11") << 5 << u("A 01.11");
    QTest::newRow("deepest") << u("01.11.11.110") << 8 << u("A 01.11");
    QTest::newRow("other section") << u("62.01.11.000") << 8 << u("J 62.01");
    QTest::newRow("subclass 19.3") << u("19.30.1") << 6 << u("C 19.3");
    QTest::newRow("subclass 85.3") << u("85.31") << 5 << u("P 85.3");
    // Products at level 4 and above get no activity, which the test reads back as an empty code.
    QTest::newRow("subclass level") << u("01.1") << 4 << QString();
    QTest::newRow("class") << u("01") << 3 << QString();
    QTest::newRow("section") << u("A") << 1 << QString();
}

void TestProductActivity::activitiesOfProducts()
{
    QFETCH(QString, code);
    QFETCH(int, level);
    QFETCH(QString, activity);
    const auto found = m_map.activityOf(code, level);
    QCOMPARE(found ? found->code : QString(), activity);
    if (found)
        QVERIFY(!found->name.isEmpty());
}

void TestProductActivity::productsOfActivities_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The counts are those of the CSV: codes whose first five characters are the group.
    QTest::newRow("group") << u("A 01.11") << 4 << -1 << u("01.11") << QString();
    QTest::newRow("subgroup") << u("A 01.11.1") << 5 << -1 << u("01.11") << QString();
    QTest::newRow("kind") << u("C 10.11.11") << 6 << -1 << u("10.11") << QString();
    QTest::newRow("subclass") << u("A 01.1") << 3 << 0 << QString() << QString();
    QTest::newRow("class") << u("A 01") << 2 << 0 << QString() << QString();
}

void TestProductActivity::productsOfActivities()
{
    QFETCH(QString, code);
    QFETCH(int, level);
    QFETCH(int, count);
    QFETCH(QString, first);
    const QStringList products = m_map.productsOf(code, level);
    // The count must agree with the list it counts.
    QCOMPARE(m_map.productCountOf(code, level), products.size());
    if (count == 0) {
        QVERIFY(products.isEmpty());
        return;
    }
    // Every ОКПД2 code at the group level or below whose first five characters are the group,
    // and no other: counted from the data itself.
    QStringList expected;
    for (const Row& r : m_okpd) {
        // Group level and below, with the group's five characters as prefix.
        if (r.level >= 5 && r.code.left(5) == first)
            expected << r.code;
    }
    // Sorting the expectation means productsOf must return its codes already sorted.
    expected.sort();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(products, expected);
    QCOMPARE(products.first(), first);
}

void TestProductActivity::groupsWithoutProducts()
{
    // Level-4 activity groups that map to no product, in CSV order, with the section letter and
    // space removed.
    QStringList empty;
    for (const Row& r : m_okved) {
        if (r.level == ProductActivityMap::kActivityGroupLevel &&
            m_map.productsOf(r.code, r.level).isEmpty())
            empty << r.code.mid(2);
    }
    // 19.31 to 19.34 and 85.30 lie under C 19.3 and P 85.3, the two subclasses
    // everyProductResolves found taking products.
    QCOMPARE(empty,
             (QStringList{u("01.50"), u("19.31"), u("19.32"), u("19.33"), u("19.34"), u("85.30")}));
}

void TestProductActivity::edition2001DoesNotMatch()
{
    if (!QFile::exists(dataFile("okved2001/OKVED.csv")))
        QSKIP("the real classifier data is not there");
    // The 2014 products paired with the 2001 activities, so only the activity edition differs.
    const ProductActivityMap old(codesOf(m_okpd),
                                 codesOf(rowsFromCsv(dataFile("okved2001/OKVED.csv"))));
    QVERIFY(!old.editionsMatch());
    QVERIFY(old.groupShare() < 0.5);
}

void TestProductActivity::smallFixture()
{
    // 19 of 20 groups found is exactly the share the editions need; 18 of 20 is not.
    std::vector<ProductActivityMap::Code> products;
    std::vector<ProductActivityMap::Code> activities;
    // Twenty product groups, 10.11 to 29.11, and nineteen activity groups, skipping 10: 19/20 =
    // 0.95. After pop_back, 18/20 = 0.9.
    for (int i = 10; i < 30; ++i) {
        products.push_back({QStringLiteral("%1.11").arg(i), 5, QString()});
        if (i != 10)
            activities.push_back({QStringLiteral("A %1.11").arg(i), 4, u("группа")});
    }
    QVERIFY(ProductActivityMap(products, activities).editionsMatch());
    activities.pop_back();
    QVERIFY(!ProductActivityMap(products, activities).editionsMatch());
    // A map built from no codes does not count as matching.
    QVERIFY(!ProductActivityMap().editionsMatch());
    // The section letter plays no part: the code after it is the key.
    const ProductActivityMap map(products, activities);
    // "B 11.11" is not among the activities, which all begin with "A", yet it still finds "11.11".
    QCOMPARE(map.productsOf(u("B 11.11"), 4), QStringList{u("11.11")});
    // A subclass-level activity gets no products from these group-level codes.
    QCOMPARE(map.productsOf(u("A 11.1"), 3), QStringList());
}

QTEST_MAIN(TestProductActivity)
#include "tst_productactivity.moc"
