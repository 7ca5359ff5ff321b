#pragma once

#include "platform/ui/helptopics.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

namespace ravk
{

class Prompter;

// The help viewer: the program's help file (contents and numbered topics) and the classifiers'
// documentation files (HTML or plain text), with contents, back and forward, and a search in
// the shown page (Ctrl+F, Enter for the next match, Shift+Enter for the previous one).
class HelpWindow : public QWidget
{
    Q_OBJECT

  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // The program's one help window. It is created on first use as a window of `owner`'s
    // window, and moved under the window that asks next, so that it stays usable beside a modal
    // dialog that opens it (a window outside a modal dialog cannot take input).
    static HelpWindow* instance(QWidget* owner);

    // Shows `path` at its contents (context 0) or at the topic with that context number, and
    // brings the window up. Returns the message for a file or topic that does not exist, empty
    // when the page is shown; when `prompter` is given it also shows the message. A missing
    // file leaves the window as it was (a window not yet shown stays hidden); a missing topic
    // of an existing file shows the file at its contents after the message.
    QString showHelp(const QString& path, int context = HelpContents, Prompter* prompter = nullptr);

    // instance(owner)->showHelp(path, context, prompter).
    static QString openHelp(QWidget* owner, const QString& path, int context,
                            Prompter* prompter = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    QString currentFile() const { return m_file; }

    // The beginning of the shown file.
    void showContents();
    // Puts the cursor into the find field with its text selected.
    void focusFind();
    // The next or previous match of the find field's text after or before the current
    // selection, wrapping round at the end; false (and a note beside the field) when the page
    // does not contain it.
    bool findNext();
    bool findPrevious();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool find(bool backward);
    void updateTitle();

    QTextBrowser* m_browser = nullptr;
    QToolButton* m_contents = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QLineEdit* m_find = nullptr;
    QLabel* m_findStatus = nullptr;
    QString m_file;
    bool m_plainText = false;
};

} // namespace ravk
