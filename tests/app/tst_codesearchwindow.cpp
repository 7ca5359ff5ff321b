// The code searches of the running main window as a user meets them: "Найти код" with a code in
// any spelling the search line takes, the same code given by --code and in a --codes file, part
// of a code and find next in code order, and the box that says what was not found.
#include "app/forwardedrequests.h"
#include "app/instancelink.h"
#include "app/mainwindow.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "testfiles.h"
#include "worklist/codesearchdialog.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Types `text` into the code search dialog that comes next and presses "Найти".
ModalWatch answerSearch(const QString& text)
{
    return whenModal<CodeSearchDialog>([text](CodeSearchDialog* dialog) {
        auto* edit = child<QLineEdit>(dialog, "Edit1");
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::mouseClick(child<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    });
}

// An ОКВЭД whose codes below A 01.11 sit on two levels: an index on the level lists the
// level-5 codes before the level-6 ones, code order does not.
std::vector<Row> deepOkved()
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    return {
        {s("A"), 1, QString(), s("СЕЛЬСКОЕ ХОЗЯЙСТВО"), {}},
        {s("A 01"), 2, s("A"), s("Растениеводство"), {}},
        {s("A 01.1"), 3, s("A 01"), s("Однолетние культуры"), {}},
        {s("A 01.11"), 4, s("A 01.1"), s("Зерновые"), {}},
        {s("A 01.11.1"), 5, s("A 01.11"), s("Пшеница"), {}},
        {s("A 01.11.11"), 6, s("A 01.11.1"), s("Пшеница яровая"), {}},
        {s("A 01.11.12"), 6, s("A 01.11.1"), s("Пшеница озимая"), {}},
        {s("A 01.11.2"), 5, s("A 01.11"), s("Кукуруза"), {}},
        {s("A 01.11.3"), 5, s("A 01.11"), s("Ячмень"), {}},
        {s("B"), 1, QString(), s("ДОБЫЧА ПОЛЕЗНЫХ ИСКОПАЕМЫХ"), {}},
    };
}

} // namespace

class TestCodeSearchWindow : public MainWindowTest
{
    Q_OBJECT

  private slots:
    void cleanup() { stopMainWindow(); }

    void findCodeTakesEverySpelling_data();
    void findCodeTakesEverySpelling();
    void commandLineCodeTakesEverySpelling_data();
    void commandLineCodeTakesEverySpelling();
    void codesFileTakesEverySpelling_data();
    void codesFileTakesEverySpelling();
    void codesFileListIsSavedAtExit();
    void partOfCodeAndFindNextInCodeOrder();
};

void TestCodeSearchWindow::findCodeTakesEverySpelling_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("said");

    // The list is the top level A, B, C.
    const QStringList top = codes({"A", "B", "C"});
    QTest::newRow("official spelling, not listed")
        << u("01.1") << codes({"A", "A 01.1", "B", "C"}) << u("A 01.1") << QStringList();
    QTest::newRow("official spelling of a lower level")
        << u("05.1") << codes({"A", "B", "B 05.1", "C"}) << u("B 05.1") << QStringList();
    QTest::newRow("a section letter, listed") << u("b") << top << u("B") << QStringList();
    QTest::newRow("a Cyrillic section letter") << u("С") << top << u("C") << QStringList();
    QTest::newRow("as \"Найти код\" always read it")
        << u("a01.1") << codes({"A", "A 01.1", "B", "C"}) << u("A 01.1") << QStringList();
    QTest::newRow("no such code: the box names it")
        << u("77.7") << top << u("A") << QStringList{u("message: Код не найден\n77.7")};
}

void TestCodeSearchWindow::findCodeTakesEverySpelling()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    QFETCH(QString, current);
    QFETCH(QStringList, said);
    startMainWindow(true);
    StartedForm& w = *m_main;

    const ModalWatch search = answerSearch(typed);
    w.click("TBFind");
    QCOMPARE(w.listed(), listed);
    QCOMPARE(w.list().currentCode(), current);
    QCOMPARE(w.prompts->log, said);
    // A search is one step of undo, whatever it found.
    w.run(Cmd::Undo);
    QCOMPARE(w.listed(), codes({"A", "B", "C"}));
}

