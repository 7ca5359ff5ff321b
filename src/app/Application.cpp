#include "Application.h"

#include "platform/error.h"
#include "platform/errorlog.h"

namespace ravk
{

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        LogException(std::current_exception());
        return false;
    }
}

void LogException(const std::exception_ptr& error) noexcept
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        appendErrorLog(e.message());
    } catch (const std::exception& e) {
        appendErrorLog(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        appendErrorLog(QStringLiteral("unknown exception"));
    }
}

} // namespace ravk
