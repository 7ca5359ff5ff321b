#include "platform/config/profile.h"

#include "platform/config/textfile.h"

#include <QFile>

namespace ravk
{

namespace
{

// Names compare as the profile functions compare them: without regard to case.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

// A line ends at CR LF, at a lone LF and at a lone CR alike: files made by other programs use
// each of them, and a line break of one kind must never hide the key on the next line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

} // namespace

IniDocument IniDocument::load(const QString& path, bool* ok)
{
    QString text;
    const bool read = readTextFile(path, text);
    if (ok)
        *ok = read;
    return read ? parse(text) : IniDocument();
}

IniDocument IniDocument::parse(const QString& text)
{
    IniDocument doc;
    Section* current = nullptr;
    for (const QString& raw : splitLines(text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &doc.sectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        if (!current || eq <= 0)
            continue;
        const QString key = raw.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        // The profile reader sees the first of two equal keys.
        const QString name = folded(key);
        if (current->index.contains(name))
            continue;
        current->index.insert(name, current->entries.size());
        current->entries.push_back(Entry{key, raw.mid(eq + 1).trimmed()});
    }
    return doc;
}

QString IniDocument::toText() const
{
    QString out;
    for (const Section& s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry& e : s.entries)
            out += e.key + QLatin1Char('=') + e.value + QLatin1String("\r\n");
    }
    return out;
}

bool IniDocument::save(const QString& path, Access access, WriteFailure* failure) const
{
    WriteOptions options;
    options.ownerOnly = access == Access::OwnerOnly;
    // The settings, the registry and list files may be links the user made (see LinkPolicy).
    options.links = LinkPolicy::Follow;
    return writeFileWhole(path, toText().toUtf8(), options, failure);
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const
{
    const auto it = m_index.constFind(folded(name));
    return it == m_index.constEnd() ? nullptr : &m_sections[*it];
}

IniDocument::Section& IniDocument::sectionFor(const QString& name)
{
    if (Section* s = findSection(name))
        return *s;
    m_index.insert(folded(name), m_sections.size());
    m_sections.push_back(Section{name, {}, {}});
    return m_sections.back();
}

const IniDocument::Entry* IniDocument::findEntry(const Section& section, const QString& key)
{
    const auto it = section.index.constFind(folded(key));
    return it == section.index.constEnd() ? nullptr : &section.entries[*it];
}

IniDocument::Section* IniDocument::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

bool IniDocument::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniDocument::hasValue(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && findEntry(*s, key);
}

QString IniDocument::value(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    const Entry* e = s ? findEntry(*s, key) : nullptr;
    return e ? e->value : QString();
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    Section& s = sectionFor(section);
    const QString name = folded(key);
    const auto it = s.index.constFind(name);
    if (it != s.index.constEnd()) {
        s.entries[*it].value = value;
        return;
    }
    s.index.insert(name, s.entries.size());
    s.entries.push_back(Entry{key, value});
}

void IniDocument::addSection(const QString& section)
{
    sectionFor(section);
}

void IniDocument::removeSection(const QString& section)
{
    const auto it = m_index.constFind(folded(section));
    if (it == m_index.constEnd())
        return;
    m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(*it));
    m_index.clear();
    for (size_t i = 0; i < m_sections.size(); ++i)
        m_index.insert(folded(m_sections[i].name), i);
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

namespace profile
{

QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    const IniDocument doc = IniDocument::load(file);
    if (!doc.hasValue(section, key))
        return defaultValue.left(kMaxReadLength);
    return doc.value(section, key).left(kMaxReadLength);
}

bool writeString(const QString& file, const QString& section, const QString& key,
                 const QString& value)
{
    bool ok = false;
    IniDocument doc = IniDocument::load(file, &ok);
    if (!ok && QFile::exists(file))
        return false; // never replace a file we could not read
    // A value is one line: line breaks would split it into a key of its own.
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    doc.setValue(section, key, oneLine);
    return doc.save(file);
}

bool eraseSection(const QString& file, const QString& section)
{
    bool ok = false;
    IniDocument doc = IniDocument::load(file, &ok);
    if (!ok)
        return !QFile::exists(file);
    doc.removeSection(section);
    return doc.save(file);
}

} // namespace profile

QString ReadRawIniValue(const IniDocument& doc, const QString& section, const QString& keyName)
{
    // The document keeps every value whole, as its line gives it.
    return doc.value(section, keyName);
}

QString ReadRawIniValue(const QString& filePath, const QString& section, const QString& keyName)
{
    // Reading the file into a document is reading its lines, with the same rules for sections,
    // keys and line ends as every other reader of these files.
    return ReadRawIniValue(IniDocument::load(filePath), section, keyName);
}

namespace profile
{

QString readLongString(const IniDocument& doc, const QString& section, const QString& key)
{
    QString read = doc.value(section, key).left(kMaxReadLength);
    // A cut value may end with ")" as a whole code set does (a code can hold that character, or
    // the cut fall right after one), so the length alone tells whether the reader cut it.
    if (read.size() < kMaxReadLength)
        return read;
    return ReadRawIniValue(doc, section, key);
}

QString readLongString(const QString& file, const QString& section, const QString& key)
{
    return readLongString(IniDocument::load(file), section, key);
}

} // namespace profile

} // namespace ravk
