#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace ravk::admin
{

// One problem found by the installer, located where the user can find it: a file and a line of
// it, or neither when the problem is not in a file (a missing installation, say).
struct Violation {
    QString file;
    int line = 0;
    QString reason;

    // "FILE:LINE: reason", or the reason alone when there is no file.
    QString toString() const
    {
        if (file.isEmpty())
            return reason;
        return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason);
    }
};

// A failure of an installer operation, carrying every problem found (an import that breaks the
// rules reports every violation at once).
class AdminError : public std::runtime_error
{
  public:
    explicit AdminError(const QString& message)
        : AdminError(std::vector<Violation>{{{}, 0, message}})
    {
    }
    explicit AdminError(std::vector<Violation> problems)
        : std::runtime_error(joined(problems).toStdString()), m_problems(std::move(problems))
    {
    }

    const std::vector<Violation>& problems() const { return m_problems; }
    // Each problem as its toString().
    QStringList messages() const
    {
        QStringList out;
        for (const Violation& v : m_problems)
            out << v.toString();
        return out;
    }

  private:
    static QString joined(const std::vector<Violation>& problems)
    {
        QStringList lines;
        for (const Violation& v : problems)
            lines << v.toString();
        return lines.join(QLatin1Char('\n'));
    }

    std::vector<Violation> m_problems;
};

} // namespace ravk::admin
