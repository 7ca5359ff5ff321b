/*
 * Builds the save dialog's description for list files and runs a list save in order: the file
 * choice, remembering its folder, preparing the comment entry, then the comment dialog that writes
 * the file and registers it in the catalogue.
 */
#include "catalog/savelist.h"

#include "catalog/commententry.h"
#include "catalog/commententrydialog.h"
#include "catalog/userfolder.h"
#include "platform/utf8.h"
#include "worklist/session.h"

namespace ravk
{

FileChoice listSaveChoice(const QString& folder, const QString& suffix, const QString& proposed)
{
    FileChoice c;
    c.kind = FileChoice::Kind::Save;
    c.name = QStringLiteral("LSave");
    c.title = u("Запись списка на диск");
    c.folder = folder;
    c.proposed = proposed;
    // One filter made from the suffix: "lst" gives "*.lst".
    c.filters = QStringList{QStringLiteral("*.") + suffix};
    c.suffix = suffix;
    return c;
}

std::optional<QString> saveListAs(QWidget* parent, Session& session, Prompter& prompter,
                                  const ListToSave& list, const QString& folder,
                                  const QString& proposed)
{
    const std::optional<QString> file =
        prompter.chooseFile(listSaveChoice(folder, QStringLiteral("lst"), proposed));
    if (!file)
        return std::nullopt;
    // The folder is remembered as soon as a file is chosen, so it is kept even when the entry
    // cannot be prepared or the comment dialog is cancelled.
    UserFolder::remember(*file);
    QString error;
    const CommentEntry entry = prepareListSave(*file, list.unmarkedSet, list.markedSet,
                                               list.codeCount, list.markedCount, error);
    if (!error.isEmpty()) {
        prompter.error(error);
        return std::nullopt;
    }
    const std::optional<ReestrOutcome> saved = CommentEntryDialog::ask(
        parent, session.catalogDb, session.classifier.table(), prompter, entry);
    // A comment dialog closed without OK and one whose save was not registered both give no file.
    if (!saved || !saved->registered)
        return std::nullopt;
    return *file;
}

} // namespace ravk
