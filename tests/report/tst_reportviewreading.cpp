// The report view reading a document: a large one shows its beginning at once and grows while the
// program stays usable, with a line saying how far it has got; "Возврат" (a right click) stops it;
// a document beyond the reader's bounds is shown in part with a line saying what was left out.

#include "classifier/classifiers.h"
#include "fakewindowhost.h"
#include "platform/utf8.h"
#include "report/reportview.h"
#include "report/reportsave.h"
#include "testfiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

QByteArray manyParagraphs(int count, bool closed = true)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    for (int i = 0; i < count; ++i)
        rtf += "\\'d1\\'f2\\'f0\\'ee\\'ea\\'e0 " + QByteArray::number(i) + "\\par\n";
    return closed ? rtf + '}' : rtf;
}

struct Viewing {
    QTemporaryDir dir;
    SessionFixture fixture{OKVED, smallOkved()};
    FakeWindowHost host{fixture};
    ReportView view{host};

    Viewing()
    {
        view.resize(800, 600);
        view.show();
        // What the main window does on "Возврат".
        QObject::connect(&view, &ReportView::returnRequested, &view, &ReportView::clearDocument);
    }
    QString file(const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        return writeBytes(path, data) ? path : QString();
    }
    QStringList& prompts() { return fixture.host.prompts.log; }
};

constexpr int kLarge = 60000;

} // namespace

class TestReportViewReading : public QObject
{
    Q_OBJECT

  private slots:
    void largeDocumentGrowsInTheView();
    void returnWhileReading();
    void secondReportStopsTheFirst();
    void faultFoundLate();
    void shownInPart_data();
    void shownInPart();
};

void TestReportViewReading::largeDocumentGrowsInTheView()
{
    Viewing v;
    const QString path = v.file(u("большой.rtf"), manyParagraphs(kLarge));
    QVERIFY(!path.isEmpty());
    QSignalSpy finished(&v.view, &ReportView::readingFinished);
    v.view.open(path);
    // open() came back with the beginning shown and the line at the top.
    QVERIFY(v.view.isReading());
    QVERIFY2(v.view.notice().startsWith(u("Документ читается: ")), qPrintable(v.view.notice()));
    QVERIFY(v.view.notice().endsWith(u(" %. Ждите...")));
    QVERIFY(v.view.document()->blockCount() < kLarge);
    QCOMPARE(v.view.reportPath(), path);

    QVERIFY(finished.wait(120000));
    QVERIFY(!v.view.isReading());
    QCOMPARE(v.view.notice(), QString());
    QCOMPARE(v.view.document()->blockCount(), kLarge);
    QVERIFY(v.view.toPlainText().startsWith(u("Строка 0\nСтрока 1\n")));
    QVERIFY(v.view.toPlainText().endsWith(u("Строка %1").arg(kLarge - 1)));
    // The view stays at the start of the document.
    QCOMPARE(v.view.textCursor().position(), 0);
    QCOMPARE(v.prompts(), QStringList());
}

void TestReportViewReading::returnWhileReading()
{
    // A right click while the document is read is taken at once: the reading stops, the view is
    // empty and stays so, and nothing is said.
    Viewing v;
    const QString path = v.file(u("большой.rtf"), manyParagraphs(kLarge));
    QSignalSpy finished(&v.view, &ReportView::readingFinished);
    QSignalSpy returned(&v.view, &ReportView::returnRequested);
    v.view.open(path);
    QVERIFY(v.view.isReading());
    QTest::mouseClick(v.view.viewport(), Qt::RightButton);
    QCOMPARE(returned.size(), 1);
    QVERIFY(!v.view.isReading());
    QVERIFY(v.view.document()->isEmpty());
    QCOMPARE(v.view.notice(), QString());
    QTest::qWait(300);
    QVERIFY(v.view.document()->isEmpty());
    QCOMPARE(finished.size(), 0);
    QCOMPARE(v.prompts(), QStringList());
    QCOMPARE(v.view.reportPath(), path);
}

void TestReportViewReading::secondReportStopsTheFirst()
{
    Viewing v;
    const QString large = v.file(u("большой.rtf"), manyParagraphs(kLarge));
    const QString small = v.file(u("малый.rtf"), "{\\rtf1 small}");
    v.view.open(large);
    QVERIFY(v.view.isReading());
    v.view.open(small);
    QVERIFY(!v.view.isReading());
    QCOMPARE(v.view.toPlainText(), u("small"));
    QCOMPARE(v.view.reportPath(), small);
    QTest::qWait(300);
    QCOMPARE(v.view.toPlainText(), u("small"));
    QCOMPARE(v.prompts(), QStringList());
}

void TestReportViewReading::faultFoundLate()
{
    // A large document that breaks off at its end: the fault is said when the reading gets
    // there, and what was read stays shown.
    Viewing v;
    const QString path = v.file(u("оборван.rtf"), manyParagraphs(kLarge, false));
    QSignalSpy finished(&v.view, &ReportView::readingFinished);
    v.view.open(path);
    QVERIFY(v.view.isReading());
    QCOMPARE(v.prompts(), QStringList());
    QVERIFY(finished.wait(120000));
    QCOMPARE(v.prompts(),
             QStringList{u("error: ") +
                         reportReadFailedMessage(
                             path, u("Документ RTF обрывается: файл неполон или поврежден."))});
    QVERIFY(v.view.toPlainText().endsWith(u("Строка %1").arg(kLarge - 1)));
}

void TestReportViewReading::shownInPart_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("notice");
    QTest::newRow("whole") << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 x}")
                           << QString();
    QTest::newRow("colour table of 5,000 entries")
        << QByteArray("{\\rtf1{\\colortbl;" + QByteArray(5000, ';') + "}x}")
        << u("Документ показан не полностью. Учтены только первые 4\u00a0096 цветов документа.");
    QTest::newRow("1,500 cells without a row end")
        << QByteArray("{\\rtf1\\trowd\\cellx9\\pard\\intbl " +
                      QByteArray("a\\cell ").repeated(1500) + "}")
        << u("Документ показан не полностью. Строки таблиц показаны не целиком: в строке "
             "показывается не больше 1\u00a0000 абзацев.");
}

void TestReportViewReading::shownInPart()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, notice);
    Viewing v;
    QSignalSpy finished(&v.view, &ReportView::readingFinished);
    v.view.open(v.file(u("отчет.rtf"), data));
    QVERIFY(finished.size() == 1 || finished.wait(60000));
    QVERIFY(!v.view.isReading());
    QCOMPARE(v.view.notice(), notice);
    QCOMPARE(v.prompts(), QStringList());
    // The line goes with the document.
    v.view.clearDocument();
    QCOMPARE(v.view.notice(), QString());
}

QTEST_MAIN(TestReportViewReading)
#include "tst_reportviewreading.moc"
