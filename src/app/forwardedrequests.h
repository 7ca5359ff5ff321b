#pragma once

#include "app/commandline.h"

#include <QObject>
#include <deque>

namespace ravk
{

struct ForwardedRequest;

// What a request from the command line can ask of the running window.
class CommandLineHost
{
  public:
    virtual ~CommandLineHost() = default;
    // Shows the window (restored from an icon) in front of the others.
    virtual void bringToFront() = 0;
    // "Найти код" with `code` typed: the code becomes current, with undo as for a search.
    virtual void showCode(const QString& code) = 0;
    // The working list becomes the codes of the file `path`, with undo as for a search.
    virtual void showCodes(const QString& path) = 0;
};

// The requests of the command line, this run's own and those a later run handed over, acted on
// in the order they came once the window is ready and no dialog of it is open: a request never
// changes the list under an open window.
class ForwardedRequests : public QObject
{
    Q_OBJECT

  public:
    explicit ForwardedRequests(CommandLineHost& host, QObject* parent = nullptr);

    // The requests are acted on from the event loop's next turn on (the window has been shown).
    void setReady();
    // This run's own command line.
    void add(const CommandLine& command);
    // A later run's arguments: the window comes to the front at once; a request that does not
    // read as a command line is dropped (the error log says so).
    void addForwarded(const ForwardedRequest& request);

    int pending() const { return static_cast<int>(m_queue.size()); }

  private:
    void actWhenFree();

    CommandLineHost& m_host;
    std::deque<CommandLine> m_queue;
    bool m_ready = false;
    bool m_scheduled = false;
};

} // namespace ravk
