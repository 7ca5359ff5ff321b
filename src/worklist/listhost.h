#pragma once

#include <QString>
#include <optional>

namespace ravk
{

class Prompter;
class StatusSink;

// What the list operations need from the window that shows the list: the code card, the names
// panel, the undo command, the focus, the dialogs. The main window implements it; tests use a
// recording one.
class ListHost
{
  public:
    virtual ~ListHost() = default;

    virtual void ShowCurrentCode() = 0;
    virtual void RefreshNamesPanel() = 0;
    virtual void FollowCurrentRow() = 0;
    virtual void ScrollNamesToCode(const QString& code) = 0;
    virtual void RemoveNamesOfCode(const QString& code) = 0;
    virtual void ShowExtraUnits() = 0;
    // Repaints the card grids after a search added a code.
    virtual void repaintCard() = 0;

    virtual void setUndoCommandEnabled(bool enabled) = 0;
    virtual bool undoCommandEnabled() const = 0;

    virtual void focusListGrid() = 0;
    virtual bool listGridHasFocus() const = 0;

    // The code search dialog: the text typed, or nothing when cancelled.
    virtual std::optional<QString> askSearchText(const QString& caption, const QString& label) = 0;

    virtual Prompter& prompter() = 0;
    virtual StatusSink* statusSink() = 0;
};

} // namespace ravk
