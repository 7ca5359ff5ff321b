// The search line of the real main window: the keys that reach it, typing, Enter to the chosen
// code, Alt+Enter to a list of every match, Esc back to the list, undo after both.
#include "app/mainwindow.h"
#include "classifier/classifiers.h"
#include "mainform.h"
#include "platform/utf8.h"
#include "search/searchline.h"
#include "search/searchresults.h"
#include "worklist/listgrid.h"

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace ravk;
using namespace ravk::test;

class TestSearchLine : public MainWindowTest
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void keysPutTheCursorInTheLine_data();
    void keysPutTheCursorInTheLine();
    void typingShowsRankedMatches();
    void enterGoesToTheCodeWithUndo();
    void enterBeforeTheMatchesCameTakesTheFirst();
    void downAndClickChooseOtherRows();
    void altEnterMakesTheListWithUndo();
    void escapeGoesBackToTheList();
    void nothingFoundBeeps();

  private:
    SearchLine* line() { return m_main->form.searchLine(); }
    QLineEdit* edit() { return line()->edit(); }
    QStringList listed() { return m_main->listed(); }
    // Types `text` into the focused widget, one key event per character (Cyrillic too).
    void type(const QString& text);
    // Lets the search (and the index build) finish and their results arrive.
    void settle() { line()->engine().waitForIdle(); }
    QStringList shownCodes();
};

void TestSearchLine::init()
{
    startMainWindow(true);
    QCOMPARE(listed(), codes({"A", "B", "C"}));
}

void TestSearchLine::cleanup()
{
    stopMainWindow();
}

void TestSearchLine::type(const QString& text)
{
    for (QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

QStringList TestSearchLine::shownCodes()
{
    QStringList out;
    const QAbstractItemModel* model = line()->resultsView()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, SearchResultsModel::CodeColumn).data().toString();
    return out;
}

void TestSearchLine::keysPutTheCursorInTheLine_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier);
    QTest::newRow("slash") << int(Qt::Key_Slash) << int(Qt::NoModifier);
}

