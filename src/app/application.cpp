/*
 * Sets up the Qt application object in Russian and keeps exceptions from escaping the event loop
 * by logging them. It holds the chosen classifier's lock, with a retry timer when the lock is
 * busy, and decides before the main window whether an empty installation must first go through the
 * first-start dialog.
 */
#include "application.h"

#include "firststartdialog.h"
#include "install/installation.h"
#include "messageprompter.h"
#include "platform/config/errorlog.h"
#include "platform/config/registry.h"
#include "platform/error.h"
#include "platform/utf8.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>

namespace ravk
{

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program speaks Russian whatever the desktop's language; so do the file, font and
    // print dialogs and the buttons of message boxes, when the system has their translation.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The translator is installed only when Qt's own Russian texts load from the Qt translations
    // folder; otherwise Qt's dialogs keep their built-in texts.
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
        // Returning false reports the event as not handled, and the program keeps running.
        return false;
    }
}

bool Application::prepareInstallation()
{
    MessagePrompter prompter(nullptr);
    return ravk::prepareInstallation(prompter);
}

void Application::holdClassifier(const QString& tableName)
{
    // Any earlier retry stops first, so at most one timer tries for the lock at a time.
    if (m_lockRetry) {
        m_lockRetry->stop();
        m_lockRetry->deleteLater();
        m_lockRetry = nullptr;
    }
    // An empty table name only cancels the earlier retry.
    if (tableName.isEmpty() || m_lock.hold(tableName))
        return;
    m_lockRetry = new QTimer(this);
    m_lockRetry->setInterval(1000);
    connect(m_lockRetry, &QTimer::timeout, this, [this, tableName] {
        // The lock is tried again once a second; the timer is deleted later, not at once, because
        // this runs inside its own timeout signal.
        if (m_lock.hold(tableName)) {
            m_lockRetry->stop();
            m_lockRetry->deleteLater();
            m_lockRetry = nullptr;
        }
    });
    m_lockRetry->start();
}

bool prepareInstallation(Prompter& prompter)
{
    if (!admin::installationEmpty(Registry()))
        return true;
    try {
        // The folders, the catalogue and the help come first: the window's help needs them.
        if (!admin::isInstalled())
            admin::initInstallation();
    } catch (const std::exception& e) {
        prompter.error(u("Не удается подготовить папки программы."), QString::fromUtf8(e.what()));
        return false;
    }
    // True only when the first-start window is accepted; closing it any other way ends the
    // program.
    FirstStartDialog window(prompter);
    return window.exec() == QDialog::Accepted;
}

void LogException(const std::exception_ptr& error) noexcept
{
    // Rethrowing lets the catch clauses sort the error by type; Error supplies its own message,
    // and a standard exception's text is read in the local 8-bit encoding.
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
