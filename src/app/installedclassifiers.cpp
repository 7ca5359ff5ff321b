/*
 * Lists the installed classifiers a run may use, for the picker, and tests whether a given
 * classifier's database really opens before a run is switched to it.
 */
#include "app/installedclassifiers.h"

#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "configstore.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"

namespace ravk
{

// The order is that of usableClassifiers. A table that findClassifier does not know is left out
// rather than shown untitled.
std::vector<ClassifierEntry> classifierEntries(const Registry& registry, const QString& current)
{
    std::vector<ClassifierEntry> entries;
    for (const QString& table : usableClassifiers(registry)) {
        if (const std::optional<Classifier> c = findClassifier(table))
            entries.push_back({table, c->shortTitle(), c->fullTitle(), table == current});
    }
    return entries;
}

// An empty Path returns false without trying to open anything. Only DatabaseError becomes false;
// the probe is a throwaway Database local to the try block.
bool classifierOpens(const Registry& registry, const QString& tableName)
{
    const QString path = ReadClassifierValue(registry, tableName, QStringLiteral("Path"));
    if (path.isEmpty())
        return false;
    try {
        // The open checks the key, the page size and the classifier's table.
        Database probe;
        openClassifier(probe, registry, tableName, path);
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

} // namespace ravk
