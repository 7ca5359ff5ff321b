#include "platform/ui/helpwindow.h"
#include "platform/utf8.h"
#include "recordingprompter.h"
#include "testfiles.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using namespace ravk;

namespace
{

// The program's help file as `ravk-admin init` installs it.
QString copyProgramHelp(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("ravk.html"));
    QFile::remove(path);
    return QFile::copy(QStringLiteral(":/ravk-admin/help/ravk.html"), path) ? path : QString();
}

QString selected(const HelpWindow& w)
{
    return w.browser()->textCursor().selectedText();
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT

  private slots:
    void opensTopicsOfTheProgramHelp();
    void missingFileOrTopic();
    void showsTextFilesAsTheyAre();
    void findInPage();
    void backForwardAndContents();
    void oneWindowFollowsItsOwner();
};

void TestHelpWindow::opensTopicsOfTheProgramHelp()
{
    QTemporaryDir dir;
    const QString help = copyProgramHelp(dir);
    QVERIFY(!help.isEmpty());
    HelpWindow w;
    test::RecordingPrompter prompter;

    QCOMPARE(w.showHelp(help, HelpContents, &prompter), QString());
    QVERIFY(w.isVisible());
    QVERIFY(w.windowTitle().contains(QStringLiteral("RAVK")));
    QCOMPARE(w.browser()->verticalScrollBar()->value(), 0);
    QVERIFY(w.browser()->toPlainText().contains(u("Содержание")));

    // The last topic lies far below the contents: the page is scrolled to it.
    QCOMPARE(w.showHelp(help, HelpClassifiers, &prompter), QString());
    QCOMPARE(w.browser()->source().fragment(), QStringLiteral("topic12"));
    const int last = w.browser()->verticalScrollBar()->value();
    QVERIFY(last > 0);
    QCOMPARE(w.showHelp(help, HelpKeyboard, &prompter), QString());
    QCOMPARE(w.browser()->source().fragment(), QStringLiteral("topic1"));
    QVERIFY(w.browser()->verticalScrollBar()->value() < last);
    // The same topic again is scrolled to again after the user moved away.
    w.browser()->verticalScrollBar()->setValue(0);
    w.showHelp(help, HelpKeyboard, &prompter);
    QVERIFY(w.browser()->verticalScrollBar()->value() > 0);
    // The contents of the same page are its top.
    w.showHelp(help, HelpContents, &prompter);
    QCOMPARE(w.browser()->verticalScrollBar()->value(), 0);
    w.browser()->verticalScrollBar()->setValue(last);
    w.showHelp(help, HelpContents, &prompter);
    QCOMPARE(w.browser()->verticalScrollBar()->value(), 0);
    QVERIFY(prompter.log.isEmpty());
}

void TestHelpWindow::missingFileOrTopic()
{
    QTemporaryDir dir;
    const QString help = copyProgramHelp(dir);
    test::RecordingPrompter prompter;
    HelpWindow w;

    // No file: a message, and no empty window.
    const QString absent = dir.filePath(QStringLiteral("absent.html"));
    const QString message = w.showHelp(absent, HelpKeyboard, &prompter);
    QVERIFY(message.startsWith(u("Файл справки не найден")));
    QCOMPARE(prompter.log, QStringList{QStringLiteral("error: ") + message});
    QVERIFY(!w.isVisible());
    // Without a prompter the caller gets the message alone.
    QCOMPARE(w.showHelp(QString(), HelpContents), u("Файл справки не задан."));
    QVERIFY(!w.isVisible());

    // A topic the file does not have: the message, then the file at its contents.
    prompter.log.clear();
    const QString noTopic = w.showHelp(help, 99, &prompter);
    QVERIFY(noTopic.startsWith(u("В файле справки нет раздела 99")));
    QCOMPARE(prompter.log, QStringList{QStringLiteral("error: ") + noTopic});
    QVERIFY(w.isVisible());
    QVERIFY(!w.browser()->source().hasFragment());
    QVERIFY(w.browser()->toPlainText().contains(u("Клавиши управления")));

    // A missing file later leaves the shown page alone.
    w.showHelp(absent, HelpKeyboard);
    QCOMPARE(w.currentFile(), help);
    QVERIFY(!w.browser()->toPlainText().isEmpty());
}

