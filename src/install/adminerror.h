#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace ravk::admin
{

// A failure of an installer operation, carrying one message per problem found (an import that
// breaks the rules reports every violation at once).
class AdminError : public std::runtime_error
{
  public:
    explicit AdminError(const QString& message) : AdminError(QStringList{message}) {}
    explicit AdminError(const QStringList& messages)
        : std::runtime_error(messages.join(QLatin1Char('\n')).toStdString()), m_messages(messages)
    {
    }
    const QStringList& messages() const { return m_messages; }

  private:
    QStringList m_messages;
};

} // namespace ravk::admin
