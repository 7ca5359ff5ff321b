// The window of the list's history: its rows, the return to a step and the saving of one.
#include "classifier/classifiers.h"
#include "fakewindowhost.h"
#include "fixture.h"
#include "platform/utf8.h"
#include "testfiles.h"
#include "worklist/history.h"
#include "worklist/historywindow.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace ravk;
using namespace ravk::test;

namespace
{

// Three steps and the list as it stands: the top level, the level below A with A 02 marked, the
// list after the marked code was deleted, the level below B.
struct Windowed {
    SessionFixture f{OKVED, smallOkved()};
    FakeWindowHost host{f};

    Windowed()
    {
        f.session.catalogOpen = true;
        f.session.history.open(f.dir.filePath(u("history")));
        f.go(u("A"));
        f.moves.GoDown();
        f.go(u("A 02"));
        f.commands.ToggleMark(false);
        f.commands.DeleteMarkedCodes();
        f.moves.goTop();
        f.go(u("B"));
        f.moves.GoDown();
        f.commands.RecordListStep(QString());
    }

    QString cell(const HistoryWindow& w, int row, int column) const
    {
        const QAbstractItemModel* m = w.table()->model();
        return m->data(m->index(row, column)).toString();
    }
};

} // namespace

class TestHistoryWindow : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(m_cwd.isValid()); }
    void stepsNewestFirst();
    void enterReturnsToTheStepAsANewStep_data();
    void enterReturnsToTheStepAsANewStep();
    void returnToAReturnIsNamedByItsTime();
    void saveGivesTheStepsListToTheSaveDialog();

  private:
    TemporaryCurrentDir m_cwd;
};

void TestHistoryWindow::stepsNewestFirst()
{
    Windowed t;
    HistoryWindow w(t.host);
    QCOMPARE(w.table()->model()->rowCount(), 5);
    QCOMPARE(t.cell(w, 0, 0), u("Переход на уровень ниже: B"));
    QCOMPARE(t.cell(w, 0, 2), u("1"));
    QCOMPARE(t.cell(w, 1, 0), u("Переход на верхний уровень"));
    QCOMPARE(t.cell(w, 2, 0), u("Удаление отмеченных: 1 код"));
    QCOMPARE(t.cell(w, 3, 0), u("Переход на уровень ниже: A"));
    QCOMPARE(t.cell(w, 3, 2), u("2 (отмечено 1)"));
    QCOMPARE(w.stepOfRow(4), 0);
    // The time of each step, as the clock gave it.
    QVERIFY(QDateTime::fromString(t.cell(w, 0, 1), u("dd.MM.yyyy HH:mm:ss")).isValid());
}

void TestHistoryWindow::enterReturnsToTheStepAsANewStep_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Enter") << false;
    QTest::newRow("double click") << true;
}

void TestHistoryWindow::enterReturnsToTheStepAsANewStep()
{
    QFETCH(bool, doubleClick);
    Windowed t;
    HistoryWindow w(t.host);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QDateTime chosen = t.f.session.history.steps()[size_t(w.stepOfRow(3))].time;
    w.table()->setCurrentIndex(w.table()->model()->index(3, 0));
    if (doubleClick) {
        const QRect cell = w.table()->visualRect(w.table()->currentIndex());
        // A double click is a press and a release, then a second press that is the double click.
        QTest::mouseClick(w.table()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.table()->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QTest::keyClick(w.table(), Qt::Key_Return);
    }
    QVERIFY(!w.isVisible());
    QCOMPARE(t.f.codes(), codes({"A 01", "A 02"}));
    QCOMPARE(t.f.markedCodes(), codes({"A 02"}));
    CHECK_MARKS(t.f);
    const auto& steps = t.f.session.history.steps();
    QCOMPARE(steps.size(), size_t(6));
    // Named by the time of the step returned to, as the window lists it.
    QCOMPARE(steps.back().label, u("Возврат к шагу ") + chosen.toString(u("HH:mm:ss")));
    // The steps after the one returned to stay: undo goes back to the list before the return.
    t.f.commands.undo();
    QCOMPARE(t.f.codes(), codes({"B 05"}));
}

void TestHistoryWindow::returnToAReturnIsNamedByItsTime()
{
    Windowed t;
    t.f.commands.ReturnToStep(1); // the level below A
    t.f.moves.goTop();
    t.f.commands.RecordListStep(QString());
    const auto& steps = t.f.session.history.steps();
    const int firstReturn = int(steps.size()) - 2;
    QVERIFY2(steps[size_t(firstReturn)].label.startsWith(u("Возврат к шагу ")),
             qPrintable(steps[size_t(firstReturn)].label));
    const QDateTime time = steps[size_t(firstReturn)].time;

    HistoryWindow w(t.host);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.table()->setCurrentIndex(w.table()->model()->index(1, 0));
    QCOMPARE(w.stepOfRow(1), firstReturn);
    QTest::keyClick(w.table(), Qt::Key_Return);
    QCOMPARE(t.f.codes(), codes({"A 01", "A 02"}));
    // Not "Возврат к шагу: Возврат к шагу: ...".
    QCOMPARE(t.f.session.history.steps().back().label,
             u("Возврат к шагу ") + time.toString(u("HH:mm:ss")));
}

void TestHistoryWindow::saveGivesTheStepsListToTheSaveDialog()
{
    Windowed t;
    HistoryWindow w(t.host);
    w.show();
    w.table()->setCurrentIndex(w.table()->model()->index(3, 0));
    QPushButton* save = w.findChild<QPushButton*>(u("Save"));
    QVERIFY(save && save->isEnabled());
    t.host.calls.clear(); // the lists the set-up reopened
    save->click();
    QCOMPARE(t.host.calls, QStringList{u("SaveListAs ('A 01')|('A 02')|2|1")});
    // The working list is left as it is.
    QCOMPARE(t.f.codes(), codes({"B 05"}));
    QVERIFY(w.isVisible());

    // Without the catalogue there is nowhere to save.
    t.f.session.catalogOpen = false;
    HistoryWindow without(t.host);
    QVERIFY(!without.findChild<QPushButton*>(u("Save"))->isEnabled());
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
