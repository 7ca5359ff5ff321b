#include "backgroundjob.h"

#include <QMetaObject>
#include <QThread>

namespace ravk::admin
{

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool BackgroundJob::start(Work work)
{
    if (m_thread)
        return false;
    m_failure = nullptr;
    // Progress is posted to the job's thread. The job outlives the thread (its destructor waits
    // for it), and what is still posted when the job goes is dropped with it.
    const Progress progress = [this](int percent, const QString& stage) {
        QMetaObject::invokeMethod(
            this, [this, percent, stage] { emit progressed(percent, stage); },
            Qt::QueuedConnection);
    };
    m_thread = QThread::create([this, work = std::move(work), progress] {
        try {
            work(progress);
        } catch (...) {
            // Read by the owning thread only after the thread has finished.
            m_failure = std::current_exception();
        }
    });
    connect(
        m_thread, &QThread::finished, this,
        [this] {
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
            emit finished();
        },
        Qt::QueuedConnection);
    m_thread->start();
    return true;
}

} // namespace ravk::admin
