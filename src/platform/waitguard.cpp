/*
 * Sets the wait cursor and the sink's waiting text when made, and takes back exactly what it set
 * when destroyed.
 */
#include "waitguard.h"

#include <QCursor>
#include <QGuiApplication>

namespace ravk
{

WaitGuard::WaitGuard(StatusSink* sink, const QString& text) : m_sink(sink)
{
    // The override cursor needs a GUI application; when there is none, only the waiting text is
    // shown.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursor = true;
    }
    if (m_sink && !text.isEmpty()) {
        m_sink->setWaitText(text);
        m_text = true;
    }
}

WaitGuard::~WaitGuard()
{
    if (m_text)
        m_sink->setWaitText(QString());
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace ravk
