/*
 * Builds the Russian texts of the catalogue window and turns a list file into a change of the
 * working list. LoadList reads the file through readListForView, which pairs ReadListFile's sets
 * with listFileMessage's error text. Only when that text is empty are the sets rewritten by
 * CodeSpellings and passed to combineWithList. combineWithList runs ListCommands::combineWith and
 * records whether the result came out empty. The two combineWithList overloads differ only in the
 * history label: the short one builds it from the mode's name and the number of codes.
 */
#include "catalog/catalogueactions.h"

#include "classifier/classifiers.h"
#include "platform/utf8.h"
#include "worklist/codeset.h"
#include "worklist/codespellings.h"
#include "worklist/listcommands.h"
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

QString loadModeText(ListOperation mode)
{
    switch (mode) {
    case ListOperation::Replace:
        return u("Режим: Заменить");
    case ListOperation::Union:
        return u("Режим: Объединить");
    case ListOperation::Intersect:
        return u("Режим: Пересечь");
    case ListOperation::Exclude:
        return u("Режим: Исключить");
    }
    // Reached only for a value outside the four enumerators; the first status panel is then blank.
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
    // The \r\n puts the question on a line of its own below the statement about the file.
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
    // The path, the file name with its extension, the date and the time share the first line,
    // three spaces apart; the two counts and the comment follow on lines of their own.
    return row.Path + gap + row.Name + QLatin1Char('.') + row.Ext + gap + row.CreateDate + gap +
           row.CreateTime + gap + u("\r\n") + u(" Кодов      всего:   ") +
           QString::number(row.CodeNum) + u("\r\n") + u("       отмеченных:   ") +
           QString::number(row.SelCodeNum) + u("\r\n") + u("Комментарий:   ") + row.Comment;
}

QString listFileMessage(const QString& path, const ListFileSets& sets)
{
    QString why;
    // Every status but Read yields a reason followed by the fixed second line. Read alone yields
    // the empty text that callers take for success.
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
        // The classifier named by the file's base is looked up so that its short title can be
        // shown to the user.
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

int findCatalogueRow(const std::vector<CatalogueRow>& rows, const QString& name)
{
    // A linear scan that stops at the first match, so with rows named "a" and "A" the earlier one
    // is found.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (QString::compare(rows[i].Name, name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QStringList listFileCodes(const QString& unmarkedSet, const QString& markedSet)
{
    // Unmarked codes come first, then marked ones, so with two unmarked codes and one marked code
    // the marked one is third.
    return codeSetCodes(unmarkedSet) + codeSetCodes(markedSet);
}

ListLoad readListForView(const QString& path, const QString& keyword)
{
    ListLoad load;
    load.sets = ReadListFile(path, keyword);
    load.message = listFileMessage(path, load.sets);
    return load;
}

namespace
{

// The operation's name as the first status panel gives it after "Режим: ".
QString modeName(ListOperation mode)
{
    // For "Режим: Объединить" the part after ": " is "Объединить", the word the history labels
    // use.
    return loadModeText(mode).section(u(": "), 1);
}

} // namespace

ListLoad combineWithList(WindowHost& host, const QString& listUnmarked, const QString& listMarked,
                         ListOperation mode)
{
    // Counts the code views of both sets: two unmarked and one marked give 3, the number at the
    // end of the label.
    const size_t codes =
        codeSetCodeViews(listUnmarked).size() + codeSetCodeViews(listMarked).size();
    return combineWithList(host, listUnmarked, listMarked, mode,
                           u("Вставка кодов (%1): %2").arg(modeName(mode)).arg(codes));
}

ListLoad combineWithList(WindowHost& host, const QString& listUnmarked, const QString& listMarked,
                         ListOperation mode, const QString& label)
{
    ListLoad load;
    // Combined leaves resultNotEmpty at its default of true; EmptyResult clears it so the
    // catalogue window can warn as it closes.
    switch (host.listCommands().combineWith(mode, listUnmarked, listMarked, label)) {
    case ListChange::Combined:
        break;
    case ListChange::EmptyResult:
        load.resultNotEmpty = false;
        break;
    }
    // loaded is true after either outcome of combineWith; only LoadList's early return on a file
    // message leaves it false.
    load.loaded = true;
    return load;
}

ListLoad LoadList(WindowHost& host, const QString& path, const QString& keyword, ListOperation mode)
{
    ListLoad read = readListForView(path, keyword);
    // A file that gives no codes is not taken for an empty list: the working list stays.
    if (!read.message.isEmpty())
        return read;
    // A list written by hand or by another program may spell its codes as users type them
    // ("62.01" for J 62.01): they are read as "Найти код" reads them.
    CodeSpellings spellings(host.session(), host.statusSink());
    // Both sets are rewritten before combining, so the working list receives codes in their stored
    // spelling.
    read.sets.unmarked = spellings.storedSet(read.sets.unmarked);
    read.sets.marked = spellings.storedSet(read.sets.marked);
    ListLoad load = combineWithList(host, read.sets.unmarked, read.sets.marked, mode,
                                    u("Загрузка списка (%1)").arg(modeName(mode)));
    // The rewritten sets are returned, and the catalogue window keeps them as ListUnmarked and
    // ListMarked.
    load.sets = read.sets;
    return load;
}

} // namespace ravk
