/*
 * Turns the program's arguments into a CommandLine, reads a file of codes and builds the texts
 * that the command-line modes print. parseCommandLine only records what was asked, and classifier
 * names are mapped to table names while parsing. Checking them against the registry is left to
 * requestedClassifierProblem, which returns an empty string when the name is usable.
 */
#include "commandline.h"

#include "classifier/classifiernames.h"
#include "classifier/classifiers.h"
#include "configstore.h"
#include "platform/config/registry.h"
#include "platform/config/textfile.h"
#include "platform/utf8.h"
#include "worklist/codeset.h"

#include <QSet>
#include <QTextStream>

namespace ravk
{

namespace
{

// A classifier is named by its table name or its short Russian title in any letter case; a name
// that is no classifier's stays as given, for the message that refuses it.
QString tableOrAsGiven(const QString& name)
{
    const QString table = classifierTableFromName(name);
    return table.isEmpty() ? name : table;
}

QString installedNames(const QStringList& tables)
{
    QStringList names;
    for (const QString& table : tables)
        names << QStringLiteral("%1 (%2)").arg(table, shortTitleOf(table));
    return names.join(QStringLiteral(", "));
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine c;
    // Parsing stops at the first error: the lambda marks c and returns a copy, which the caller
    // returns at once.
    const auto fail = [&c](const QString& why) {
        c.action = CommandLine::Action::Error;
        c.error = why;
        return c;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--code") || a.startsWith(QLatin1String("--code="))) {
            // "--code" has 6 characters, so a longer argument carries its value after the '='. For
            // example, "--code=" alone gives an empty value and fails, while "--codes" matches
            // neither test here and reaches the next branch.
            const bool joined = a.size() > 6;
            if (!joined && i + 1 >= arguments.size())
                return fail(u("после --code нужен код"));
            c.code = (joined ? a.mid(7) : arguments[++i]).trimmed();
            if (c.code.isEmpty())
                return fail(u("после --code нужен код"));
            continue;
        }
        if (a == QLatin1String("--codes") || a.startsWith(QLatin1String("--codes="))) {
            // Same scheme with 7 characters; the file name is not trimmed, unlike a code.
            const bool joined = a.size() > 7;
            if (!joined && i + 1 >= arguments.size())
                return fail(u("после --codes нужно имя файла"));
            c.codesFile = joined ? a.mid(8) : arguments[++i];
            if (c.codesFile.isEmpty())
                return fail(u("после --codes нужно имя файла"));
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            c.action = CommandLine::Action::Help;
        } else if (a == QLatin1String("-l") || a == QLatin1String("--list-classifiers")) {
            // Help wins over listing in either order: "-h -l" keeps Help, and "-l -h" replaces
            // ListClassifiers with Help.
            if (c.action == CommandLine::Action::Run)
                c.action = CommandLine::Action::ListClassifiers;
        } else if (a == QLatin1String("-c") || a == QLatin1String("--classifier")) {
            if (i + 1 >= arguments.size())
                return fail(u("после %1 нужно имя таблицы классификатора").arg(a));
            // A later -c or --classifier replaces an earlier one.
            c.classifier = tableOrAsGiven(arguments[++i]);
        } else if (a.startsWith(QLatin1String("--classifier="))) {
            c.classifier = tableOrAsGiven(a.mid(13));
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
             "  -c, --classifier ИМЯ      открыть классификатор ИМЯ вместо того, с которым\n"
             "                            программа работала в последний раз; ИМЯ - имя таблицы\n"
             "                            (OKPD) или краткое название (ОКПД), в любом регистре\n"
             "      --code КОД            показать код КОД: он становится текущим, как при\n"
             "                            «Найти код»; если программа уже работает с этим\n"
             "                            классификатором, код показывает она\n"
             "      --codes ФАЙЛ          сделать рабочим списком коды из файла ФАЙЛ (по коду\n"
             "                            в строке); прежний список можно вернуть отменой\n"
             "  -l, --list-classifiers    показать установленные классификаторы и выйти\n"
             "  -h, --help                показать эту справку и выйти\n");
}

bool readCodesFile(const QString& path, QStringList& codes, QString* error)
{
    QString text;
    if (!readTextFile(path, text)) {
        if (error)
            *error = u("Не удалось прочитать файл кодов %1").arg(path);
        return false;
    }
    QSet<QString> seen;
    // Splitting on line feeds and trimming also drops a carriage return, so both line-ending
    // styles read the same. Blank, invalid and repeated codes are skipped, and the first
    // occurrence keeps its place. Codes are appended to what `codes` already holds, and a readable
    // file with no valid code still returns true.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString code = line.trimmed();
        if (code.isEmpty() || !isValidCode(code) || seen.contains(code))
            continue;
        seen.insert(code);
        codes << code;
    }
    return true;
}

QString classifierListText(const Registry& registry)
{
    // Only reads: the one marked is the one a run without --classifier starts with.
    const QString current = startClassifier(registry);
    QString out;
    for (const QString& table : usableClassifiers(registry)) {
        const std::optional<Classifier> c = findClassifier(table);
        if (!c)
            continue;
        // Each line holds a marker, the table name, the short title and the full title, with tabs
        // between the last three; the marker is "* " for the start classifier and two spaces
        // otherwise. A table that findClassifier does not know is left out.
        out += (table == current ? QStringLiteral("* ") : QStringLiteral("  ")) + table +
               QLatin1Char('\t') + c->shortTitle() + QLatin1Char('\t') + c->fullTitle() +
               QLatin1Char('\n');
    }
    return out;
}

int listClassifiers(const Registry& registry, QTextStream& out, QTextStream& err)
{
    const QString list = classifierListText(registry);
    // An empty list, whether nothing is installed or no table is known, gives exit status 1 and
    // puts the message on the error stream.
    if (list.isEmpty()) {
        err << u("ravk: Ни один классификатор не установлен. Установить классификаторы можно при "
                 "первом запуске программы ravk или командой ravk-admin (ravk-admin --help).\n");
        return 1;
    }
    out << list;
    return 0;
}

QString requestedClassifierProblem(const Registry& registry, const QString& name)
{
    const QStringList usable = usableClassifiers(registry);
    const QString table = classifierTableFromName(name);
    if (!table.isEmpty() && usable.contains(table))
        return QString();
    // A name that maps to no table gets the naming hint, while a known table that is not usable
    // gets "not installed"; both end with the installed list or a note that there is none.
    QString text = table.isEmpty()
                       ? u("Классификатора «%1» нет; классификаторы называются так: %2.")
                             .arg(name, classifierNamesHint())
                       : u("Классификатор «%1» не установлен.").arg(shortTitleOf(table));
    if (usable.isEmpty())
        return text + u(" Ни один классификатор не установлен.");
    return text + u(" Установлены: ") + installedNames(usable) + QLatin1Char('.');
}

} // namespace ravk
