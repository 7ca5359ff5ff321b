#pragma once

#include "install/backgroundjob.h"

#include <QDialog>
#include <QList>

class QLabel;
class QProgressBar;

namespace ravk
{

// A window that runs one installer job at a time on a thread of its own, with a progress bar and
// a line for the stage under way. While the job runs, the window's own controls are disabled,
// the cursor says the program is busy, and the window cannot be closed: an installation is never
// left half done.
class JobDialog : public QDialog
{
    Q_OBJECT

  public:
    ~JobDialog() override;

    bool isWorking() const { return m_job->isRunning(); }
    // Closes the window, except while it works.
    void reject() override;

  protected:
    explicit JobDialog(QWidget* parent);

    // Shows the progress from 0 with the line `stage` and starts `work`; jobFinished() follows.
    void startJob(const QString& stage, admin::BackgroundJob::Work work);
    // After the job: the controls are enabled again. failure() tells how it ended.
    virtual void jobFinished() = 0;
    // The controls disabled while the job runs.
    virtual QList<QWidget*> controls() const = 0;
    std::exception_ptr failure() const { return m_job->failure(); }

    void closeEvent(QCloseEvent* event) override;

    QProgressBar* m_progress;
    QLabel* m_stage;

  private:
    void setWorking(bool working);

    admin::BackgroundJob* m_job;
};

} // namespace ravk
