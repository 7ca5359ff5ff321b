#include "jobdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

namespace ravk
{

JobDialog::JobDialog(QWidget* parent)
    : QDialog(parent), m_progress(new QProgressBar(this)), m_stage(new QLabel(this)),
      m_job(new admin::BackgroundJob(this))
{
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->hide(); // until there is work to show
    m_stage->setObjectName(QStringLiteral("StageLabel"));
    m_stage->setWordWrap(true);
    connect(m_job, &admin::BackgroundJob::progressed, this,
            [this](int percent, const QString& stage) {
                m_progress->setValue(percent);
                // The stages are written for a line after a colon; here each stands alone.
                m_stage->setText(stage.left(1).toUpper() + stage.mid(1));
            });
    connect(m_job, &admin::BackgroundJob::finished, this, [this] {
        setWorking(false);
        jobFinished();
    });
}

JobDialog::~JobDialog()
{
    // The job may still end while its children go: nothing of a window half destroyed answers.
    disconnect(m_job, nullptr, this, nullptr);
}

void JobDialog::startJob(const QString& stage, admin::BackgroundJob::Work work)
{
    m_progress->setValue(0);
    m_progress->show();
    m_stage->setText(stage);
    setWorking(true);
    m_job->start(std::move(work));
}

void JobDialog::setWorking(bool working)
{
    for (QWidget* w : controls())
        w->setEnabled(!working);
    if (working)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void JobDialog::closeEvent(QCloseEvent* event)
{
    if (isWorking()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void JobDialog::reject()
{
    if (!isWorking())
        QDialog::reject();
}

} // namespace ravk
