#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ravk
{

// An INI-layout text file held in memory: sections in file order, each with its keys in order.
// Section and key names compare case-insensitively, as the profile functions of the original
// platform do. Values keep their whole length here; the 2047-character cap belongs to the
// profile reader below, not to the document.
class IniDocument
{
  public:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    // A missing or unreadable file gives an empty document; `ok` tells which.
    static IniDocument load(const QString& path, bool* ok = nullptr);
    static IniDocument parse(const QString& text);

    // Writes the whole file atomically (a failed write leaves the old file untouched).
    bool save(const QString& path) const;
    QString toText() const;

    bool hasSection(const QString& section) const;
    bool hasValue(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void addSection(const QString& section);
    void removeSection(const QString& section);
    QStringList sectionNames() const;

  private:
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);

    std::vector<Section> m_sections;
};

// The profile functions: a reader that returns at most 2047 characters of a value, and writers
// that store the whole value on one line.
namespace profile
{

inline constexpr int kMaxReadLength = 2047;

QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
bool writeString(const QString& file, const QString& section, const QString& key,
                 const QString& value);
bool eraseSection(const QString& file, const QString& section);

} // namespace profile

// Reads a value of any length straight from the lines of a settings or list file: the first line
// whose key, blanks aside, equals `keyName` (case-sensitive) and is followed by "=" gives the text
// after that "=" to the end of the line. A line that holds the key but no "=" gives the empty text;
// a missing key or file gives the empty text too.
QString ReadRawIniValue(const QString& filePath, const QString& keyName);

} // namespace ravk
