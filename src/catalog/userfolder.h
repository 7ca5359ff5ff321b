#pragma once

#include <QString>

namespace ravk
{

// Where the files the user makes go unless the user says otherwise: lists, reports and tables of
// codes. A folder the user sees and finds again, never one of the program's own data folders:
// "RAVK" in the desktop's documents folder at first, then the folder the user last saved into.
// The last folder is kept in the settings file (section "Files", key "Folder").
class UserFolder
{
  public:
    // The desktop's documents folder: $XDG_DOCUMENTS_DIR when set (the name the desktop's
    // user-dirs give it), else the one the desktop names in its user-dirs file, else "Documents"
    // in the home folder.
    static QString documentsFolder();
    // "RAVK" in the documents folder.
    static QString programFolder();
    // The folder a save dialog opens in and a report is written to: the folder the user last
    // saved into while it is there, else programFolder(), created when it is not there yet.
    static QString current();
    // Remembers the folder of `file`, just chosen in a save dialog, as the one to start from next
    // time. A settings file that cannot be written only costs the memory (the error log says
    // why).
    static void remember(const QString& file);
};

} // namespace ravk
