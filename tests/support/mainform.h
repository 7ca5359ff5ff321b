#pragma once

// The main window started on a test installation, with a recording prompter, and the answers to
// its save dialog. For tests that drive the whole program window.

#include "app/QelMain.h"
#include "catalog/Commentary.h"
#include "modaldriver.h"
#include "recordingprompter.h"
#include "worklist/ListGrid.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace ravk::test
{

template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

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

// What the save dialog showed.
struct SaveDialogSeen {
    bool shown = false;
    QString objectName;
    QString title;
    QString folder;
    QString suffix;
    QString proposed; // the file name in the name field
    QStringList filters;
    bool ownDialog = false;
    bool saving = false;
    bool asked = false; // the overwrite question
};

// Answers the save dialog with `typed` (a name in its folder or a full path) and, when the file
// exists, its overwrite question with Yes; then the comment dialog with `comment`. An empty
// `typed` cancels the save dialog.
inline void answerSave(SaveDialogSeen& seen, const QString& typed, const QString& comment)
{
    whenModal<QFileDialog>([&seen, typed, comment](QFileDialog* dialog) {
        seen.shown = true;
        seen.objectName = dialog->objectName();
        seen.title = dialog->windowTitle();
        seen.folder = dialog->directory().absolutePath();
        seen.suffix = dialog->defaultSuffix();
        seen.filters = dialog->nameFilters();
        seen.ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
        seen.saving = dialog->acceptMode() == QFileDialog::AcceptSave;
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.proposed = name->text();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        whenModal<QMessageBox>(
            [&seen](QMessageBox* box) {
                seen.asked = true;
                box->button(QMessageBox::Yes)->click();
            },
            500, false);
        whenModal<TComment>([comment](TComment* c) {
            child<QLineEdit>(c, "Edit1")->setText(comment);
            QTest::mouseClick(child<QPushButton>(c, "Button1"), Qt::LeftButton);
        });
        dialog->selectFile(typed);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (save && save->isEnabled())
            save->click();
        if (dialog->isVisible()) {
            qWarning("the save dialog did not take the name");
            dialog->reject();
        }
    });
}

// Answers the save dialog with `typed` and presses its Save button; `stayedOpen` tells whether the
// dialog was still open afterwards (it refused the name). The dialog is then cancelled. When it
// took the name instead, the comment dialog that follows is closed by Esc.
inline void answerSaveRefused(bool& stayedOpen, const QString& typed)
{
    whenModal<QFileDialog>([&stayedOpen, typed](QFileDialog* dialog) {
        // The comment comes only if the name was taken; once the dialog has answered, it cannot.
        const QPointer<QTimer> comment =
            whenModal<TComment>([](TComment* c) { c->reject(); }, 500, false);
        dialog->selectFile(typed);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (save && save->isEnabled())
            save->click();
        stayedOpen = dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject();
        stopWatching(comment);
    });
}

} // namespace ravk::test
