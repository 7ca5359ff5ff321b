// The display options of a classifier as flags and back to the registry value.
#include "app/displayoptions.h"
#include "classifier/classifiers.h"
#include "platform/config/registry.h"
#include "platform/utf8.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ravk;

class TestDisplayOptions : public QObject
{
    Q_OBJECT

  private slots:
    void roundTrip();
    void classifierRules_data();
    void classifierRules();
    void readFromRegistry();
};

void TestDisplayOptions::roundTrip()
{
    // Every value of the seven used bits comes back unchanged; 0x08 and higher bits are dropped.
    for (qint64 v = 0; v < 0x200; ++v) {
        const qint64 used = v & 0xF7;
        QCOMPARE(DisplayOptions::fromBits(v).toBits(OKVED), used);
    }
}

void TestDisplayOptions::classifierRules_data()
{
    QTest::addColumn<int>("classifier");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint64>("written");
    QTest::newRow("OKVED keeps every bit") << int(OKVED) << qint64(0xF7) << qint64(0xF7);
    QTest::newRow("OKDP never stores the description") << int(OKDP) << qint64(0x97) << qint64(0x87);
    QTest::newRow("OK_P never stores the tree") << int(OK_P) << qint64(0x97) << qint64(0x17);
    QTest::newRow("OK_D never stores the tree") << int(OK_D) << qint64(0xFF) << qint64(0x77);
}

void TestDisplayOptions::classifierRules()
{
    QFETCH(int, classifier);
    QFETCH(qint64, stored);
    QFETCH(qint64, written);
    // A stored value is applied as it stands (the tree of OK_P included) ...
    const DisplayOptions o = DisplayOptions::fromBits(stored);
    QCOMPARE(o.tree, (stored & 0x80) != 0);
    QCOMPARE(o.description, (stored & 0x10) != 0);
    // ... while the dialog never writes what the classifier cannot show.
    QCOMPARE(o.toBits(classifier), written);
}

void TestDisplayOptions::readFromRegistry()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Registry registry(dir.filePath(QStringLiteral("registry.ini")));
    registry.createKey(classifierKey(u("OKVED")));
    QVERIFY(!readDisplayOptions(registry, u("OKVED")).has_value());
    registry.writeString(classifierKey(u("OKVED")), u("Options"), u("abc"));
    QVERIFY(!readDisplayOptions(registry, u("OKVED")).has_value());
    registry.writeInteger(classifierKey(u("OKVED")), u("Options"), 0x97);
    const std::optional<DisplayOptions> o = readDisplayOptions(registry, u("OKVED"));
    QVERIFY(o.has_value());
    DisplayOptions expected;
    expected.quickNames = true;
    expected.hierarchy = true;
    expected.names = true;
    expected.description = true;
    expected.undo = false;
    expected.reportAllCodes = false;
    expected.tree = true;
    QVERIFY(*o == expected);
}

QTEST_GUILESS_MAIN(TestDisplayOptions)
#include "tst_displayoptions.moc"
