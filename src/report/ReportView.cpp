#include "ReportView.h"

#include "platform/utf8.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTextDocument>

namespace ravk
{

namespace
{
constexpr int kMargin = 12; // pixels around the page
}

ReportView::ReportView(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("OleContainer1"));
    setFocusPolicy(Qt::ClickFocus); // not a tab stop
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(kMargin);
    m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

RtfResult ReportView::showFile(const QString& path)
{
    m_reportPath = path;
    // Read aside and then put in place: the view lays out a document that is whole, once,
    // instead of following every paragraph as it is added.
    auto* document = new QTextDocument(this);
    document->setUndoRedoEnabled(false);
    const RtfResult result = readRtfFile(path, *document);
    document->setDocumentMargin(kMargin);
    // The view deletes only the document it made itself; the ones read here are freed here.
    QTextDocument* previous = this->document();
    const bool ownPrevious = previous->parent() == this;
    setDocument(document);
    if (ownPrevious)
        delete previous;
    moveCursor(QTextCursor::Start);
    return result;
}

void ReportView::clearDocument()
{
    document()->clear();
}

bool ReportView::openExternally() const
{
    return !m_reportPath.isEmpty() && m_opener(QUrl::fromLocalFile(m_reportPath));
}

std::optional<QString> ReportView::chooseSaveFile(QWidget* parent, const QString& proposed,
                                                  const QString& folder)
{
    // The same dialog as for a list, for rich-text files.
    QFileDialog LSave(parent, u("Запись списка на диск"), folder, QStringLiteral("*.rtf"));
    LSave.setObjectName(QStringLiteral("LSave"));
    LSave.setOption(QFileDialog::DontUseNativeDialog);
    LSave.setAcceptMode(QFileDialog::AcceptSave);
    LSave.setFileMode(QFileDialog::AnyFile);
    LSave.setDefaultSuffix(QStringLiteral("rtf"));
    if (!proposed.isEmpty())
        LSave.selectFile(proposed);
    if (LSave.exec() != QDialog::Accepted || LSave.selectedFiles().isEmpty())
        return std::nullopt;
    return LSave.selectedFiles().constFirst();
}

void ReportView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit returnRequested();
        return;
    }
    QTextBrowser::mousePressEvent(event);
}

void ReportView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button returns to the list; the document has no menu of its own.
    event->accept();
}

} // namespace ravk
