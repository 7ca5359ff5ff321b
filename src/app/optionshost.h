#pragma once

#include "app/displayoptions.h"

#include <QString>

namespace ravk
{

class Prompter;
struct Session;

// What the options dialog reads from the main window and asks of it. The main window implements
// it; tests may record the calls.
class OptionsHost
{
  public:
    virtual ~OptionsHost() = default;

    virtual Session& session() = 0;
    virtual Prompter& prompter() = 0;

    // The options as the window shows them now: the names panel's mode, the ticks of the four
    // panel items of the "Вид" menu, undo and the reports' codes.
    virtual DisplayOptions shownOptions() const = 0;

    // --- what the dialog's OK runs, in this order
    // The names panel's mode: quick (no scroll bar) or full (a vertical one).
    virtual void setQuickNames(bool quick) = 0;
    virtual void RefreshNamesPanel() = 0;
    // Reads the stored options of the current classifier and applies them.
    virtual void ApplyOptions() = 0;
    virtual void ScrollNamesToCode(const QString& code) = 0;
};

} // namespace ravk
