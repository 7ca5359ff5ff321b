#pragma once

#include <QString>
#include <stdexcept>

namespace ravk
{

// The base of the program's own failures: each carries a message in the program's text form,
// which the error log writes as it stands, and, when the system gave one, its own words for the
// cause ("No space left on device"), which a message to the user may quote. Handlers catch this
// one type.
class Error : public std::runtime_error
{
  public:
    explicit Error(const QString& message, const QString& reason = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_reason(reason)
    {
    }
    const QString& message() const { return m_message; }
    const QString& reason() const { return m_reason; }

  private:
    QString m_message;
    QString m_reason;
};

} // namespace ravk
