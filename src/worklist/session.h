#pragma once

#include "classifier/codeshapes.h"
#include "platform/db/database.h"
#include "worklist/codelinks.h"
#include "worklist/history.h"
#include "worklist/settingsdocument.h"
#include "worklist/workinglist.h"

#include <QString>

namespace ravk
{

// The state that every part of the program shares for one run: the current classifier, its
// connection, the installation's folders and the working list.
struct Session {
    Session() { list.setHistory(&history); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The current classifier: its table name and its row of the fixed table are one value. The
    // start-up sets it before anything reads it (a start that cannot open one ends); a Session
    // needs a value from its construction on, and this is the one a first start prefers.
    Classifier classifier = OKVED;
    QString DatabasePath;
    int MaxLevel = 0;
    QString HelpPath;
    QString WorkFolder;

    Database classifierDb;
    Database catalogDb;
    bool catalogOpen = false;

    WorkingList list;
    // The steps the list went through, kept for this classifier across runs.
    ListHistory history;
    // The probe query: tests for children and the table's matches of the last search.
    RecordSet probe;
    // The codes named in the classifier's descriptions, both ways; cleared with the connection.
    CodeLinks codeLinks;

    // Level moves are not re-entered (a message box runs a nested event loop).
    bool LevelMoveIdle = false;

    // Options of the current classifier.
    bool QuickNames = true;
    bool UndoEnabled = true;
    bool ReportAllCodes = false;

    // Each classifier has an undo snapshot of its own, so that runs of the program on two
    // classifiers side by side never take back each other's lists.
    QString undoSnapshotPath() const
    {
        return WorkFolder + undoSnapshotName(workingListKey(classifier));
    }
    QString exitSnapshotPath() const { return WorkFolder + lastSnapshotName(); }

    // What the current classifier's codes look like, so that code columns fit the longest.
    const CodeShapes& codeShapes() { return shapesCache.of(classifierDb, classifier.table()); }
    CodeShapesCache shapesCache;

    // The reference index of the current classifier, built at its first use; null when it
    // cannot be built (the texts then show without links).
    const ReferenceIndex* references(StatusSink* sink)
    {
        return codeLinks.index(classifierDb, classifier.index(), classifier.table(), sink);
    }

    void setUndoEnabled(bool on)
    {
        UndoEnabled = on;
        list.setUndoEnabled(on);
    }
};

} // namespace ravk
