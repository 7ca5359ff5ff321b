#pragma once

#include "platform/config/profile.h"

#include <QString>
#include <optional>

namespace ravk
{

// The product key under which the installation is registered; a classifier's subkey is this key,
// a backslash and the classifier's table name.
inline QString productKey()
{
    return QStringLiteral("SOFTWARE\\QEL\\RAVK");
}
inline QString classifierKey(const QString& tableName)
{
    return productKey() + QLatin1Char('\\') + tableName;
}

// Folders of this installation: the configuration folder ($RAVK_CONFIG_DIR, else
// $XDG_CONFIG_HOME/ravk, else ~/.config/ravk) holds registry.ini and Ravk.ini; the data folder
// ($XDG_DATA_HOME/ravk, else ~/.local/share/ravk) is where the installer puts databases.
QString configDir();
QString dataDir();

// The registry store: an INI file in which a section is a key path and its entries are the key's
// values. A key exists when its section exists. Key paths compare case-insensitively and ignore
// leading and trailing backslashes.
class Registry
{
  public:
    // Reads `filePath` (default: registry.ini in the configuration folder). A missing or garbage
    // file reads as an empty registry.
    explicit Registry(const QString& filePath = QString());

    static QString defaultPath();
    const QString& filePath() const { return m_path; }

    bool keyExists(const QString& key) const;
    bool valueExists(const QString& key, const QString& name) const;
    // Empty when the key or the value is missing.
    QString readString(const QString& key, const QString& name) const;
    // Missing value, or a value that is not a decimal or 0x-hexadecimal integer: no value.
    std::optional<qint64> readInteger(const QString& key, const QString& name) const;

    void createKey(const QString& key);
    void writeString(const QString& key, const QString& name, const QString& value);
    void writeInteger(const QString& key, const QString& name, qint64 value);
    void deleteKey(const QString& key);

    // Writes the store back whole (the old file stays when it cannot); false when the file cannot
    // be written, and `failure`, when given, says why.
    bool save(WriteFailure* failure = nullptr) const;

  private:
    static QString normalise(const QString& key);

    QString m_path;
    IniDocument m_doc;
};

} // namespace ravk
