/*
 * Stores registry-style keys and values in one INI document, loaded whole when a Registry is made
 * and written back whole by save. Every key path passes through normalise before it reaches the
 * document, so leading and trailing backslashes never matter. Changes stay in memory until save is
 * called. The folder functions pick a location from environment variables, with fixed fallbacks
 * under the home folder.
 */
#include "platform/config/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ravk
{

namespace
{

QString envPath(const char* name)
{
    return QDir::fromNativeSeparators(qEnvironmentVariable(name));
}

} // namespace

QString configDir()
{
    // Used as given: unlike the XDG fallback, no /ravk is appended.
    QString explicitDir = envPath("RAVK_CONFIG_DIR");
    if (!explicitDir.isEmpty())
        return explicitDir;
    QString base = envPath("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/ravk");
}

QString dataDir()
{
    QString base = envPath("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ravk");
}

Registry::Registry(const QString& filePath) : m_path(filePath.isEmpty() ? defaultPath() : filePath)
{
    m_doc = IniDocument::load(m_path);
}

QString Registry::defaultPath()
{
    return configDir() + QStringLiteral("/registry.ini");
}

QString Registry::normalise(const QString& key)
{
    QString k = key;
    while (k.startsWith(QLatin1Char('\\')))
        k.remove(0, 1);
    while (k.endsWith(QLatin1Char('\\')))
        k.chop(1);
    return k;
}

bool Registry::keyExists(const QString& key) const
{
    return m_doc.hasSection(normalise(key));
}

bool Registry::valueExists(const QString& key, const QString& name) const
{
    return m_doc.hasValue(normalise(key), name);
}

QString Registry::readString(const QString& key, const QString& name) const
{
    return m_doc.value(normalise(key), name);
}

std::optional<qint64> Registry::readInteger(const QString& key, const QString& name) const
{
    if (!valueExists(key, name))
        return std::nullopt;
    // Example: " 0x1F " trims to 0x1F and reads as 31 in base 16, while "0x" or "-0x10" fails to
    // parse and gives no value.
    const QString text = readString(key, name).trimmed();
    bool ok = false;
    const qint64 v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                         ? text.mid(2).toLongLong(&ok, 16)
                         : text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

void Registry::createKey(const QString& key)
{
    m_doc.addSection(normalise(key));
}

void Registry::writeString(const QString& key, const QString& name, const QString& value)
{
    m_doc.setValue(normalise(key), name, value);
}

void Registry::writeInteger(const QString& key, const QString& name, qint64 value)
{
    m_doc.setValue(normalise(key), name, QString::number(value));
}

void Registry::deleteKey(const QString& key)
{
    m_doc.removeSection(normalise(key));
}

bool Registry::save(WriteFailure* failure) const
{
    // Creates the folder on a first save. Its result is not checked, so a folder that cannot be
    // made shows up as the write's failure.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The store holds the database key: readable by its owner alone, from its first byte on.
    return m_doc.save(m_path, IniDocument::Access::OwnerOnly, failure);
}

} // namespace ravk
