#pragma once

#include "platform/db/recordset.h"
#include "platform/db/snapshot.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ravk
{

class Database;
class ListHistory;
class StatusSink;

// What the list shows, as a value: its rows (shared, never copied), the marks of the rows, the two
// code sets and the statement that built it. Undo and the history keep these.
struct ListState {
    RecordSet rows;
    std::vector<char> marks;
    QString unmarkedSet;
    QString markedSet;
    QStringList statement;
    int markCount = 0;
};

// The working list: the rows of the main list query (every column of the classifier table, ordered
// by code), its marks and current row, and the two code set texts that describe it. It is the
// model of the list grid; the grid shows the code column and the marks, which belong to this model
// and not to the view's selection.
class WorkingList : public QAbstractTableModel
{
    Q_OBJECT

  public:
    enum Role { MarkedRole = Qt::UserRole + 1 };

    explicit WorkingList(QObject* parent = nullptr);

    void setConnection(const Database* db, const QString& tableName);
    void setStatusSink(StatusSink* sink) { m_status = sink; }
    void setUndoEnabled(bool on) { m_undoEnabled = on; }
    // The history the undo steps go to; none: one step of undo, kept in memory.
    void setHistory(ListHistory* history) { m_history = history; }
    ListHistory* history() const { return m_history; }
    bool undoEnabled() const { return m_undoEnabled; }
    const QString& tableName() const { return m_table; }

    // --- the model: one column, the code
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // --- the main list query
    const RecordSet& records() const { return m_rows; }
    const QStringList& statement() const { return m_statement; }
    int count() const { return m_rows.recordCount(); }
    // Replaces the list by the rows of `lines` (joined by line breaks). The list is closed first,
    // so when the engine refuses the statement (DatabaseError) the list is empty.
    void open(const QStringList& lines);
    // Takes over rows read elsewhere (a snapshot); the statement is kept as it was.
    void takeOver(const RecordSet& rows);

    // --- the current row (-1 when the list is empty)
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    bool isLastRow() const { return m_current == count() - 1; }
    QString codeAt(int row) const;
    QString currentCode() const { return codeAt(m_current); }
    int levelAt(int row) const;
    int currentLevel() const { return levelAt(m_current); }
    QString currentParent() const;
    QString currentName() const;
    // The row whose code equals `code` (first one), or -1.
    int findCode(const QString& code, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The row whose code equals `code` ignoring case, through an index built once per list.
    int locateCode(const QString& code) const;
    // The first row whose code begins with `prefix`, or -1.
    int findCodePrefix(const QString& prefix) const;

    // --- marks. Every operation that changes them keeps MarkedSet and the count of marked codes
    // (MarkCount) in step, so that the three never drift apart.
    bool isMarked(int row) const;
    int markCount() const { return m_markedRows; }
    std::vector<int> markedRows() const;
    // Toggles the mark of `row`; the code joins or leaves MarkedSet. Returns the new state.
    bool toggleMark(int row);
    // Toggles `row`, then every row strictly between `anchor` and `row` (rows counted from 0, in
    // list order); MarkedSet is edited through an index, so a long range stays linear.
    void toggleRange(int anchor, int row);
    // Marks every row; MarkedSet := every code of the list.
    void markAllRows();
    // Clears every mark; MarkedSet := empty.
    void unmarkAllRows();
    // Toggles the mark of every row, then MarkedSet := the marked codes (as CaptureMarkedSet).
    void invertAllMarks();

    // --- the two code sets and their undo copies
    const QString& unmarkedSet() const { return m_unmarkedSet; }
    const QString& markedSet() const { return m_markedSet; }
    // The one way to replace both sets (set operations, searches, deletion, settings at start).
    void setCodeSets(const QString& unmarked, const QString& marked);
    const QString& undoUnmarkedSet() const { return m_undoUnmarkedSet; }
    const QString& undoMarkedSet() const { return m_undoMarkedSet; }
    void setUndoCopies(const QString& unmarked, const QString& marked);
    // Undo's first step: the sets become their undo copies.
    void restoreUndoCopies();
    // Deletion of one code: it leaves MarkedSet when it is there (and the count drops),
    // otherwise UnmarkedSet.
    void removeCodeFromSets(const QString& code);

    // --- undo: whether the undo command is available, as captures and snapshots set it
    bool undoAvailable() const { return m_undoAvailable; }
    void setUndoAvailable(bool available);
    bool redoAvailable() const { return m_redoAvailable; }
    void setRedoAvailable(bool available);
    // The list before a change named `label`: kept for undo and the rollback of a refused
    // change, and a step of the history when undo is enabled. Its marked set is remembered and
    // undo becomes available when it is enabled.
    void SaveUndoSnapshot(const QString& label);
    // The list as it was at the last SaveUndoSnapshot; none after it was taken back or dropped.
    const ListState* stateBefore() const { return m_before ? &*m_before : nullptr; }
    // A change that was rolled back (or given up) leaves nothing to undo of its own.
    void dropStateBefore();

    // --- the list as a value, and back
    ListState state() const;
    // Shows `state`: its rows, marks, sets (and their undo copies) and statement. The current
    // row is the first, as after any reopening of the list.
    void restoreState(const ListState& state);

    // --- operations on the list
    void ShowTopLevel();
    void CaptureCodeSets();
    // CaptureCodeSets for a window that may change the list afterwards (the catalogue, the
    // context search): the sets and undo's copies of them are taken, but undo stays exactly as
    // available as it was, since nothing has been changed yet.
    void CaptureCodeSetsKeepingUndoAvailable();
    // CaptureCodeSets for a reader of the list (a report): the sets describe the list and its
    // marks as they stand, and undo is left exactly as it was, its availability and its copies
    // of the sets, since a reader changes nothing there would be to undo.
    void CaptureCodeSetsLeavingUndoAlone();
    void CaptureMarkedSet();
    void CaptureAllCodes();
    // Reopens the list from the two sets. Throws DatabaseError when the engine refuses it; the
    // caller reports that and rolls back.
    void RebuildList();
    void RestoreMarks();

    // The whole list, every column of every row, to a snapshot file and back (SnapshotError).
    // A snapshot holding a code that cannot stand in a code set (a quote, a comma, a control
    // character) is damaged and refused.
    void saveSnapshot(const QString& path, SnapshotSync sync = SnapshotSync::Durable) const;
    void loadSnapshot(const QString& path);

    // Statements the list sends, exposed for the operations that build their own.
    QStringList topLevelStatement() const;
    QStringList rebuildStatement() const;

  signals:
    void markCountChanged(int count);
    void currentRowChanged(int row);
    void undoAvailableChanged(bool available);
    void redoAvailableChanged(bool available);
    void listReopened();

  private:
    void resetRows(RecordSet rows);
    void setMarked(int row, bool marked);
    // One notification for the whole list after a bulk change of the marks.
    void marksChanged();

    const Database* m_db = nullptr;
    StatusSink* m_status = nullptr;
    QString m_table;
    bool m_undoEnabled = true;

    RecordSet m_rows;
    QStringList m_statement;
    int m_codeColumn = 0;
    int m_levelColumn = -1;
    int m_parentColumn = -1;
    int m_nameColumn = -1;
    int m_current = -1;
    std::vector<char> m_marks;
    mutable QHash<QString, int> m_rowOfCode; // upper-cased code -> first row
    mutable bool m_codesIndexed = false;
    int m_markedRows = 0;

    QString m_unmarkedSet;
    QString m_markedSet;
    QString m_undoUnmarkedSet;
    QString m_undoMarkedSet;
    bool m_undoAvailable = false;
    bool m_redoAvailable = false;
    ListHistory* m_history = nullptr;
    std::optional<ListState> m_before;
};

} // namespace ravk
