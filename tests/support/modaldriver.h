#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace ravk::test
{

// Runs `drive` on the next modal window of type T as soon as it is the active modal window: the
// event loop is polled, so this is called before the code that shows the window (exec() does not
// return until it closes). After `timeoutMs` without such a window it gives up with a warning and
// `drive` never runs; pass `expected` false when that is what the test wants to see. `drive` may
// open further modal windows of its own. The returned watcher can be stopped with `stopWatching`
// once the window can no longer come, so that it does not drive a window of a later test.
template <typename T>
QPointer<QTimer> whenModal(std::function<void(T*)> drive, int timeoutMs = 5000,
                           bool expected = true)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, drive, timeoutMs, expected] {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        if (!window) {
            if (expected)
                qWarning("whenModal: no modal %s appeared", T::staticMetaObject.className());
            return;
        }
        drive(window);
    });
    timer->start();
    return timer;
}

inline void stopWatching(const QPointer<QTimer>& watcher)
{
    if (watcher) {
        watcher->stop();
        watcher->deleteLater();
    }
}

} // namespace ravk::test
