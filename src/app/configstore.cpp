#include "configstore.h"

#include "platform/config/registry.h"

namespace ravk
{

namespace
{

// Whether `name` is exactly one of the classifiers' table names.
bool isTableName(const QString& name)
{
    return findClassifier(name).has_value();
}

} // namespace

QStringList usableClassifiers(const Registry& registry)
{
    QStringList out;
    for (int i = 0; i < kClassifierCount; ++i) {
        if (!ReadClassifierValue(registry, tableNameAt(i), QStringLiteral("Path")).isEmpty())
            out << tableNameAt(i);
    }
    return out;
}

InstalledFlags DetectInstalledClassifiers(const Registry& registry)
{
    InstalledFlags flags{};
    for (int i = 0; i < kClassifierCount; ++i)
        flags[static_cast<size_t>(i)] = registry.keyExists(classifierKey(tableNameAt(i)));
    return flags;
}

QString ReadClassifierValue(const Registry& registry, const QString& tableName, const QString& name)
{
    // Classifier keys are named by the table names exactly: "okved" is no classifier, although
    // the registry itself compares key paths without regard to case.
    const QString key = classifierKey(tableName);
    if (!isTableName(tableName) || !registry.keyExists(key))
        return QString();
    return registry.readString(key, name);
}

bool isUsable(const Registry& registry, const InstalledFlags& installed, const Classifier& c)
{
    return installed[static_cast<size_t>(c.index())] &&
           !ReadClassifierValue(registry, c.table(), QStringLiteral("Path")).isEmpty();
}

std::optional<Classifier> usableClassifierNamed(const Registry& registry,
                                                const InstalledFlags& installed,
                                                const QString& tableName)
{
    const std::optional<Classifier> c = findClassifier(tableName);
    if (c && isUsable(registry, installed, *c))
        return c;
    return std::nullopt;
}

QString settingsFilePath()
{
    return SettingsDocument::defaultPath();
}

std::optional<Classifier> firstStartClassifier(const Registry& registry,
                                               const InstalledFlags& installed)
{
    // The most used classifier first; the obsolete ones at the head of the fixed order only when
    // nothing else is there.
    if (isUsable(registry, installed, OKVED))
        return Classifier(OKVED);
    for (int i = 0; i < kClassifierCount; ++i) {
        const Classifier c(static_cast<ClassifierId>(i));
        if (isUsable(registry, installed, c))
            return c;
    }
    return std::nullopt;
}

QString startClassifier(const Registry& registry, const QString& requested)
{
    if (!requested.isEmpty())
        return requested;
    const InstalledFlags installed = DetectInstalledClassifiers(registry);
    const SettingsDocument doc(settingsFilePath());
    std::optional<Classifier> chosen =
        usableClassifierNamed(registry, installed, doc.lastClassifierName());
    if (!chosen)
        chosen = firstStartClassifier(registry, installed);
    return chosen ? chosen->table() : QString();
}

void WriteWorkSettings(const SettingsLock& lock, const Classifier& classifier, const CodeSets& list)
{
    lock.refuseIfHeldElsewhere();
    // The file is read again under the lock, so that what another run wrote stays, and replaced in
    // one step, so that a failed write leaves the previous settings whole.
    SettingsDocument doc(lock.settingsPath());
    doc.setLastList(classifier.table(), list);
    doc.setKeptList(workingListKey(classifier), list);
    doc.save();
}

} // namespace ravk
