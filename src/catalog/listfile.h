#pragma once

#include <QDateTime>
#include <QString>

namespace ravk
{

// A saved list is a settings-style file with one section "List" and the keys "Base" (the
// classifier's table name), "Date", "Comment", "Unselect" (the unmarked set) and "Select" (the
// marked set), each value on one line whatever its length.

// Whether a file could be made at `path`: true when one is there already, or when a new one can
// be created there (it is made and removed at once, so that nothing is left behind).
bool canCreateFile(const QString& path);

// Writes the five keys in their order: a new file gets them in that order, an existing one has
// each value replaced where it stands. The comment is written as typed; the date is the short date
// of `moment`. The file is written whole in one atomic step; false when it cannot be read or
// written, and then an existing file is left as it was and no new one is left behind.
bool WriteListFile(const QString& path, const QString& tableName, const QString& comment,
                   const QString& unmarkedSet, const QString& markedSet,
                   const QDateTime& moment = QDateTime::currentDateTime());

enum class ListFileStatus {
    Read,            // the sets as the file holds them, at least one code between them
    Unreadable,      // no such file, or it cannot be opened
    NotAList,        // the file has no section "List"
    NoClassifier,    // "Base" is missing or names none of the classifiers
    OtherClassifier, // "Base" names another classifier than the one asked for
    Damaged,         // a set was not a code set text; it was dropped and the error log says so
    Empty,           // neither set holds a code
};

struct ListFileSets {
    QString unmarked;
    QString marked;
    QString base; // the value of "Base" as the file gives it
    ListFileStatus status = ListFileStatus::Read;
};

// Reads the two sets of a list file saved for the classifier `keyword`. Keys are read in the
// section "List" only, their names in any case. A value longer than the settings reader returns
// is read again whole from its line. A file whose "Base" is another classifier's table name (its
// letters in any case count as the same name) holds no codes for this one. A set text that is not
// a code set text is treated as empty, so that nothing but codes reaches a statement. Whatever the
// status, the sets are empty unless it is Read or Damaged.
ListFileSets ReadListFile(const QString& path, const QString& keyword);

// The index of the classifier whose table name is `name`, its letters in any case; -1 for none.
int classifierOfName(const QString& name);

} // namespace ravk
