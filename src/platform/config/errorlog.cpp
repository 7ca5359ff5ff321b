#include "platform/config/errorlog.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace ravk
{

void appendErrorLog(const QString& message) noexcept
{
    try {
        const QLocale locale = QLocale::system();
        const QDateTime now = QDateTime::currentDateTime();
        const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                              locale.toString(now.time(), QLocale::LongFormat);
        QFile file(errorLogName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        // Two lines per exception: breaks inside the message (engine messages may carry the
        // statement) become blanks.
        QString oneLine = message;
        oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "))
            .replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        file.write((stamp + QLatin1Char('\n') + oneLine + QLatin1Char('\n')).toUtf8());
    } catch (...) {
        // Nothing sensible is left to do when the log itself fails.
    }
}

} // namespace ravk
