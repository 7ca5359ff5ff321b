#pragma once

#include "install/classifierlock.h"

#include <QApplication>
#include <QTranslator>

class QTimer;

namespace ravk
{

class Prompter;

// The application object: every exception that escapes an event handler ends here and goes to
// the error log instead of crossing the event loop.
class Application : public QApplication
{
    Q_OBJECT

  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Before the start-up: prepareInstallation() with message boxes of their own.
    bool prepareInstallation();
    // Marks `tableName` as open in this copy for the rest of the run, so that an installer does
    // not replace its database underneath. A copy that is still closing (the one that restarted
    // this one) may hold it a moment longer: it is asked for again until it is free.
    void holdClassifier(const QString& tableName);

  private:
    QTranslator m_qtTexts; // Qt's own dialogs in Russian
    ClassifierLock m_lock;
    QTimer* m_lockRetry = nullptr;
};

// Writes an exception that no operation handled to the error log; shows nothing.
void LogException(const std::exception_ptr& error) noexcept;

// An empty installation (no classifier installed yet, see admin::installationEmpty) is set up
// first and gets the first-start window, which installs classifiers; a damaged one is left to
// the start-up, which says so. False when the program is to end (the user chose to, or the
// installation could not be set up).
bool prepareInstallation(Prompter& prompter);

} // namespace ravk
