#pragma once

#include <QString>
#include <QStringList>

namespace ravk
{

class Registry;

// What the program was asked to do on its command line.
struct CommandLine {
    enum class Action { Run, Help, ListClassifiers, Error };
    Action action = Action::Run;
    QString classifier; // --classifier: the table name to run with
    QString error;      // Action::Error: what was wrong
};

// Reads the arguments (without the program's name): -c/--classifier TABLE (also
// --classifier=TABLE), -l/--list-classifiers, -h/--help.
CommandLine parseCommandLine(const QStringList& arguments);

QString usageText();

// One line per installed classifier that a run can use: table name, short title, full title;
// the one a run without --classifier opens is marked with "*".
QString classifierListText(const Registry& registry);

// Empty when `tableName` names an installed classifier a run can use; otherwise the message
// that says so and lists the classifiers that are installed.
QString requestedClassifierProblem(const Registry& registry, const QString& tableName);

} // namespace ravk
