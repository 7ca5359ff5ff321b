#include "commandline.h"

#include "classifier/classifiers.h"
#include "configstore.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/utf8.h"

namespace ravk
{

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine c;
    const auto fail = [&c](const QString& why) {
        c.action = CommandLine::Action::Error;
        c.error = why;
        return c;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            c.action = CommandLine::Action::Help;
        } else if (a == QLatin1String("-l") || a == QLatin1String("--list-classifiers")) {
            if (c.action == CommandLine::Action::Run)
                c.action = CommandLine::Action::ListClassifiers;
        } else if (a == QLatin1String("-c") || a == QLatin1String("--classifier")) {
            if (i + 1 >= arguments.size())
                return fail(u("после %1 нужно имя таблицы классификатора").arg(a));
            c.classifier = arguments[++i];
        } else if (a.startsWith(QLatin1String("--classifier="))) {
            c.classifier = a.mid(13);
            if (c.classifier.isEmpty())
                return fail(u("после --classifier= нужно имя таблицы классификатора"));
        } else {
            return fail(u("неизвестный параметр «%1»").arg(a));
        }
    }
    return c;
}

QString usageText()
{
    return u("Использование: ravk [параметры]\n"
             "Справочная система по классификаторам технико-экономической информации.\n"
             "\n"
             "  -c, --classifier ТАБЛИЦА  открыть классификатор ТАБЛИЦА (например, OKPD) вместо\n"
             "                            того, с которым программа работала в последний раз\n"
             "  -l, --list-classifiers    показать установленные классификаторы и выйти\n"
             "  -h, --help                показать эту справку и выйти\n");
}

QString classifierListText(const Registry& registry)
{
    // Only reads: the settings file names the classifier used last.
    const QStringList usable = usableClassifiers(registry);
    QString current;
    if (!usable.isEmpty()) {
        const QString last =
            profile::readString(settingsFilePath(), QStringLiteral("Work"), QStringLiteral("Base"));
        current = usable.contains(last) ? last : usable.first();
    }
    QString out;
    for (const QString& table : usable) {
        const ClassifierInfo& info = classifierAt(FindClassifierIndex(table));
        out += (table == current ? QStringLiteral("* ") : QStringLiteral("  ")) + table +
               QLatin1Char('\t') + info.shortTitle + QLatin1Char('\t') + info.fullTitle +
               QLatin1Char('\n');
    }
    return out;
}

QString requestedClassifierProblem(const Registry& registry, const QString& tableName)
{
    const QStringList usable = usableClassifiers(registry);
    if (usable.contains(tableName))
        return QString();
    QString text = u("Классификатор «%1» не установлен.").arg(tableName);
    if (usable.isEmpty())
        return text + u(" Ни один классификатор не установлен.");
    return text + u(" Установлены: ") + usable.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace ravk