void TestSearchLine::keysPutTheCursorInTheLine()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    edit()->setText(u("лес"));
    QTest::keyClick(m_main->form.listGrid(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(edit()->hasFocus());
    // The text is selected, so that typing replaces it, and a "/" is not typed into it.
    QCOMPARE(edit()->text(), u("лес"));
    QCOMPARE(edit()->selectedText(), u("лес"));
    // The index is built as soon as the line is entered.
    settle();
    QCOMPARE(line()->engine().state(), SearchLineEngine::State::Ready);
    // Inside the line "/" is a character like any other.
    edit()->end(false);
    QTest::keyClick(edit(), Qt::Key_Slash);
    QCOMPARE(edit()->text(), u("лес/"));
    QVERIFY(edit()->hasFocus());
}

void TestSearchLine::typingShowsRankedMatches()
{
    m_main->form.action(Cmd::SearchLine)->trigger();
    QVERIFY(edit()->hasFocus());
    // "выращ" begins a word of A 01.1 and A 01.2.
    type(u("выращ"));
    settle();
    QVERIFY(line()->popupShown());
    QCOMPARE(shownCodes(), (QStringList{u("A 01.1"), u("A 01.2")}));
    QCOMPARE(line()->countText(), u("Найдено: 2"));
    const QAbstractItemModel* model = line()->resultsView()->model();
    QCOMPARE(model->index(0, SearchResultsModel::NameColumn).data().toString(),
             u("Выращивание зерновых"));
    QCOMPARE(model->index(0, SearchResultsModel::LevelColumn).data().toString(), u("Подкласс"));
    // Each keystroke searches again: the code of a section, then the codes below it; a word
    // inside a word ("водство") comes after a word that begins with it.
    edit()->clear();
    type(u("b"));
    settle();
    QCOMPARE(shownCodes(), (QStringList{u("B"), u("B 05"), u("B 05.1")}));
    edit()->clear();
    type(u("водство"));
    settle();
    QCOMPARE(shownCodes(), (QStringList{u("A 01"), u("A 02")}));
    // Deleting the text hides the matches.
    QVERIFY(line()->popupShown());
    edit()->selectAll();
    QTest::keyClick(edit(), Qt::Key_Backspace);
    QVERIFY(!line()->popupShown());
}

void TestSearchLine::enterGoesToTheCodeWithUndo()
{
    QTest::keyClick(m_main->form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    type(u("01.2"));
    settle();
    QCOMPARE(shownCodes().value(0), u("A 01.2"));
    QTest::keyClick(edit(), Qt::Key_Return);
    // Found as "Найти код" finds it: added to the list, current, the cursor back in the list.
    QCOMPARE(listed(), codes({"A", "A 01.2", "B", "C"}));
    QCOMPARE(m_main->form.session().list.currentCode(), u("A 01.2"));
    QTRY_VERIFY(m_main->form.listGrid()->hasFocus());
    QVERIFY(!line()->popupShown());
    QVERIFY(m_main->prompts->log.isEmpty());
    QVERIFY(m_main->form.action(Cmd::Undo)->isEnabled());
    m_main->form.action(Cmd::Undo)->trigger();
    QCOMPARE(listed(), codes({"A", "B", "C"}));
    // A code already listed becomes current without a change of the list.
    QTest::keyClick(m_main->form.listGrid(), Qt::Key_Slash);
    type(u("c"));
    settle();
    QTest::keyClick(edit(), Qt::Key_Enter);
    QCOMPARE(listed(), codes({"A", "B", "C"}));
    QCOMPARE(m_main->form.session().list.currentCode(), u("C"));
}

void TestSearchLine::enterBeforeTheMatchesCameTakesTheFirst()
{
    // Enter right after typing, before the index is even built: the first match, when it
    // comes, is the one chosen.
    QTest::keyClick(m_main->form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    type(u("угл камен"));
    QTest::keyClick(edit(), Qt::Key_Return);
    QCOMPARE(m_main->form.session().list.currentCode(), u("A"));
    settle();
    QCOMPARE(m_main->form.session().list.currentCode(), u("B 05.1"));
    QTRY_VERIFY(m_main->form.listGrid()->hasFocus());
}

void TestSearchLine::downAndClickChooseOtherRows()
{
    QTest::keyClick(m_main->form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    type(u("a0"));
    settle();
    QCOMPARE(shownCodes(), (QStringList{u("A 01"), u("A 02"), u("A 01.1"), u("A 01.2")}));
    QTest::keyClick(edit(), Qt::Key_Down);
    QTest::keyClick(edit(), Qt::Key_Down);
    QTest::keyClick(edit(), Qt::Key_Up);
    QTest::keyClick(edit(), Qt::Key_Return);
    QCOMPARE(m_main->form.session().list.currentCode(), u("A 02"));

    QTest::keyClick(m_main->form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(line()->popupShown());
    QTableView* view = line()->resultsView();
    const QRect cell = view->visualRect(view->model()->index(3, SearchResultsModel::NameColumn));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(m_main->form.session().list.currentCode(), u("A 01.2"));
    QVERIFY(!line()->popupShown());
}

void TestSearchLine::altEnterMakesTheListWithUndo()
{
    // Two codes marked: the new list replaces them all, unmarked; undo brings them back.
    WorkingList& list = m_main->form.session().list;
    list.setCurrentRow(0);
    m_main->form.commands().ToggleMark(false);
    list.setCurrentRow(2);
    m_main->form.commands().ToggleMark(false);
    QCOMPARE(list.markCount(), 2);

    QTest::keyClick(m_main->form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    type(u("добыч"));
    QTest::keyClick(edit(), Qt::Key_Return, Qt::AltModifier);
    settle();
    QCOMPARE(listed(), codes({"B", "B 05", "B 05.1"}));
    QCOMPARE(list.markCount(), 0);
    QTRY_VERIFY(m_main->form.listGrid()->hasFocus());
    QCOMPARE(m_main->form.statusText(0), u("Кодов: 3"));
    m_main->form.action(Cmd::Undo)->trigger();
    QCOMPARE(listed(), codes({"A", "B", "C"}));
    QCOMPARE(list.markCount(), 2);

    // The button does the same.
    QTest::keyClick(m_main->form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    type(u("лес"));
    settle();
    QTest::mouseClick(line()->findChild<QToolButton*>(QStringLiteral("SearchToList")),
                      Qt::LeftButton);
    QCOMPARE(listed(), codes({"A 02"}));
}

void TestSearchLine::escapeGoesBackToTheList()
{
    QTest::keyClick(m_main->form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    type(u("лес"));
    settle();
    QVERIFY(line()->popupShown());
    QTest::keyClick(edit(), Qt::Key_Escape);
    QTRY_VERIFY(m_main->form.listGrid()->hasFocus());
    QVERIFY(!line()->popupShown());
    QCOMPARE(listed(), codes({"A", "B", "C"}));
    // The text stays; back in the line, the matches show again.
    QTest::keyClick(m_main->form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(line()->popupShown());
    QCOMPARE(shownCodes(), QStringList{u("A 02")});
}

void TestSearchLine::nothingFoundBeeps()
{
    QTest::keyClick(m_main->form.listGrid(), Qt::Key_F, Qt::ControlModifier);
    type(u("лосось"));
    settle();
    QCOMPARE(line()->countText(), u("Ничего не найдено"));
    QTest::keyClick(edit(), Qt::Key_Return);
    QTest::keyClick(edit(), Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(m_main->prompts->log, (QStringList{u("beep"), u("beep")}));
    QCOMPARE(listed(), codes({"A", "B", "C"}));
    QVERIFY(edit()->hasFocus());
}

QTEST_MAIN(TestSearchLine)
#include "tst_searchline.moc"
