#include "Application.h"

#include "platform/error.h"
#include "platform/errorlog.h"

#include <QLibraryInfo>
#include <QLocale>

namespace ravk
{

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program speaks Russian whatever the desktop's language; so do the file, font and
    // print dialogs and the buttons of message boxes, when the system has their translation.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (m_qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTexts);
}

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
