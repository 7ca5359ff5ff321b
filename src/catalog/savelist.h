#pragma once

#include "platform/prompter.h"

#include <QString>
#include <optional>

class QWidget;

namespace ravk
{

struct Session;

// The save dialog of a list or a report copy ("Запись списка на диск") for files with the
// extension `suffix`, opened in `folder`, with `proposed` (a name or a full path) in its name
// field.
FileChoice listSaveChoice(const QString& folder, const QString& suffix,
                          const QString& proposed = QString());

// A list to be saved: its two code set texts and its counts.
struct ListToSave {
    QString unmarkedSet;
    QString markedSet;
    int codeCount = 0;
    int markedCount = 0;
};

// Saves `list` into a list file of the session's classifier: the save dialog in `folder` with
// `proposed` in its name field, then the comment dialog, whose OK writes the file and registers it
// in the catalogue. The saved file's path; nothing when the save dialog was cancelled, the comment
// dialog closed without OK, or the save failed (and said so through `prompter`). `parent` is the
// window the comment dialog stands over.
std::optional<QString> saveListAs(QWidget* parent, Session& session, Prompter& prompter,
                                  const ListToSave& list, const QString& folder,
                                  const QString& proposed = QString());

} // namespace ravk
