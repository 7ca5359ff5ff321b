#pragma once

#include <QString>

namespace ravk
{

// Where long operations report: the third status panel and the progress bar of the main window.
class StatusSink
{
  public:
    virtual ~StatusSink() = default;
    virtual void setWaitText(const QString& text) = 0; // third panel; empty clears it
    virtual void setProgress(int percent) = 0;         // 0..100
    // A note that outlasts the operation, such as where a written file went.
    virtual void showNotice(const QString& text) { setWaitText(text); }
};

// Shows the wait cursor and, when given, a waiting text for the lifetime of the guard; both are
// taken back on every way out, also when an exception leaves the scope.
class WaitGuard
{
  public:
    explicit WaitGuard(StatusSink* sink = nullptr, const QString& text = QString());
    ~WaitGuard();
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;

  private:
    StatusSink* m_sink;
    bool m_cursor = false;
    bool m_text = false;
};

} // namespace ravk
