// The names the list's history gives the steps a user makes in the running window: a jump from
// the search line, codes pasted through the codes window, a code from the command line. Each
// says what the user did.
#include "app/mainwindow.h"
#include "catalog/codesfromtextdialog.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "search/searchline.h"
#include "search/searchlineengine.h"
#include "worklist/history.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

class TestStepLabels : public MainWindowTest
{
    Q_OBJECT

  private slots:
    void init() { startMainWindow(true); }
    void cleanup() { stopMainWindow(); }

    void searchLineJump();
    void pastedCodes();
    void commandLineCode();

  private:
    // The names of the steps; the change made last is named once a step settles it (undo here).
    QStringList labelsAfterUndo();
};

QStringList TestStepLabels::labelsAfterUndo()
{
    m_main->run(Cmd::Undo);
    QStringList labels;
    for (const ListHistory::Step& step : m_main->form.session().history.steps())
        labels << step.label;
    return labels;
}

void TestStepLabels::searchLineJump()
{
    MainWindow& form = m_main->form;
    QTest::keyClick(form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit* edit = form.searchLine()->edit();
    QTRY_VERIFY(edit->hasFocus());
    for (const QChar c : u("01.2"))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    form.searchLine()->engine().waitForIdle();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_main->list().currentCode(), u("A 01.2"));
    const QStringList labels = labelsAfterUndo();
    QVERIFY2(labels.contains(u("Строка поиска: A 01.2")), qPrintable(labels.join(u(" | "))));
}

void TestStepLabels::pastedCodes()
{
    QGuiApplication::clipboard()->setText(u("01.1\nB 05\n77.7\n"));
    const ModalWatch window = whenModal<CodesFromTextDialog>([](CodesFromTextDialog* w) {
        child<QRadioButton>(w, "OpUnion")->click();
        child<QDialogButtonBox>(w, "Buttons")->button(QDialogButtonBox::Ok)->click();
    });
    m_main->run(Cmd::PasteCodes);
    QCOMPARE(m_main->listed(), codes({"A", "A 01.1", "B", "B 05", "C"}));
    const QStringList labels = labelsAfterUndo();
    QVERIFY2(labels.contains(u("Вставка кодов (Объединить): 2")),
             qPrintable(labels.join(u(" | "))));
}

void TestStepLabels::commandLineCode()
{
    m_main->form.showCode(u("01.2"));
    QCOMPARE(m_main->list().currentCode(), u("A 01.2"));
    const QStringList labels = labelsAfterUndo();
    QVERIFY2(labels.contains(u("Код из командной строки: 01.2")),
             qPrintable(labels.join(u(" | "))));
}

QTEST_MAIN(TestStepLabels)
#include "tst_steplabels.moc"
