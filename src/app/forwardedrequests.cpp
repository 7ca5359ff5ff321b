#include "forwardedrequests.h"

#include "app/instancelink.h"
#include "platform/config/errorlog.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

namespace ravk
{

namespace
{
// How often a request waiting for an open dialog to close looks again.
constexpr int kRetryMs = 250;
} // namespace

ForwardedRequests::ForwardedRequests(CommandLineHost& host, QObject* parent)
    : QObject(parent), m_host(host)
{
}

void ForwardedRequests::setReady()
{
    // From the event loop, once the window has been shown and activated.
    QTimer::singleShot(0, this, [this] {
        m_ready = true;
        actWhenFree();
    });
}

void ForwardedRequests::add(const CommandLine& command)
{
    if (command.hasRequests())
        m_queue.push_back(command);
    actWhenFree();
}

void ForwardedRequests::addForwarded(const ForwardedRequest& request)
{
    CommandLine command = parseCommandLine(request.arguments);
    if (command.action != CommandLine::Action::Run) {
        appendErrorLog(QStringLiteral("a request of another run was not a command line: ") +
                       request.arguments.join(QLatin1Char(' ')));
        return;
    }
    // A file named on the other run's command line is where that run was.
    if (!command.codesFile.isEmpty())
        command.codesFile = QDir(request.workingDirectory).absoluteFilePath(command.codesFile);
    if (m_ready) {
        m_host.bringToFront();
        // An open dialog of the window comes to the front with it.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
    }
    add(command);
}

void ForwardedRequests::actWhenFree()
{
    if (!m_ready || m_queue.empty() || m_scheduled)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_scheduled = true;
        QTimer::singleShot(kRetryMs, this, [this] {
            m_scheduled = false;
            actWhenFree();
        });
        return;
    }
    const CommandLine command = m_queue.front();
    m_queue.pop_front();
    if (!command.codesFile.isEmpty())
        m_host.showCodes(command.codesFile);
    if (!command.code.isEmpty())
        m_host.showCode(command.code);
    // The next one after this one's messages have closed.
    actWhenFree();
}

} // namespace ravk
