#pragma once

#include <QString>
#include <functional>

namespace ravk
{

class Prompter;
struct Session;

QString reportStartFailedText(); // "Невозможно сформировать отчет"

// "Формировать отчет" of the main window, in this order: unless the whole list is reported
// (ReportAllCodes), the working list is captured into its two sets, so that they describe the
// list and its marks as they stand; `leaveReportView` returns the main window to its normal
// view; `showSettings` shows the report settings window modally. The capture leaves undo as it
// found it (its availability and its copies of the sets): a report changes no list, so there is
// nothing new to undo. A failure of any step ends the steps, goes to the error log and is told
// as "Невозможно сформировать отчет". False after a failure.
bool startReport(Session& session, Prompter& prompter, const std::function<void()>& leaveReportView,
                 const std::function<void()>& showSettings);

} // namespace ravk
