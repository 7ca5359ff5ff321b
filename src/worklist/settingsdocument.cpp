/*
 * Holds the settings file as one in-memory IniDocument, loaded in the constructor; getters read
 * from it, setters change it, and nothing reaches the disk until save writes the whole document.
 * [Work] holds the list of the classifier used last under its old keys, while each classifier's
 * own list lives in a section "Work.<key>" that is read whole. Every code set read back goes
 * through checkedSet, so a value that is not a code set becomes empty and is logged. The
 * constructor records whether the file loaded and whether an unreadable one is there, and save
 * refuses to write over the latter.
 */
#include "worklist/settingsdocument.h"

#include "platform/config/errorlog.h"
#include "platform/config/registry.h"
#include "platform/config/safefile.h"
#include "platform/error.h"
#include "worklist/codeset.h"

#include <QFile>

namespace ravk
{

namespace
{

const QString kWork = QStringLiteral("Work");
const QString kBase = QStringLiteral("Base");
const QString kList = QStringLiteral("List");
const QString kSelect = QStringLiteral("Select");
// Keys of the kept lists: other names than those of "Work", whose cut values are read back from
// the first line that holds their key.
const QString kKeptUnmarked = QStringLiteral("Unmarked");
const QString kKeptMarked = QStringLiteral("Marked");
const QString kHistory = QStringLiteral("History");
const QString kFiles = QStringLiteral("Files");
const QString kFolder = QStringLiteral("Folder");

// A value is one line of the file whatever it holds.
QString oneLine(QString value)
{
    // CR and LF each become a space, so "A\r\nB" is written as "A  B" with two spaces.
    return value.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A set read from the file is used only in the code set form; anything else is dropped and
// logged.
QString checkedSet(QString value, const QString& where)
{
    // An invalid set is returned empty: callers get an empty list, not an error.
    if (!isValidCodeSet(value)) {
        appendErrorLog(QStringLiteral("Ravk.ini: the value of \"") + where +
                       QStringLiteral("\" is not a list of codes and was ignored"));
        value.clear();
    }
    return value;
}

} // namespace

QString workingListKey(const Classifier& classifier)
{
    return classifier.table();
}

QString keptListSection(const QString& key)
{
    return kWork + QLatin1Char('.') + key;
}

QString keptSnapshotName(const QString& key)
{
    return QStringLiteral("Exit.") + key + QStringLiteral(".db");
}

QString lastSnapshotName()
{
    return QStringLiteral("Exit.db");
}

QString undoSnapshotName(const QString& key)
{
    return QStringLiteral("Undo.") + key + QStringLiteral(".db");
}

QString SettingsDocument::defaultPath()
{
    return configDir() + QStringLiteral("/Ravk.ini");
}

SettingsDocument::SettingsDocument(const QString& path) : m_path(path)
{
    // load leaves ok false both for a missing file and for one it could not read; whether the file
    // exists tells the two apart, so a missing file can still be created by save.
    bool ok = false;
    m_doc = IniDocument::load(path, &ok);
    m_exists = ok;
    m_unreadable = !ok && QFile::exists(path);
}

QString SettingsDocument::lastClassifierName() const
{
    // Base is cut to profile::kMaxReadLength characters.
    return m_doc.value(kWork, kBase).left(profile::kMaxReadLength);
}

CodeSets SettingsDocument::lastList() const
{
    // Sets of any length, read as the list files read theirs.
    return {checkedSet(profile::readLongString(m_doc, kWork, kList), kList),
            checkedSet(profile::readLongString(m_doc, kWork, kSelect), kSelect)};
}

void SettingsDocument::setLastList(const QString& base, const CodeSets& list)
{
    // The section is erased first, so keys of [Work] not written here are dropped and the three
    // keys come out in this order.
    m_doc.removeSection(kWork);
    m_doc.setValue(kWork, kBase, oneLine(base));
    m_doc.setValue(kWork, kList, oneLine(list.unmarked));
    m_doc.setValue(kWork, kSelect, oneLine(list.marked));
}

void SettingsDocument::dropLastList()
{
    m_doc.removeSection(kWork);
}

bool SettingsDocument::hasKeptList(const QString& key) const
{
    return m_doc.hasSection(keptListSection(key));
}

CodeSets SettingsDocument::keptList(const QString& key) const
{
    // Our own section, never cut: read whole.
    const QString section = keptListSection(key);
    const auto read = [&](const QString& name) {
        // The value is trimmed before the check, and the log names the value as "section/key".
        return checkedSet(m_doc.value(section, name).trimmed(), section + QLatin1Char('/') + name);
    };
    return {read(kKeptUnmarked), read(kKeptMarked)};
}

void SettingsDocument::setKeptList(const QString& key, const CodeSets& list)
{
    const QString section = keptListSection(key);
    // Erased first as in setLastList, so only the two keys remain in the section.
    m_doc.removeSection(section);
    m_doc.setValue(section, kKeptUnmarked, oneLine(list.unmarked));
    m_doc.setValue(section, kKeptMarked, oneLine(list.marked));
}

void SettingsDocument::dropKeptList(const QString& key)
{
    m_doc.removeSection(keptListSection(key));
}

HistoryBounds SettingsDocument::historyBounds() const
{
    HistoryBounds bounds;
    const auto positive = [this](const QString& key) -> qint64 {
        bool ok = false;
        const qint64 v =
            m_doc.value(kHistory, key).left(profile::kMaxReadLength).trimmed().toLongLong(&ok);
        // A value that is not a number, zero or negative gives 0, which the tests below treat as
        // missing, so the default stays.
        return ok && v > 0 ? v : 0;
    };
    if (const qint64 steps = positive(QStringLiteral("Steps")))
        bounds.steps = static_cast<int>(std::min<qint64>(steps, 100000));
    if (const qint64 mb = positive(QStringLiteral("Megabytes")))
        bounds.bytes = std::min<qint64>(mb, 1 << 20) * 1024 * 1024;
    return bounds;
}

QString SettingsDocument::lastFolder() const
{
    return m_doc.value(kFiles, kFolder).trimmed();
}

void SettingsDocument::setLastFolder(const QString& folder)
{
    m_doc.setValue(kFiles, kFolder, oneLine(folder));
}

void SettingsDocument::save() const
{
    // Checked before anything is written, so a file that was there but could not be read is never
    // overwritten.
    if (m_unreadable)
        throw Error(QStringLiteral("cannot read the settings file ") + m_path);
    WriteFailure why;
    // Any failure throws, carrying the writer's error text and its reason.
    if (!m_doc.save(m_path, IniDocument::Access::Default, &why))
        throw Error(QStringLiteral("cannot write the settings file ") + why.error, why.reason);
}

} // namespace ravk