void TestHelpWindow::showsTextFilesAsTheyAre()
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("okved.txt"));
    const QByteArray text = "ОКВЭД\n  Раздел A <b>не разметка</b>\n\nконец";
    QVERIFY(test::writeBytes(doc, text));
    HelpWindow w;
    QCOMPARE(w.showHelp(doc, 1), QString());
    QCOMPARE(w.browser()->toPlainText(), QString::fromUtf8(text));
    QVERIFY(w.windowTitle().contains(QStringLiteral("okved.txt")));
    QVERIFY(!w.findChild<QToolButton*>(QStringLiteral("BackButton"))->isEnabled());

    // The program's help after a classifier's text and back again.
    const QString help = copyProgramHelp(dir);
    QCOMPARE(w.showHelp(help, HelpKeyboard), QString());
    QVERIFY(w.browser()->toPlainText().contains(u("Клавиши управления")));
    w.showHelp(doc, 1);
    QCOMPARE(w.browser()->toPlainText(), QString::fromUtf8(text));
    QCOMPARE(w.showHelp(help, HelpKeyboard), QString());
    QVERIFY(w.browser()->toPlainText().contains(u("Клавиши управления")));
}

void TestHelpWindow::findInPage()
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("doc.html"));
    QVERIFY(test::writeBytes(doc, "<html><body><p>alpha beta</p><p>gamma Beta</p>"
                                  "<p>delta</p></body></html>"));
    HelpWindow w;
    QCOMPARE(w.showHelp(doc), QString());
    auto* field = w.findChild<QLineEdit*>(QStringLiteral("FindField"));
    auto* status = w.findChild<QLabel*>(QStringLiteral("FindStatus"));
    QVERIFY(field && status);

    // Ctrl+F puts the cursor into the field.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field->hasFocus());

    QTest::keyClicks(field, QStringLiteral("beta"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(selected(w), QStringLiteral("beta"));
    const int first = w.browser()->textCursor().position();
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(selected(w), QStringLiteral("Beta"));
    const int second = w.browser()->textCursor().position();
    QVERIFY(second > first);
    // Past the last match the search starts again at the top of the page.
    QVERIFY(w.findNext());
    QCOMPARE(w.browser()->textCursor().position(), first);
    QVERIFY(!status->text().isEmpty());
    // Shift+Enter goes back, wrapping from the top to the bottom.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(w.browser()->textCursor().position(), second);

    // A text that is not there: false, a note, and the selection stays.
    field->setText(QStringLiteral("epsilon"));
    QVERIFY(!w.findNext());
    QCOMPARE(status->text(), u("не найдено"));
    QCOMPARE(w.browser()->textCursor().position(), second);
    field->clear();
    QVERIFY(status->text().isEmpty());
}

void TestHelpWindow::backForwardAndContents()
{
    QTemporaryDir dir;
    const QString help = copyProgramHelp(dir);
    HelpWindow w;
    auto* back = w.findChild<QToolButton*>(QStringLiteral("BackButton"));
    auto* forward = w.findChild<QToolButton*>(QStringLiteral("ForwardButton"));
    auto* contents = w.findChild<QToolButton*>(QStringLiteral("ContentsButton"));
    QVERIFY(back && forward && contents);

    w.showHelp(help, HelpKeyboard);
    w.showHelp(help, HelpReportSettings);
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    back->click();
    QCOMPARE(w.browser()->source().fragment(), QStringLiteral("topic1"));
    QVERIFY(forward->isEnabled());
    forward->click();
    QCOMPARE(w.browser()->source().fragment(), QStringLiteral("topic4"));

    contents->click();
    QVERIFY(!w.browser()->source().hasFragment());
    QCOMPARE(w.browser()->verticalScrollBar()->value(), 0);
    // A link of the contents leads to its topic.
    w.browser()->setSource(QUrl(QStringLiteral("#topic6")));
    QVERIFY(w.browser()->verticalScrollBar()->value() > 0);
}

void TestHelpWindow::oneWindowFollowsItsOwner()
{
    QTemporaryDir dir;
    const QString help = copyProgramHelp(dir);
    QWidget mainWindow;
    QWidget dialog;
    HelpWindow* first = HelpWindow::instance(&mainWindow);
    QCOMPARE(first->parentWidget(), &mainWindow);
    QVERIFY(first->isWindow());
    QCOMPARE(HelpWindow::openHelp(&mainWindow, help, HelpCatalogue), QString());
    QVERIFY(first->isVisible());
    const QRect place = first->geometry();

    // Asked from another window (a modal dialog), the same window moves under it and stays
    // where it was.
    HelpWindow* second = HelpWindow::instance(&dialog);
    QCOMPARE(second, first);
    QCOMPARE(second->parentWidget(), &dialog);
    QVERIFY(second->isVisible());
    QCOMPARE(second->geometry(), place);
    QCOMPARE(second->browser()->source().fragment(), QStringLiteral("topic2"));
    delete second;
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
