#include "catalog/catalogueactions.h"

#include "classifier/classifiers.h"
#include "platform/error.h"
#include "platform/config/errorlog.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "search/setoperations.h"
#include "worklist/codeset.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

namespace ravk
{

QString catalogueKindWord(CatalogueKind kind)
{
    return kind == CatalogueKind::List ? u("Список") : u("Отчет");
}

QString catalogueCaption(CatalogueKind kind)
{
    return kind == CatalogueKind::List ? u("Каталог списков") : u("Каталог отчетов");
}

QString loadModeText(ListLoadMode mode)
{
    switch (mode) {
    case ListLoadMode::Replace:
        return u("Режим: Заменить");
    case ListLoadMode::Union:
        return u("Режим: Объединить");
    case ListLoadMode::Intersect:
        return u("Режим: Пересечь");
    case ListLoadMode::Exclude:
        return u("Режим: Исключить");
    }
    return QString();
}

QString catalogueCountText(CatalogueKind kind, int rows)
{
    return (kind == CatalogueKind::List ? u("Количество списков: ") : u("Количество отчетов: ")) +
           QString::number(rows);
}

QString catalogueFindCaption(CatalogueKind kind)
{
    return kind == CatalogueKind::List ? u("Поиск списка") : u("Поиск отчета");
}

QString catalogueNotFoundMessage(CatalogueKind kind)
{
    return catalogueKindWord(kind) + u(" не найден");
}

QString missingFileQuestion(CatalogueKind kind)
{
    return catalogueKindWord(kind) + u(" был удален с диска вручную.") + u("\r\n") +
           u("Удалить его из каталога?");
}

QString notAFileMessage(CatalogueKind kind, const QString& path)
{
    return (kind == CatalogueKind::List ? u("Это не файл списка: ") : u("Это не файл отчета: ")) +
           path;
}

QString deleteFileQuestion(const QString& path)
{
    return u("Удалить файл ") + path + u(" ?");
}

QString catalogueRowInfo(const CatalogueRow& row)
{
    const QString gap = QStringLiteral("   ");
    return row.Path + gap + row.Name + QLatin1Char('.') + row.Ext + gap + row.CreateDate + gap +
           row.CreateTime + gap + u("\r\n") + u(" Кодов      всего:   ") +
           QString::number(row.CodeNum) + u("\r\n") + u("       отмеченных:   ") +
           QString::number(row.SelCodeNum) + u("\r\n") + u("Комментарий:   ") + row.Comment;
}

QString listFileMessage(const QString& path, const ListFileSets& sets)
{
    QString why;
    switch (sets.status) {
    case ListFileStatus::Read:
        return QString();
    case ListFileStatus::Unreadable:
        why = u("Файл ") + path + u(" не удается прочитать.");
        break;
    case ListFileStatus::NotAList:
        why = u("Файл ") + path + u(" не является файлом списка.");
        break;
    case ListFileStatus::NoClassifier:
        why = u("В файле ") + path + u(" не указан классификатор.");
        break;
    case ListFileStatus::OtherClassifier:
        why = u("Список в файле ") + path + u(" относится к другому классификатору «") +
              classifierAt(classifierOfName(sets.base)).shortTitle + u("».");
        break;
    case ListFileStatus::Damaged:
        why = u("Файл ") + path + u(" поврежден: в нем нет правильного списка кодов.");
        break;
    case ListFileStatus::Empty:
        why = u("В файле ") + path + u(" нет ни одного кода.");
        break;
    }
    return why + u("\r\nСписок не загружен");
}

QString undoCopyFailedMessage()
{
    return u("Список не изменен: не удалось записать копию списка для отмены.");
}

int findCatalogueRow(const std::vector<CatalogueRow>& rows, const QString& name)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (QString::compare(rows[i].Name, name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QStringList listFileCodes(const QString& unmarkedSet, const QString& markedSet)
{
    return codeSetCodes(unmarkedSet) + codeSetCodes(markedSet);
}

ListLoad readListForView(const QString& path, const QString& keyword)
{
    ListLoad load;
    load.sets = ReadListFile(path, keyword);
    load.message = listFileMessage(path, load.sets);
    return load;
}

ListLoad combineWithList(WindowHost& host, TOperation& operation, const QString& listUnmarked,
                         const QString& listMarked, ListLoadMode mode)
{
    ListLoad load;
    // The list is changed only when it can be brought back.
    try {
        host.SaveUndoSnapshot(u("Загрузка списка (%1)").arg(loadModeText(mode).section(u(": "), 1)));
    } catch (const Error& e) {
        appendErrorLog(e.message());
        load.message = undoCopyFailedMessage();
        return load;
    }
    WorkingList& list = host.session().list;
    QString unmarked = list.unmarkedSet();
    QString marked = list.markedSet();
    switch (mode) {
    case ListLoadMode::Replace:
    case ListLoadMode::Union:
        operation.SetOperandUnmarked(listUnmarked);
        operation.SetOperandMarked(listMarked);
        load.resultNotEmpty = mode == ListLoadMode::Replace
                                  ? operation.ReplaceList(unmarked, marked)
                                  : operation.UnionList(unmarked, marked);
        break;
    case ListLoadMode::Intersect:
    case ListLoadMode::Exclude:
        operation.SetOperandUnmarked(ListAllCodes(listUnmarked, listMarked));
        operation.SetOperandMarked(QString());
        load.resultNotEmpty = mode == ListLoadMode::Intersect
                                  ? operation.IntersectList(unmarked, marked)
                                  : operation.ExcludeList(unmarked, marked);
        break;
    }
    if (load.resultNotEmpty)
        list.setCodeSets(unmarked, marked);

    WaitGuard wait(host.statusSink());
    host.RebuildList();
    host.RestoreMarks();
    host.ShowCurrentCode();
    host.RefreshNamesPanel();
    load.loaded = true;
    return load;
}

ListLoad LoadList(WindowHost& host, TOperation& operation, const QString& path,
                  const QString& keyword, ListLoadMode mode)
{
    const ListLoad read = readListForView(path, keyword);
    // A file that gives no codes is not taken for an empty list: the working list stays.
    if (!read.message.isEmpty())
        return read;
    ListLoad load = combineWithList(host, operation, read.sets.unmarked, read.sets.marked, mode);
    load.sets = read.sets;
    return load;
}

} // namespace ravk
