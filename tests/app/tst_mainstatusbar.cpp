// The status bar of the running main window while notices come and go: a notice (codes copied,
// a table or a report written) shows in a panel of its own, and the counts, the waiting text,
// the progress bar and the clock stay in view and go on changing.
#include "app/mainstatusbar.h"
#include "app/mainwindow.h"
#include "mainform.h"
#include "platform/utf8.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

class TestMainStatusBar : public MainWindowTest
{
    Q_OBJECT

  private slots:
    void init() { startMainWindow(true); }
    void cleanup() { stopMainWindow(); }

    void noticeLeavesThePanelsInView();
    void longNoticeDoesNotWidenTheWindow();

  private:
    // Every panel the bar always shows is in view.
    void checkPanelsInView();
};

void TestMainStatusBar::checkPanelsInView()
{
    MainWindow& form = m_main->form;
    for (const char* name : {"StatusPanel1", "StatusPanel2", "StatusPanel3", "Clock"})
        QVERIFY2(child<QLabel>(&form, name)->isVisible(), name);
    QVERIFY(child<QProgressBar>(&form, "ProgressBar1")->isVisible());
}

void TestMainStatusBar::noticeLeavesThePanelsInView()
{
    MainWindow& form = m_main->form;
    // "Копировать коды" with no marks: every code, and the notice says how many.
    m_main->run(Cmd::CopyCodes);
    QVERIFY(m_main->prompts->log.isEmpty());
    checkPanelsInView();
    QCOMPARE(form.statusBar()->currentMessage(), QString());
    auto* notice = child<QLabel>(&form, "StatusNotice");
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->toolTip(), u("Скопировано в буфер обмена кодов: 3"));
    QCOMPARE(notice->text(), notice->toolTip());

    // The user goes on marking: the count changes in view.
    m_main->mark(u("B"));
    checkPanelsInView();
    QCOMPARE(form.statusText(1), u("Выделено: 1"));
    QCOMPARE(form.statusText(0), u("Кодов: 3"));
    QVERIFY(notice->isVisible());
}

void TestMainStatusBar::longNoticeDoesNotWidenTheWindow()
{
    MainWindow& form = m_main->form;
    // No notice panel until a notice comes.
    QVERIFY(!child<QLabel>(&form, "StatusNotice")->isVisible());
    const int width = form.width();
    const QString path = u("/очень/длинный/путь").repeated(40) + u("/коды.xlsx");
    auto* bar = form.findChild<MainStatusBar*>();
    QVERIFY(bar);
    bar->showNotice(u("Таблица кодов записана: ") + path);
    QCoreApplication::processEvents();
    auto* notice = child<QLabel>(&form, "StatusNotice");
    QCOMPARE(form.width(), width);
    // Cut in its middle; the whole text is the tooltip.
    QVERIFY(notice->text().contains(QChar(0x2026)));
    QVERIFY(notice->text().endsWith(u("коды.xlsx")));
    QCOMPARE(notice->toolTip(), u("Таблица кодов записана: ") + path);
    checkPanelsInView();
}

QTEST_MAIN(TestMainStatusBar)
#include "tst_mainstatusbar.moc"
