#pragma once

#include <QString>
#include <stdexcept>

namespace ravk
{

// The base of the program's own failures: each carries a message in the program's text form,
// which the error log writes as it stands. Handlers catch this one type.
class Error : public std::runtime_error
{
  public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

  private:
    QString m_message;
};

} // namespace ravk
