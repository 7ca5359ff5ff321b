#pragma once

// The main window started on a test installation, with a recording prompter, the set-up that the
// tests of the whole program window share, and the answers to its save and comment dialogs.

#include "app/mainwindow.h"
#include "catalog/commententrydialog.h"
#include "modaldriver.h"
#include "recordingprompter.h"
#include "testinstallation.h"
#include "worklist/levelmoves.h"
#include "worklist/listgrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <optional>

namespace ravk::test
{

// A window with a recording prompter, started up.
struct StartedForm {
    MainWindow form;
    RecordingPrompter* prompts = nullptr;
    bool ok = false;

    StartedForm()
    {
        auto p = std::make_unique<RecordingPrompter>();
        prompts = p.get();
        form.setPrompter(std::move(p));
        ok = form.FormCreate();
    }
    WorkingList& list() { return form.session().list; }
    // The codes of the working list in its order, and the marked ones among them.
    QStringList listed()
    {
        QStringList out;
        for (int r = 0; r < list().count(); ++r)
            out << list().codeAt(r);
        return out;
    }
    QStringList marked()
    {
        QStringList out;
        for (int r = 0; r < list().count(); ++r) {
            if (list().isMarked(r))
                out << list().codeAt(r);
        }
        return out;
    }
    void mark(const QString& code) { list().toggleMark(list().findCode(code)); }
    // Goes a level down from `code`, as "Перейти на следующий уровень" does.
    void goDown(const QString& code)
    {
        list().setCurrentRow(list().findCode(code));
        form.levelMoves().GoDown();
    }
    // Shows the window at a working size as the active window, the focus in the list.
    void showActive()
    {
        form.resize(1000, 700);
        form.show();
        QApplication::setActiveWindow(&form);
        form.listGrid()->setFocus();
        QCoreApplication::processEvents();
    }
    // Runs a command as its menu item does.
    void run(Cmd id) { form.action(id)->trigger(); }
    // Clicks the tool button of a command, as the user does.
    void click(const char* button)
    {
        auto* b = child<QToolButton>(&form, button);
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

// The set-up that the tests of the program window share: each case gets a small ОКВЭД
// installation of its own and the main window started on it. A test class derives from it and
// calls startMainWindow() from its init() and stopMainWindow() from its cleanup().
class MainWindowTest : public QObject
{
  protected:
    // Starts the window; `shown`: shown and active as the window system has it, the focus in the
    // list, and the prompter's log of the start cleared.
    void startMainWindow(bool shown = false)
    {
        m_install.emplace(QStringLiteral("OKVED"), smallOkved());
        QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
        m_main.emplace();
        QVERIFY(m_main->ok);
        if (!shown)
            return;
        MainWindow& form = m_main->form;
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.listGrid()->setFocus();
        QTRY_VERIFY(form.listGrid()->hasFocus());
        m_main->prompts->log.clear();
    }
    void stopMainWindow()
    {
        m_main.reset();
        m_install.reset();
    }

    std::optional<TestInstallation> m_install;
    std::optional<StartedForm> m_main;
};

// Answers the comment dialog that follows a save with `comment` and OK.
inline ModalWatch answerComment(const QString& comment)
{
    return whenModal<CommentEntryDialog>([comment](CommentEntryDialog* c) {
        child<QLineEdit>(c, "Edit1")->setText(comment);
        QTest::mouseClick(child<QPushButton>(c, "Button1"), Qt::LeftButton);
    });
}

// Answers a save: the save dialog with `typed` (a name in its folder or a full path), then the
// comment dialog with `comment`.
inline ModalWatch answerSave(RecordingPrompter& prompts, const QString& typed,
                             const QString& comment)
{
    prompts.files.push_back(typed);
    return answerComment(comment);
}

} // namespace ravk::test
