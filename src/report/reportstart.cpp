/*
 * Starts a report from the main window. Unless the whole list is reported, it captures the working
 * list's sets, then leaves the report view and shows the settings. Any exception from these steps
 * becomes one error-log line and the general error message.
 */
#include "reportstart.h"

#include "platform/config/errorlog.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "worklist/session.h"

namespace ravk
{

QString reportStartFailedText()
{
    return u("Невозможно сформировать отчет");
}

bool startReport(Session& session, Prompter& prompter, const std::function<void()>& leaveReportView,
                 const std::function<void()>& showSettings)
{
    QString why;
    try {
        if (!session.ReportAllCodes)
            session.list.CaptureCodeSetsLeavingUndoAlone();
        leaveReportView();
        showSettings();
        return true;
    } catch (const Error& e) {
        why = e.message();
    } catch (const std::exception& e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (...) {
        why = QStringLiteral("unknown exception");
    }
    // The log keeps the reason, while the user sees only the general text.
    appendErrorLog(QStringLiteral("Report: ") + why);
    prompter.error(reportStartFailedText());
    return false;
}

} // namespace ravk
