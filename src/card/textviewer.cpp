/*
 * Implements a tool window with two read-only text browsers. The upper one shows the main text,
 * plain or, when references were found, as HTML with code links; below it is a frameless line of
 * referrers. setViewerText remembers the last text, HTML and referrer HTML and reloads a browser
 * only when its content differs, so repeated calls keep scrolling and selection. Link clicks in
 * either browser go through followLink, which emits codeLinkActivated only for links that yield a
 * code. fitReferrers sizes the lower line to its content, capped at three lines, and runs again on
 * font and document-size changes; closing only hides the window.
 */
#include "textviewer.h"

#include "classifier/referencehtml.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cmath>

namespace ravk
{

namespace
{

// How many lines the referrer line shows before it starts to scroll.
constexpr int kReferrerLines = 3;

QTextBrowser* newBrowser(const QString& objectName, QWidget* parent)
{
    auto* browser = new QTextBrowser(parent);
    browser->setObjectName(objectName);
    browser->setReadOnly(true);
    // Links name codes: the window reports them and never opens anything itself.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser->setUndoRedoEnabled(false);
    return browser;
}

} // namespace

// Tool keeps the window above its parent main window; CustomizeWindowHint limits the frame to the
// listed hints, so there is a title, a close button and a maximize button but no minimize button.
TextViewer::TextViewer(const QString& objectName, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(objectName);
    resize(500, 150);
    m_text = newBrowser(QStringLiteral("Memo1"), this);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_referrers = newBrowser(QStringLiteral("MemoLinks"), this);
    m_referrers->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_referrers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A line under the text, not a second text box: the window's colour.
    m_referrers->setFrameShape(QFrame::NoFrame);
    m_referrers->viewport()->setBackgroundRole(QPalette::Window);
    m_referrers->hide();
    // A new width wraps the line anew, and its height follows.
    connect(m_referrers->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this, &TextViewer::fitReferrers);
    connect(m_text, &QTextBrowser::anchorClicked, this, &TextViewer::followLink);
    connect(m_referrers, &QTextBrowser::anchorClicked, this, &TextViewer::followLink);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Stretch 1 gives all spare height to the main text; the referrer line keeps the fixed height
    // fitReferrers sets.
    layout->addWidget(m_text, 1);
    layout->addWidget(m_referrers);
}

void TextViewer::setViewerText(const QString& caption, const QString& text,
                               const QList<CodeReference>& references, const QString& referrers)
{
    setWindowTitle(caption);
    // A text without links is shown as plain text, exactly as it stands.
    const QString html = references.isEmpty() ? QString() : referencesHtml(text, references);
    // The same text again keeps the reader's place and selection.
    if (text != m_shownText || html != m_shownHtml) {
        if (html.isEmpty())
            m_text->setPlainText(text);
        else
            m_text->setHtml(html);
        m_shownText = text;
        m_shownHtml = html;
    }
    if (referrers != m_shownReferrers) {
        m_shownReferrers = referrers;
        if (referrers.isEmpty())
            m_referrers->clear();
        else
            m_referrers->setHtml(referrers);
        m_referrers->setVisible(!referrers.isEmpty());
        // When referrers become empty, fitReferrers returns at once, and the hidden line keeps its
        // last fixed height until new referrers arrive.
        fitReferrers();
    }
}

QString TextViewer::viewerText() const
{
    return m_text->toPlainText();
}

QString TextViewer::referrersText() const
{
    // The cached HTML decides, so a hidden line always reads as empty.
    return m_shownReferrers.isEmpty() ? QString() : m_referrers->toPlainText();
}

void TextViewer::setViewerFont(const QFont& font)
{
    m_text->setFont(font);
    m_referrers->setFont(font);
    // Line spacing changes with the font, so the height cap of the lower line is recomputed.
    fitReferrers();
}

void TextViewer::followLink(const QUrl& link)
{
    // codeFromLink gives an empty string for links that name no code, and such clicks are dropped.
    const QString code = codeFromLink(link);
    if (!code.isEmpty())
        emit codeLinkActivated(code);
}

void TextViewer::fitReferrers()
{
    if (m_shownReferrers.isEmpty())
        return;
    const QTextDocument* document = m_referrers->document();
    // Three line spacings plus the document margin above and below. For example, spacing 16 and
    // margin 4 give 48 + 8 = 56 px, so 90 px of content is cut to 56 and scrolls. The frame adds
    // nothing here, since NoFrame makes frameWidth 0.
    const int lines = kReferrerLines * m_referrers->fontMetrics().lineSpacing() +
                      2 * static_cast<int>(std::ceil(document->documentMargin()));
    const int content = static_cast<int>(std::ceil(document->size().height()));
    const int height = std::min(content, lines) + 2 * m_referrers->frameWidth();
    // The height is set only when it differs, so an unchanged result causes no relayout.
    if (m_referrers->height() != height)
        m_referrers->setFixedHeight(height);
}

void TextViewer::keyPressEvent(QKeyEvent* event)
{
    // The texts are read-only and leave Esc to their window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TextViewer::closeEvent(QCloseEvent* event)
{
    // Ignoring the close keeps the widget and its contents; hide() removes it from the screen so a
    // later show brings back the same state.
    event->ignore();
    hide();
    emit closedByUser();
}

} // namespace ravk
