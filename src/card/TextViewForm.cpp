/*
 * A tool window holding a read-only plain-text editor that fills it edge to edge; setViewerText
 * sets the caption and text, and closing only hides the window and emits closedByUser.
 */
#include "TextViewForm.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ravk
{

TTextView::TTextView(const QString& objectName, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(objectName);
    resize(500, 150);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}

void TTextView::setViewerText(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    // Setting the same text again would reset the cursor and scroll place, so unchanged text is
    // left alone.
    if (m_text->toPlainText() != text)
        m_text->setPlainText(text);
}

QString TTextView::viewerText() const
{
    return m_text->toPlainText();
}

void TTextView::setViewerFont(const QFont& font)
{
    m_text->setFont(font);
}

void TTextView::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window and its text alive for the next time it is shown.
    event->ignore();
    hide();
    emit closedByUser();
}

} // namespace ravk
