#pragma once

#include "install/progress.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

class QThread;

namespace ravk::admin
{

// Runs one long installer operation (an import, the demonstration classifiers) on a thread of
// its own, so that the window that started it stays responsive, and brings its progress and its
// end back to the thread that owns the job. The work must touch nothing of the interface.
class BackgroundJob : public QObject
{
    Q_OBJECT

  public:
    using Work = std::function<void(const Progress& progress)>;

    explicit BackgroundJob(QObject* parent = nullptr);
    // Waits for work still running: nothing it uses may go first.
    ~BackgroundJob() override;

    // Starts `work`; false when a job is running already.
    bool start(Work work);
    bool isRunning() const { return m_thread != nullptr; }
    // After finished(): what the work threw, or nothing when it succeeded.
    std::exception_ptr failure() const { return m_failure; }

  signals:
    void progressed(int percent, const QString& stage);
    void finished();

  private:
    QThread* m_thread = nullptr;
    std::exception_ptr m_failure;
};

} // namespace ravk::admin
