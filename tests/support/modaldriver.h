#pragma once

#include "childwidget.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <source_location>

namespace ravk::test
{

// The watch over one modal window that whenModal() drives. While it lives it waits for the
// window; when it goes (at the end of the caller's scope) it stops waiting, and a window that was
// expected and never came fails the test at the line of whenModal().
class [[nodiscard]] ModalWatch
{
  public:
    struct State {
        bool expected = true;
        bool driven = false;
        bool failed = false; // a failure about this window is recorded already
        QByteArray window;   // the class name of the window waited for
        std::source_location where;
    };

    ModalWatch(QTimer* timer, std::shared_ptr<State> state)
        : m_timer(timer), m_state(std::move(state))
    {
    }
    ModalWatch(ModalWatch&& other) noexcept = default;
    ModalWatch& operator=(ModalWatch&&) = delete;
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;
    ~ModalWatch()
    {
        if (!m_state)
            return;
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
        const State& s = *m_state;
        if (s.expected && !s.driven && !s.failed && !QTest::currentTestFailed()) {
            const QByteArray what = "no modal " + s.window + " appeared";
            QTest::qFail(what.constData(), s.where.file_name(), int(s.where.line()));
        }
    }

    // True once the window came and was driven.
    bool driven() const { return m_state && m_state->driven; }

  private:
    QPointer<QTimer> m_timer;
    std::shared_ptr<State> m_state;
};

namespace detail
{
inline void closeModal(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else if (window)
        window->close();
}
} // namespace detail

// Runs `drive` on the next modal window of type T as soon as it is the active modal window: the
// event loop is polled, so this is called before the code that shows the window (exec() does not
// return until it closes). `drive` may open further modal windows of its own.
//
// The window is expected unless `expected` is false: one that has not come after `timeoutMs` of
// waiting in an event loop, or by the time the returned watch goes, fails the test (a window that
// stands open instead of it is closed, so that the test does not hang on it). A drive that failed
// the test (a missing widget, a failed check) and left its window open has it closed.
template <typename T>
ModalWatch whenModal(std::function<void(T*)> drive, int timeoutMs = 5000, bool expected = true,
                     const std::source_location where = std::source_location::current())
{
    auto state = std::make_shared<ModalWatch::State>();
    state->expected = expected;
    state->window = T::staticMetaObject.className();
    state->where = where;
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, drive, timeoutMs, state] {
        QWidget* active = QApplication::activeModalWidget();
        T* window = qobject_cast<T*>(active);
        if (!window && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        if (!window) {
            if (state->expected && !QTest::currentTestFailed()) {
                state->failed = true;
                QByteArray what = "no modal " + state->window + " appeared in " +
                                  QByteArray::number(timeoutMs) + " ms";
                if (active)
                    what += QByteArray(", a ") + active->metaObject()->className() +
                            " stood open instead";
                QTest::qFail(what.constData(), state->where.file_name(), int(state->where.line()));
            }
            if (state->expected)
                detail::closeModal(active);
            return;
        }
        state->driven = true;
        const QPointer<QWidget> shown = window;
        try {
            drive(window);
        } catch (const MissingChild&) {
            // The failure is recorded; the window is closed below.
        }
        if (QTest::currentTestFailed() && shown && shown->isVisible())
            detail::closeModal(shown);
    });
    timer->start();
    return ModalWatch(timer, std::move(state));
}

} // namespace ravk::test
