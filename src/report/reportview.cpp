#include "reportview.h"

#include "catalog/commententry.h"
#include "catalog/commententrydialog.h"
#include "catalog/savelist.h"
#include "catalog/userfolder.h"
#include "platform/config/errorlog.h"
#include "platform/prompter.h"
#include "platform/rtf/rtfloader.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "report/reportsave.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTextDocument>
#include <limits>

namespace ravk
{

namespace
{
constexpr int kMargin = 12; // pixels around the page
// A document read and laid out this quickly is whole before open() returns: no progress line
// flashes by, and the view never holds the program up for longer.
constexpr int kShownAtOnceMs = 100;
// A file this small is whole before open() returns however busy the machine is: it takes a few
// milliseconds, and what follows open() can count on the document.
constexpr qint64 kSmallFileBytes = qint64{64} * 1024;

QString readingText(int percent)
{
    return u("Документ читается: %1 %. Ждите...").arg(percent);
}
} // namespace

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

    // The line at the top of the view: a reading in progress, or a document shown in part.
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("ReportNotice"));
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(kMargin / 2, 3, kMargin / 2, 3);
    m_notice->setAutoFillBackground(true);
    m_notice->setBackgroundRole(QPalette::ToolTipBase);
    m_notice->setForegroundRole(QPalette::ToolTipText);
    m_notice->hide();
}

void ReportView::open(const QString& path)
{
    readFile(path, true);
}

void ReportView::readFile(const QString& path, bool errorBox)
{
    bool whole = false;
    {
        const WaitGuard wait;
        startReading(path, errorBox);
        const bool small = QFileInfo(path).size() <= kSmallFileBytes;
        whole = m_loader->finishWithin(small ? std::numeric_limits<int>::max() : kShownAtOnceMs);
    }
    if (whole) {
        readingDone();
        return;
    }
    connect(m_loader, &RtfLoader::finished, this, &ReportView::readingDone);
    setNotice(readingText(m_loader->percentDone()));
}

void ReportView::startReading(const QString& path, bool errorBox)
{
    stopReading();
    m_reportPath = path;
    m_errorBox = errorBox;
    // The document goes into the view empty and is written as it is read: the view lays out each
    // part once, when it is added.
    auto* document = new QTextDocument(this);
    document->setUndoRedoEnabled(false);
    // The view deletes only the document it made itself; the ones read here are freed here.
    QTextDocument* previous = this->document();
    const bool ownPrevious = previous->parent() == this;
    setDocument(document);
    if (ownPrevious)
        delete previous;
    m_loader = new RtfLoader(*document, RtfLimits(), this);
    connect(m_loader, &RtfLoader::progressed, this, [this](int percent) {
        if (m_loader && !m_loader->isFinished())
            setNotice(readingText(percent));
    });
    m_loader->start(path);
    document->setDocumentMargin(kMargin);
    // The view's own cursor stays at the start while the document grows behind it.
    QTextCursor start(document);
    start.setKeepPositionOnInsert(true);
    setTextCursor(start);
}

void ReportView::stopReading()
{
    if (!m_loader)
        return;
    RtfLoader* loader = m_loader;
    m_loader = nullptr;
    loader->disconnect(this);
    // The reading thread notices soon; the program does not wait for it.
    loader->cancelAndDeleteLater();
}

void ReportView::readingDone()
{
    RtfLoader* loader = m_loader;
    if (!loader)
        return;
    m_loader = nullptr;
    const RtfResult result = loader->result();
    loader->disconnect(this);
    loader->deleteLater();
    setNotice(result.omitted.isEmpty()
                  ? QString()
                  : u("Документ показан не полностью. ") + result.omitted.join(QLatin1Char(' ')));
    if (!result.ok) {
        const QString message = reportReadFailedMessage(m_reportPath, result.error);
        appendErrorLog(message);
        if (m_errorBox)
            m_host.prompter().error(message);
    }
    emit readingFinished();
}

QString ReportView::notice() const
{
    return m_notice->isHidden() ? QString() : m_notice->text();
}

void ReportView::setNotice(const QString& text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    placeNotice();
}

// The line stands above the page, across the view's width; the page begins below it.
void ReportView::placeNotice()
{
    const int frame = frameWidth();
    const int width = this->width() - 2 * frame;
    const int height = m_notice->isHidden() ? 0 : m_notice->heightForWidth(width);
    m_notice->setGeometry(frame, frame, width, height);
    if (viewportMargins().top() != height)
        setViewportMargins(0, height, 0, 0);
}

void ReportView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    placeNotice();
}

void ReportView::clearDocument()
{
    stopReading();
    document()->clear();
    setNotice(QString());
}

void ReportView::openInDefaultProgram()
{
    if (m_reportPath.isEmpty() || !m_opener(QUrl::fromLocalFile(m_reportPath)))
        m_host.prompter().error(reportOpenFailedMessage(m_reportPath));
}

void ReportView::saveReportAs(int reportRowCount)
{
    // The view shows the file as it now is on disk; a failure to read it goes to the error log.
    const QString shown = m_reportPath;
    readFile(shown, false);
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
    CommentEntryDialog::ask(window(), s.catalogDb, s.classifier.table(), m_host.prompter(),
                            reportSaveEntry(*file, reportRowCount));
}

std::optional<QString> ReportView::chooseSaveFile() const
{
    // The same dialog as for a list, for rich-text files, proposing the shown file's name; it
    // opens in the user's folder, not in the folder the shown file came from.
    std::optional<QString> file = m_host.prompter().chooseFile(listSaveChoice(
        listSaveFolder(), QStringLiteral("rtf"), QFileInfo(m_reportPath).fileName()));
    if (file)
        UserFolder::remember(*file);
    return file;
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
