/*
 * Implements the single help viewer: a toolbar with contents, back, forward and a find field above
 * a text browser. instance keeps one window and moves it under whichever window asks. showHelp
 * resolves a path and context through resolveHelp, then loads HTML as the browser's source or
 * plain text as document text. The m_file and m_plainText fields that showHelp sets steer
 * showContents and updateTitle later. Find requests from buttons, shortcuts and the field's Enter
 * key all go through find, which wraps round the page and reports in the status label.
 */
#include "platform/ui/helpwindow.h"

#include "platform/prompter.h"
#include "platform/ui/icons.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravk
{

namespace
{

// Builds an auto-raised toolbar button; the picture and the text-beside-icon style are applied
// only when commandIcon knows the name, otherwise the style stays at its default.
QToolButton* makeButton(QWidget* parent, const char* objectName, const QString& text,
                        const QString& iconName, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    const QIcon icon = commandIcon(iconName);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return b;
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(u("Справка"));
    setWindowIcon(commandIcon(QStringLiteral("MContent")));

    m_contents = makeButton(this, "ContentsButton", u("Содержание"), QStringLiteral("MContent"),
                            u("Содержание справки"));
    m_back = makeButton(this, "BackButton", u("Назад"), QStringLiteral("HelpBack"),
                        u("Назад (Alt+Влево)"));
    m_forward = makeButton(this, "ForwardButton", u("Вперед"), QStringLiteral("HelpForward"),
                           u("Вперед (Alt+Вправо)"));
    // Both history buttons start disabled; the browser's backwardAvailable and forwardAvailable
    // signals enable them afterwards.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto* findLabel = new QLabel(u("Найти:"), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindField"));
    m_find->setClearButtonEnabled(true);
    m_find->setPlaceholderText(u("текст на странице (Ctrl+F)"));
    m_find->setMinimumWidth(160);
    findLabel->setBuddy(m_find);
    auto* findPrev = new QToolButton(this);
    findPrev->setObjectName(QStringLiteral("FindPreviousButton"));
    findPrev->setText(u("Предыдущее"));
    findPrev->setToolTip(u("Предыдущее совпадение (Shift+Enter)"));
    findPrev->setAutoRaise(true);
    auto* findNextButton = new QToolButton(this);
    findNextButton->setObjectName(QStringLiteral("FindNextButton"));
    findNextButton->setText(u("Следующее"));
    findNextButton->setToolTip(u("Следующее совпадение (Enter, F3)"));
    findNextButton->setAutoRaise(true);
    m_findStatus = new QLabel(this);
    m_findStatus->setObjectName(QStringLiteral("FindStatus"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links to web pages and mail addresses go to the desktop's programs.
    m_browser->setOpenExternalLinks(true);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    bar->setSpacing(2);
    bar->addWidget(m_contents);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addSpacing(16);
    bar->addWidget(findLabel);
    bar->addWidget(m_find, 1);
    bar->addWidget(findPrev);
    bar->addWidget(findNextButton);
    bar->addWidget(m_findStatus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);

    connect(m_contents, &QToolButton::clicked, this, &HelpWindow::showContents);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    // Each new source, including a link clicked inside the browser, retitles the window from the
    // new page.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { updateTitle(); });
    // The filter catches Enter and Shift+Enter in the field before the line edit handles them; see
    // eventFilter.
    m_find->installEventFilter(this);
    // Editing the search text drops the note about the previous result.
    connect(m_find, &QLineEdit::textChanged, this, [this] { m_findStatus->clear(); });
    connect(findNextButton, &QToolButton::clicked, this, &HelpWindow::findNext);
    connect(findPrev, &QToolButton::clicked, this, &HelpWindow::findPrevious);

    // Shortcuts belong to the whole window, so Ctrl+F, F3 and the history keys work whichever
    // child has focus.
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, &HelpWindow::focusFind);
    auto* nextKey = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(nextKey, &QShortcut::activated, this, &HelpWindow::findNext);
    auto* prevKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(prevKey, &QShortcut::activated, this, &HelpWindow::findPrevious);
    auto* backKey = new QShortcut(QKeySequence::Back, this);
    connect(backKey, &QShortcut::activated, m_browser, &QTextBrowser::backward);
    auto* forwardKey = new QShortcut(QKeySequence::Forward, this);
    connect(forwardKey, &QShortcut::activated, m_browser, &QTextBrowser::forward);
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    resize(780, 640);
}

HelpWindow* HelpWindow::instance(QWidget* owner)
{
    // QPointer turns null when the window is destroyed, for example together with its parent, and
    // the next call then creates a fresh one.
    static QPointer<HelpWindow> window;
    QWidget* host = owner ? owner->window() : nullptr;
    if (!window) {
        window = new HelpWindow(host);
        // A window without a parent has no owner to delete it, so it is deleted when the
        // application is about to quit.
        if (!host)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, window.data(),
                             &QObject::deleteLater);
        // Centring happens only on creation; later calls keep the window wherever the user left
        // it.
        centreOnScreen(*window);
    } else if (window->parentWidget() != host) {
        // Reparenting hides the window; it keeps its place and size.
        const QRect place = window->geometry();
        const bool shown = window->isVisible();
        window->setParent(host, Qt::Window);
        window->setGeometry(place);
        if (shown)
            window->show();
    }
    return window;
}

QString HelpWindow::openHelp(QWidget* owner, const QString& path, int context, Prompter* prompter)
{
    return instance(owner)->showHelp(path, context, prompter);
}

QString HelpWindow::showHelp(const QString& path, int context, Prompter* prompter)
{
    const HelpTarget target = resolveHelp(path, context);
    // resolveHelp leaves the URL empty only when the path is blank or the file cannot be read, so
    // in this case the window is not touched at all.
    if (target.url.isEmpty()) {
        // No file to show: the message alone.
        if (prompter)
            prompter->error(target.error);
        return target.error;
    }

    // showContents and updateTitle rely on these two fields afterwards.
    m_file = QFileInfo(path).absoluteFilePath();
    m_plainText = !target.isHtml;
    m_findStatus->clear();
    if (m_plainText) {
        // A text file keeps its lines as they are; it has no links, so no history either.
        m_browser->clearHistory();
        m_browser->setPlainText(target.plainText);
        m_browser->moveCursor(QTextCursor::Start);
        m_back->setEnabled(false);
        m_forward->setEnabled(false);
    } else {
        // The browser scrolls to the topic's anchor, or to the top for the contents, also on
        // the page it shows already.
        m_browser->setSource(target.url);
    }
    // Called directly because setting plain text emits no sourceChanged, and the plain-text flag
    // may have just changed.
    updateTitle();

    // A minimized window is restored; show alone would leave it minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();

    // A missing topic is reported after the file is shown, so the message appears over the window
    // opened at the file's beginning.
    if (!target.error.isEmpty() && prompter)
        prompter->error(target.error);
    return target.error;
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the find field looks for the next match, Shift+Enter for the previous one.
    if (watched == m_find && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers().testFlag(Qt::ShiftModifier))
                findPrevious();
            else
                findNext();
            // Consuming the key keeps it from reaching the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::showContents()
{
    if (m_file.isEmpty())
        return;
    if (m_plainText) {
        m_browser->moveCursor(QTextCursor::Start);
        m_browser->ensureCursorVisible();
        return;
    }
    const QUrl url = QUrl::fromLocalFile(m_file);
    // The current source may carry a topic fragment, which makes it differ from the bare file URL
    // and the page load again; on the same page only the scroll below moves it.
    if (m_browser->source() != url)
        m_browser->setSource(url);
    m_browser->verticalScrollBar()->setValue(0);
}

void HelpWindow::focusFind()
{
    m_find->setFocus(Qt::ShortcutFocusReason);
    m_find->selectAll();
}

bool HelpWindow::findNext()
{
    return find(false);
}

bool HelpWindow::findPrevious()
{
    return find(true);
}

bool HelpWindow::find(bool backward)
{
    const QString text = m_find->text();
    if (text.isEmpty()) {
        m_findStatus->clear();
        return false;
    }
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_browser->find(text, flags)) {
        m_findStatus->clear();
        return true;
    }
    // Wrap round: start again from the other end of the page.
    const QTextCursor saved = m_browser->textCursor();
    m_browser->moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
    if (m_browser->find(text, flags)) {
        m_findStatus->setText(backward ? u("с конца страницы") : u("с начала страницы"));
        return true;
    }
    m_browser->setTextCursor(saved);
    m_findStatus->setText(u("не найдено"));
    return false;
}

void HelpWindow::updateTitle()
{
    // A plain text file has no document title, so the file name is used; with no file either, the
    // window keeps the bare title.
    QString title = m_plainText ? QString() : m_browser->documentTitle();
    if (title.isEmpty())
        title = QFileInfo(m_file).fileName();
    setWindowTitle(title.isEmpty() ? u("Справка") : u("Справка: ") + title);
}

} // namespace ravk
