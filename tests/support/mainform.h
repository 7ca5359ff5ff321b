#pragma once

// The main window started on a test installation, with a recording prompter, and the answers to
// its save and comment dialogs. For tests that drive the whole program window.

#include "app/QelMain.h"
#include "catalog/Commentary.h"
#include "modaldriver.h"
#include "recordingprompter.h"
#include "worklist/ListGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace ravk::test
{

// A window with a recording prompter, started up.
struct StartedForm {
    TQelForm form;
    RecordingPrompter* prompts = nullptr;
    bool ok = false;

    StartedForm()
    {
        auto p = std::make_unique<RecordingPrompter>();
        prompts = p.get();
        form.setPrompter(std::move(p));
        ok = form.FormCreate();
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

// Answers the comment dialog that follows a save with `comment` and OK.
inline ModalWatch answerComment(const QString& comment)
{
    return whenModal<TComment>([comment](TComment* c) {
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
