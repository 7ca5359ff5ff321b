/*
 * Parses INI-layout text into an IniDocument, edits it in memory and writes it back whole. Each
 * profile function loads the file, reads or changes one thing and, when writing, saves it again,
 * so every call rereads the disk and nothing is kept between calls. ReadRawIniValue bypasses the
 * document, scanning lines itself and ignoring sections.
 */
#include "profile.h"

#include "textfile.h"

#include <QFile>
#include <QSaveFile>

namespace ravk
{

namespace
{

// Accepts both LF and CRLF line ends; a lone CR inside a line is kept.
QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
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
        // Lines starting with ";" are comments and are dropped, so a load followed by a save loses
        // them.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A section header seen twice adds its keys to the earlier section rather than
            // creating a second one.
            current = doc.findSection(name);
            if (!current) {
                doc.m_sections.push_back(Section{name, {}});
                current = &doc.m_sections.back();
            }
            continue;
        }
        // The "=" is searched for in the untrimmed line. Keys before any header, lines without "="
        // and lines starting with "=" are all skipped.
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        if (!current || eq <= 0)
            continue;
        const QString key = raw.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        const QString value = raw.mid(eq + 1).trimmed();
        bool replaced = false;
        for (Entry& e : current->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                // The profile reader sees the first of two equal keys.
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.push_back(Entry{key, value});
    }
    return doc;
}

// Writes CRLF line ends and no blank lines; an empty section still gets its header.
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

bool IniDocument::save(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(); returning
    // before commit discards the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toText().toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const
{
    for (const Section& s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(const QString& name)
{
    // The non-const overload reuses the const search; the object itself is not const here, so the
    // cast only restores its own mutability.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

bool IniDocument::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniDocument::hasValue(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString IniDocument::value(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
        }
    }
    return QString();
}

// A missing section is created at the end and a new key is appended. An existing key keeps its
// place and its spelling, and only its value changes.
void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    for (Entry& e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    s->entries.push_back(Entry{key, value});
}

void IniDocument::addSection(const QString& section)
{
    if (!findSection(section))
        m_sections.push_back(Section{section, {}});
}

void IniDocument::removeSection(const QString& section)
{
    // Removes every section whose name matches, ignoring case.
    std::erase_if(m_sections, [&](const Section& s) {
        return s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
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
    // A missing or unreadable file reads as empty, so the default is returned, cut to
    // kMaxReadLength just as a stored value is.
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
    // A missing file is created from an empty document; only an existing file that failed to read
    // stops the write.
    if (!ok && QFile::exists(file))
        return false; // never replace a file we could not read
    // A value is one line: line breaks would split it into a key of its own.
    QString oneLine = value;
    // Each CR and each LF becomes a space, so "a\r\nb" is stored as "a  b".
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    doc.setValue(section, key, oneLine);
    return doc.save(file);
}

bool eraseSection(const QString& file, const QString& section)
{
    bool ok = false;
    IniDocument doc = IniDocument::load(file, &ok);
    // A missing file has no section to erase and counts as success; an existing file is rewritten
    // even when the section was absent.
    if (!ok)
        return !QFile::exists(file);
    doc.removeSection(section);
    return doc.save(file);
}

} // namespace profile

QString ReadRawIniValue(const QString& filePath, const QString& keyName)
{
    QString text;
    if (!readTextFile(filePath, text))
        return QString();
    for (const QString& line : splitLines(text)) {
        // A case-sensitive substring test filters lines cheaply before they are split.
        if (!line.contains(keyName))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            // The key stands in a line without "=": nothing to read here.
            if (line.trimmed() == keyName)
                return QString();
            continue;
        }
        if (line.left(eq).trimmed() == keyName)
            return line.mid(eq + 1);
    }
    return QString();
}

} // namespace ravk
