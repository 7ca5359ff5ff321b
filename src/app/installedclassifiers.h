#pragma once

#include <QString>
#include <vector>

namespace ravk
{

class Registry;

// One line of the classifier picker: an installed classifier a run can use.
struct ClassifierEntry {
    QString table;
    QString shortTitle;
    QString fullTitle;
    bool current = false;
};

// The installed classifiers with a database, in the fixed order, `current` marked.
std::vector<ClassifierEntry> classifierEntries(const Registry& registry, const QString& current);

// Whether the database of `tableName` opens with the installation's key and holds its table: a
// run with it would start. A run that cannot start is never switched to.
bool classifierOpens(const Registry& registry, const QString& tableName);

} // namespace ravk
