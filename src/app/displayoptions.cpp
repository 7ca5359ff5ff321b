/*
 * Converts a classifier's display options between named flags and the integer "Options" kept in
 * its registry key, and reads or writes that integer.
 */
#include "displayoptions.h"

#include "classifier/classifiers.h"
#include "platform/config/registry.h"

namespace ravk
{

DisplayOptions DisplayOptions::fromBits(qint64 value)
{
    DisplayOptions o;
    // Each flag comes from its own bit, and every member is overwritten, whatever its default. For
    // example, 0x83 gives quickNames, hierarchy and tree, and every other flag false.
    o.quickNames = (value & kQuickNames) != 0;
    o.hierarchy = (value & kHierarchy) != 0;
    o.names = (value & kNames) != 0;
    o.description = (value & kDescription) != 0;
    o.undo = (value & kUndo) != 0;
    o.reportAllCodes = (value & kReportAllCodes) != 0;
    o.tree = (value & kTree) != 0;
    return o;
}

bool DisplayOptions::offersDescription(int classifier)
{
    return hasDescription(classifier);
}

bool DisplayOptions::offersTree(int classifier)
{
    return classifier != OK_P && classifier != OK_D;
}

qint64 DisplayOptions::toBits(int classifier) const
{
    qint64 v = 0;
    if (quickNames)
        v |= kQuickNames;
    if (hierarchy)
        v |= kHierarchy;
    if (names)
        v |= kNames;
    // A flag the classifier does not offer is dropped, so for those classifiers the stored value
    // never carries the description or tree bit.
    if (description && offersDescription(classifier))
        v |= kDescription;
    if (undo)
        v |= kUndo;
    if (reportAllCodes)
        v |= kReportAllCodes;
    if (tree && offersTree(classifier))
        v |= kTree;
    return v;
}

std::optional<DisplayOptions> readDisplayOptions(const Registry& registry, const QString& tableName)
{
    const std::optional<qint64> value =
        registry.readInteger(classifierKey(tableName), QStringLiteral("Options"));
    if (!value)
        return std::nullopt;
    return DisplayOptions::fromBits(*value);
}

bool writeDisplayOptions(const QString& tableName, qint64 value, const QString& registryPath)
{
    // A fresh Registry opened on the given path. The value reaches storage only through save,
    // whose result is returned.
    Registry registry(registryPath);
    registry.writeInteger(classifierKey(tableName), QStringLiteral("Options"), value);
    return registry.save();
}

} // namespace ravk