void TestCodeSearchWindow::commandLineCodeTakesEverySpelling_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("official spelling") << u("01.2") << u("A 01.2") << QStringList();
    QTest::newRow("section letter") << u("B") << u("B") << QStringList();
    QTest::newRow("with the letter, no blank") << u("b05") << u("B 05") << QStringList();
    QTest::newRow("no such code") << u("Z 99") << u("A")
                                  << QStringList{u("message: Код не найден\nZ 99")};
}

// The request of --code, as the window acts on its own command line or on one a later run
// handed over.
void TestCodeSearchWindow::commandLineCodeTakesEverySpelling()
{
    QFETCH(QString, code);
    QFETCH(QString, current);
    QFETCH(QStringList, said);
    startMainWindow(true);
    StartedForm& w = *m_main;
    ForwardedRequests requests(w.form);
    requests.setReady();
    requests.addForwarded({{u("--code"), code}, QDir::currentPath()});
    QTRY_COMPARE(requests.pending(), 0);
    QTRY_COMPARE(w.list().currentCode(), current);
    QCOMPARE(w.prompts->log, said);
}

void TestCodeSearchWindow::codesFileTakesEverySpelling_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("section letters") << u("A\nb\n") << codes({"A", "B"}) << QStringList();
    QTest::newRow("every spelling, repeats once")
        << u("01.2\n  b05.1 \nС\nA 01.2\nA01.2\n77.7\n") << codes({"A 01.2", "B 05.1", "C"})
        << QStringList();
    QTest::newRow("no code of the classifier")
        << u("77.7\n9\n") << codes({"A", "B", "C"})
        << QStringList{u("message: В файле %1 нет кодов классификатора")};
}

void TestCodeSearchWindow::codesFileTakesEverySpelling()
{
    QFETCH(QString, file);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, said);
    startMainWindow(true);
    StartedForm& w = *m_main;
    const QString path = m_install->path() + u("/коды.txt");
    QVERIFY(writeBytes(path, file.toUtf8()));
    for (QString& line : said)
        line = line.arg(path);

    ForwardedRequests requests(w.form);
    requests.setReady();
    requests.addForwarded({{u("--codes"), path}, QDir::currentPath()});
    QTRY_COMPARE(requests.pending(), 0);
    QTRY_COMPARE(w.listed(), listed);
    QCOMPARE(w.prompts->log, said);
}

// The list a --codes file of official spellings made is the stored codes: saved at exit, it comes
// back at the next start.
void TestCodeSearchWindow::codesFileListIsSavedAtExit()
{
    startMainWindow(true);
    const QString path = m_install->path() + u("/коды.txt");
    QVERIFY(writeBytes(path, "01.2\nb05.1\nC\n"));
    {
        StartedForm& w = *m_main;
        ForwardedRequests requests(w.form);
        requests.setReady();
        requests.addForwarded({{u("--codes"), path}, QDir::currentPath()});
        QTRY_COMPARE(requests.pending(), 0);
        QTRY_COMPARE(w.listed(), codes({"A 01.2", "B 05.1", "C"}));
        w.prompts->answers.push_back(Prompter::Answer::Yes);
        QVERIFY(w.form.close());
    }
    m_main.reset();
    StartedForm again;
    QVERIFY(again.ok);
    QCOMPARE(again.listed(), codes({"A 01.2", "B 05.1", "C"}));
}

void TestCodeSearchWindow::partOfCodeAndFindNextInCodeOrder()
{
    TestInstallation inst(u("OKVED"), deepOkved());
    QVERIFY2(inst.isValid(), qPrintable(inst.error()));
    StartedForm w;
    QVERIFY(w.ok);
    w.showActive();
    QCOMPARE(w.listed(), codes({"A", "B"}));

    // No listed code holds "01.11": the table's matches come one by one, in code order.
    const ModalWatch search = answerSearch(u("01.11"));
    w.click("TBContext");
    QStringList added{w.list().currentCode()};
    for (int i = 0; i < 5; ++i) {
        w.click("TBF3");
        added << w.list().currentCode();
    }
    QCOMPARE(added,
             codes({"A 01.11", "A 01.11.1", "A 01.11.11", "A 01.11.12", "A 01.11.2", "A 01.11.3"}));
    QVERIFY(w.prompts->log.isEmpty());
    // Nothing more: the box names what was searched for.
    w.click("TBF3");
    QCOMPARE(w.prompts->log, QStringList{u("message: Код не найден\n01.11")});
    QCOMPARE(w.list().currentCode(), u("A 01.11.3"));
}

QTEST_MAIN(TestCodeSearchWindow)
#include "tst_codesearchwindow.moc"
