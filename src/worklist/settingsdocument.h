#pragma once

#include "classifier/classifiers.h"
#include "platform/config/profile.h"
#include "worklist/history.h"
#include "worklist/settingslock.h"

#include <QString>

namespace ravk
{

// The name under which a classifier's working list is kept between runs: its section
// "Work.<key>" of the settings file, its exit snapshot "Exit.<key>.db", its undo snapshot
// "Undo.<key>.db" and its history folder "History.<key>". Today it is the table name. Every file
// and section of a classifier's list is named through this one function, so that a classifier
// whose editions are kept side by side can give each edition a list of its own here.
QString workingListKey(const Classifier& classifier);

// The files of a kept list, by its key: the section of the settings file and the exit snapshot in
// the work folder. The settings file's "Work" and "Exit.db" always belong to the classifier used
// last, as they always have (older versions read those alone).
QString keptListSection(const QString& key);
QString keptSnapshotName(const QString& key);
QString lastSnapshotName(); // "Exit.db"
QString undoSnapshotName(const QString& key);

// The two code set texts that describe a working list (its unmarked and its marked codes).
struct CodeSets {
    QString unmarked;
    QString marked;
};

// The settings file Ravk.ini, read once into memory, worked on there and written back whole in
// one step. It knows the file's sections and keys:
//   [Work]          Base, List, Select: the classifier used last and its list (what older
//                   versions read and write);
//   [Work.<key>]    Unmarked, Marked: the list kept for each classifier (workingListKey);
//   [History]       Steps, Megabytes: the bounds of the list's history;
//   [Files]         Folder: the folder where the user last saved a list or a file.
// Sections and keys it does not know stay as the file has them. Values are one line each, written
// whole however long; code sets read from the file are checked before use.
class SettingsDocument
{
  public:
    // Ravk.ini in the configuration folder.
    static QString defaultPath();

    // Reads the file at `path`. A missing file, or one that cannot be read, gives an empty
    // document (exists() false).
    explicit SettingsDocument(const QString& path = defaultPath());

    const QString& path() const { return m_path; }
    // The file was there and was read.
    bool exists() const { return m_exists; }
    // False when a file is there that could not be read: it is never replaced.
    bool canSave() const { return !m_unreadable; }

    // [Work]: "Base" as the file has it (empty when missing), and the list of that classifier.
    // A set that is not in the code set form is dropped, and the error log says so.
    QString lastClassifierName() const;
    CodeSets lastList() const;
    // Erases [Work] and writes "Base", "List" and "Select" in this order.
    void setLastList(const QString& base, const CodeSets& list);
    void dropLastList();

    // [Work.<key>]: the list kept for a classifier (read whole, checked as above).
    bool hasKeptList(const QString& key) const;
    CodeSets keptList(const QString& key) const;
    void setKeptList(const QString& key, const CodeSets& list);
    void dropKeptList(const QString& key);

    // [History]: a missing or unusable value keeps its default (100 steps, 50 MB).
    HistoryBounds historyBounds() const;

    // [Files] "Folder": where the user last saved a list or a file; empty when none is named.
    QString lastFolder() const;
    void setLastFolder(const QString& folder);

    // Writes the whole file in one step: a failed write leaves the old file as it was. Throws
    // Error with the system's reason when it cannot, and never replaces a file that was there
    // but could not be read.
    void save() const;

  private:
    QString m_path;
    IniDocument m_doc;
    bool m_exists = false;
    bool m_unreadable = false; // a file is there that could not be read
};

} // namespace ravk
