#pragma once

#include <QString>
#include <optional>

namespace ravk
{

class CardView;
class Prompter;
class StatusSink;

// What the list operations need from the window that shows the list: the code card, the focus,
// the search dialog, the messages and the status bar. The main window implements it; tests use
// a recording one.
class ListHost
{
  public:
    virtual ~ListHost() = default;

    virtual CardView& cardView() = 0;

    virtual void focusListGrid() = 0;
    virtual bool listGridHasFocus() const = 0;

    // The code search dialog: the text typed, or nothing when cancelled.
    virtual std::optional<QString> askSearchText(const QString& caption, const QString& label) = 0;

    virtual Prompter& prompter() = 0;
    virtual StatusSink* statusSink() = 0;
};

} // namespace ravk
