#pragma once

#include <QApplication>
#include <QTranslator>

namespace ravk
{

// The application object: every exception that escapes an event handler ends here and goes to
// the error log instead of crossing the event loop.
class Application : public QApplication
{
    Q_OBJECT

  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    QTranslator m_qtTexts; // Qt's own dialogs in Russian
};

// Writes an exception that no operation handled to the error log; shows nothing.
void LogException(const std::exception_ptr& error) noexcept;

} // namespace ravk
