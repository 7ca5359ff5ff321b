#include "ReportView.h"

#include "catalog/Commentary.h"
#include "catalog/ListSaveDialog.h"
#include "catalog/commententry.h"
#include "platform/errorlog.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "report/reportsave.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QTextDocument>

namespace ravk
{

namespace
{
constexpr int kMargin = 12; // pixels around the page
}

ReportView::ReportView(WindowHost& host, QWidget* parent) : QTextBrowser(parent), m_host(host)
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

void ReportView::open(const QString& path)
{
    RtfResult read;
    {
        const WaitGuard wait;
        read = showFile(path);
    }
    if (!read.ok) {
        const QString message = reportReadFailedMessage(path, read.error);
        appendErrorLog(message);
        m_host.prompter().error(message);
    }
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

void ReportView::MWordClick()
{
    if (m_reportPath.isEmpty() || !m_opener(QUrl::fromLocalFile(m_reportPath)))
        m_host.prompter().error(reportOpenFailedMessage(m_reportPath));
}

void ReportView::MRSaveClick(int reportRowCount)
{
    // The view shows the file as it now is on disk.
    const QString shown = m_reportPath;
    const RtfResult read = showFile(shown);
    if (!read.ok)
        appendErrorLog(reportReadFailedMessage(shown, read.error));
    const std::optional<QString> file = chooseSaveFile();
    if (!file)
        return;
    const ReportCopy copy = copyReport(shown, *file);
    if (!copy.ok) {
        m_host.prompter().error(copy.message);
        return;
    }
    m_reportPath = *file;
    Session& s = m_host.session();
    TComment::ask(window(), s.catalogDb, s.TableName, m_host.prompter(),
                  reportSaveEntry(*file, reportRowCount));
}

std::optional<QString> ReportView::chooseSaveFile() const
{
    // The same dialog as for a list, for rich-text files, proposing the shown file.
    ListSaveDialog LSave(window(), m_host.prompter(), listSaveFolder(m_host.session().DatabasePath),
                         QStringLiteral("*.rtf"), QStringLiteral("rtf"));
    if (!m_reportPath.isEmpty())
        LSave.selectFile(m_reportPath);
    return LSave.choose();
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
