#include "listfile.h"

#include "catalogue.h"
#include "classifier/classifiers.h"
#include "platform/config/errorlog.h"
#include "platform/config/profile.h"
#include "worklist/codeset.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

namespace ravk
{

namespace
{

const QString kSection = QStringLiteral("List");
const QString kBase = QStringLiteral("Base");
const QString kDate = QStringLiteral("Date");
const QString kComment = QStringLiteral("Comment");
const QString kUnselect = QStringLiteral("Unselect");
const QString kSelect = QStringLiteral("Select");

// What the settings reader gives for a key: at most its length limit of the value.
QString profileValue(const IniDocument& doc, const QString& key)
{
    return doc.value(kSection, key).left(profile::kMaxReadLength);
}

// One set of the file; false when the value is there but is not a code set text.
bool readSet(const IniDocument& doc, const QString& path, const QString& key, QString& set)
{
    set = profile::readLongString(doc, kSection, key);
    if (isValidCodeSet(set))
        return true;
    appendErrorLog(QStringLiteral("List file ") + path + QStringLiteral(": the value of \"") + key +
                   QStringLiteral("\" is not a list of codes and was ignored"));
    set.clear();
    return false;
}

// A value is one line of the file whatever it holds.
QString oneLine(QString value)
{
    return value.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

bool canCreateFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    file.remove();
    return true;
}

bool WriteListFile(const QString& path, const QString& tableName, const QString& comment,
                   const QString& unmarkedSet, const QString& markedSet, const QDateTime& moment)
{
    // All five keys go into the file in one write, so that a failure leaves the file as it was,
    // and the comment keeps its blanks: writing key by key would read the file back between the
    // keys, and reading drops the blanks around every value. A new file comes into being only
    // when it is written whole.
    IniDocument doc;
    if (QFileInfo::exists(path)) {
        bool ok = false;
        doc = IniDocument::load(path, &ok);
        if (!ok)
            return false;
    }
    const std::pair<const QString&, QString> keys[] = {
        {kBase, tableName},       {kDate, catalogueDate(moment)}, {kComment, comment},
        {kUnselect, unmarkedSet}, {kSelect, markedSet},
    };
    for (const auto& [key, value] : keys)
        doc.setValue(kSection, key, oneLine(value));
    return doc.save(path);
}

ListFileSets ReadListFile(const QString& path, const QString& keyword)
{
    ListFileSets sets;
    // The file is read once for its three keys; only a cut set is read again from its line.
    bool readable = false;
    const IniDocument doc = IniDocument::load(path, &readable);
    if (!readable) {
        sets.status = ListFileStatus::Unreadable;
        return sets;
    }
    if (!doc.hasSection(kSection)) {
        sets.status = ListFileStatus::NotAList;
        return sets;
    }
    sets.base = profileValue(doc, kBase);
    if (sets.base.isEmpty() || QString::compare(sets.base, keyword, Qt::CaseInsensitive) != 0) {
        sets.status = classifierOfName(sets.base) >= 0 ? ListFileStatus::OtherClassifier
                                                       : ListFileStatus::NoClassifier;
        return sets;
    }
    const bool unmarkedOk = readSet(doc, path, kUnselect, sets.unmarked);
    const bool markedOk = readSet(doc, path, kSelect, sets.marked);
    if (!unmarkedOk || !markedOk)
        sets.status = ListFileStatus::Damaged;
    else if (sets.unmarked.isEmpty() && sets.marked.isEmpty())
        sets.status = ListFileStatus::Empty;
    return sets;
}

int classifierOfName(const QString& name)
{
    for (int i = 0; i < kClassifierCount; ++i) {
        if (!name.isEmpty() && QString::compare(name, tableNameAt(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace ravk
