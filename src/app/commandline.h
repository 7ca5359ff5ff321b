#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace ravk
{

class Registry;

// What the program was asked to do on its command line.
struct CommandLine {
    enum class Action { Run, Help, ListClassifiers, Error };
    Action action = Action::Run;
    QString classifier; // --classifier: the table name to run with
    QString error;      // Action::Error: what was wrong
    // Requests to the window, acted on when it is shown, or by the copy already running on the
    // classifier when this one hands them over.
    QString code;      // --code: the code to show
    QString codesFile; // --codes: the file of codes that becomes the working list
    bool hasRequests() const { return !code.isEmpty() || !codesFile.isEmpty(); }
};

// Reads the arguments (without the program's name): -c/--classifier NAME (also
// --classifier=NAME), --code CODE (also --code=CODE), --codes FILE (also --codes=FILE),
// -l/--list-classifiers, -h/--help. A
// classifier's NAME is its table name or its short Russian title in any letter case;
// `classifier` holds its table name (or NAME as given when it is no classifier's).
CommandLine parseCommandLine(const QStringList& arguments);

QString usageText();

// The codes of a --codes file: one a line, blanks around them and empty lines ignored, repeats
// kept once; a line that cannot be a code is left out. False, with `error` saying why, when the
// file cannot be read.
bool readCodesFile(const QString& path, QStringList& codes, QString* error);

// One line per installed classifier that a run can use: table name, short title, full title;
// the one a run without --classifier opens is marked with "*".
QString classifierListText(const Registry& registry);

// -l: the list on `out` and 0; with no classifier installed, says so on `err` and gives 1.
int listClassifiers(const Registry& registry, QTextStream& out, QTextStream& err);

// Empty when `name` (a table name or a short title, in any letter case) names an installed
// classifier a run can use; otherwise the message that says so and lists the classifiers that
// are installed.
QString requestedClassifierProblem(const Registry& registry, const QString& name);

} // namespace ravk
