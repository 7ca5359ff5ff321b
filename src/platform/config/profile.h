#pragma once

#include "platform/config/safefile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace ravk
{

// An INI-layout text file held in memory: sections in file order, each with its keys in order.
// Section and key names compare case-insensitively, as the profile functions of the original
// platform do; both are found through hash indexes, so reading and writing a file take time in
// proportion to its size. Values keep their whole length here; the 2047-character cap belongs to
// the profile reader below, not to the document.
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
        QHash<QString, size_t> index; // case-folded key -> position in entries
    };

    // A missing or unreadable file gives an empty document; `ok` tells which.
    static IniDocument load(const QString& path, bool* ok = nullptr);
    static IniDocument parse(const QString& text);

    // Writes the whole file in one step through SafeFile, flushed to the disk: a failed write
    // (a full disk too) leaves the old file untouched, and `failure`, when given, says why. An
    // owner-only file is readable and writable by its owner alone, and no byte of it ever stands
    // in a file that others may read, not even for a moment.
    enum class Access { Default, OwnerOnly };
    bool save(const QString& path, Access access = Access::Default,
              WriteFailure* failure = nullptr) const;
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
    Section& sectionFor(const QString& name);
    static const Entry* findEntry(const Section& section, const QString& key);

    std::vector<Section> m_sections;
    QHash<QString, size_t> m_index; // case-folded section name -> position in m_sections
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

// Reads a value of any length straight from the lines of a settings or list file: in the section
// `section`, the first line whose key, blanks aside, equals `keyName` (both names compared without
// regard to case, as the profile functions compare them) gives the text after its first "=" to the
// end of the line, without the blanks around it. A line ends at CR, LF or CR LF. A missing
// section, key or file gives the empty text. The second form reads a file already read.
QString ReadRawIniValue(const QString& filePath, const QString& section, const QString& keyName);
QString ReadRawIniValue(const IniDocument& doc, const QString& section, const QString& keyName);

namespace profile
{

// A value that may be longer than the reader above returns (the code set of a long list): the
// reader's value, and whenever that reaches the reader's cap, the whole value of the key's line,
// whatever its last character. The settings file and the list files read their code sets through
// this one function, so that both take a long value alike.
QString readLongString(const IniDocument& doc, const QString& section, const QString& key);
QString readLongString(const QString& file, const QString& section, const QString& key);

} // namespace profile

} // namespace ravk
