/*
 * Keeps the rows of the list query as a one-column table model, with a mark per row, a current
 * row, two code set texts (marked and unmarked) and undo copies of both. Rows arrive through open,
 * takeOver, restoreState or loadSnapshot, and all of these pass through resetRows, which clears
 * the marks, the code index and the current row and emits the reopen signals. Edits to the marks
 * update the mark vector, the marked-row count and MarkedSet together. The Capture methods rebuild
 * the set texts from the rows, and RebuildList turns the sets back into a statement and reopens
 * the list. SaveUndoSnapshot keeps the prior state in m_before and hands it to the history when
 * one is set.
 */
#include "workinglist.h"

#include "codeset.h"
#include "history.h"
#include "platform/db/database.h"
#include "platform/db/snapshot.h"
#include "platform/waitguard.h"

#include <QGuiApplication>
#include <QPalette>

namespace ravk
{

namespace
{

// Text the WaitGuard shows while the sets are captured; it is passed only when undo is enabled,
// otherwise an empty text is passed.
QString savingText()
{
    return QString::fromUtf8("Сохранение списка. Ждите...");
}

} // namespace

WorkingList::WorkingList(QObject* parent) : QAbstractTableModel(parent) {}

void WorkingList::setConnection(const Database* db, const QString& tableName)
{
    m_db = db;
    m_table = tableName;
}

int WorkingList::rowCount(const QModelIndex& parent) const
{
    // A flat table has no child level, so a valid parent gets no rows.
    return parent.isValid() ? 0 : m_rows.recordCount();
}

int WorkingList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant WorkingList::data(const QModelIndex& index, int role) const
{
    // A row at or past count() gets an empty value instead of reaching the record set; unknown
    // roles get one too.
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Display and tooltip both show the code. MarkedRole lets a view read the mark without
        // going through the colours.
        return codeAt(row);
    case MarkedRole:
        return isMarked(row);
    // Marked rows take the palette's highlight colours, so marks look like a selection while
    // staying apart from the view's own selection.
    case Qt::BackgroundRole:
        if (isMarked(row))
            return QGuiApplication::palette().brush(QPalette::Active, QPalette::Highlight);
        return QVariant();
    case Qt::ForegroundRole:
        if (isMarked(row))
            return QGuiApplication::palette().brush(QPalette::Active, QPalette::HighlightedText);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant WorkingList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return QStringLiteral("K_O_D");
    // The row indicator: a marker on the current row.
    return section == m_current ? QString(QChar(0x25B6)) : QString();
}

// Every way of replacing the rows ends here. The code column falls back to 0 when K_O_D is
// missing, and the other three columns stay -1. Marks, the code index and the mark count are
// cleared, so marks never outlive their rows. The two sets are left alone, and RestoreMarks can
// derive the marks from them again. The current row becomes 0, or -1 when there are no rows.
void WorkingList::resetRows(RecordSet rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_codeColumn = m_rows.columnIndex(QStringLiteral("K_O_D"));
    if (m_codeColumn < 0)
        m_codeColumn = 0;
    m_levelColumn = m_rows.columnIndex(QStringLiteral("NUM_UR"));
    m_parentColumn = m_rows.columnIndex(QStringLiteral("REL_KOD"));
    m_nameColumn = m_rows.columnIndex(QStringLiteral("INTERPRET"));
    m_marks.assign(static_cast<size_t>(m_rows.recordCount()), 0);
    m_rowOfCode.clear();
    m_codesIndexed = false;
    m_markedRows = 0;
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    emit listReopened();
    emit markCountChanged(0);
    emit currentRowChanged(m_current);
}

// The statement is stored before it runs, so a refused statement is still kept in m_statement.
void WorkingList::open(const QStringList& lines)
{
    m_statement = lines;
    RecordSet rows;
    try {
        // A missing connection takes the same path as a refused statement, so callers handle both
        // in one way.
        if (!m_db)
            throw DatabaseError(QStringLiteral("no classifier connection"));
        rows = m_db->query(lines.join(QLatin1Char('\n')));
    } catch (const DatabaseError&) {
        // A refused statement leaves the list closed, as a query that failed to open.
        resetRows(RecordSet());
        throw;
    }
    resetRows(std::move(rows));
}

void WorkingList::takeOver(const RecordSet& rows)
{
    resetRows(rows.clone());
}

void WorkingList::setCurrentRow(int row)
{
    // Out-of-range rows and the current row itself are ignored, so a call that changes nothing
    // emits no signal.
    if (row < 0 || row >= count() || row == m_current)
        return;
    const int old = m_current;
    m_current = row;
    // The marker moves from the old row to the new one, so both vertical headers are repainted.
    // The old row is -1 only when there was no current row.
    if (old >= 0)
        emit headerDataChanged(Qt::Vertical, old, old);
    emit headerDataChanged(Qt::Vertical, row, row);
    emit currentRowChanged(row);
}

QString WorkingList::codeAt(int row) const
{
    return m_rows.textAt(row, m_codeColumn);
}

int WorkingList::levelAt(int row) const
{
    return m_rows.at(row, m_levelColumn).toInt();
}

QString WorkingList::currentParent() const
{
    return m_rows.textAt(m_current, m_parentColumn);
}

QString WorkingList::currentName() const
{
    return m_rows.textAt(m_current, m_nameColumn);
}

// Linear scan that returns the first match. Case sensitivity follows `cs`.
int WorkingList::findCode(const QString& code, Qt::CaseSensitivity cs) const
{
    for (int r = 0; r < count(); ++r) {
        if (m_rows.textView(r, m_codeColumn).compare(code, cs) == 0)
            return r;
    }
    return -1;
}

// The index is built on the first call after each reset, because resetRows clears m_codesIndexed.
// Rows are inserted from last to first, so with duplicate codes the lowest row wins. For example,
// codes A, B, a at rows 0..2 map "A" to row 0.
int WorkingList::locateCode(const QString& code) const
{
    if (!m_codesIndexed) {
        m_rowOfCode.clear();
        m_rowOfCode.reserve(count());
        for (int r = count() - 1; r >= 0; --r)
            m_rowOfCode.insert(codeAt(r).toUpper(), r);
        m_codesIndexed = true;
    }
    return m_rowOfCode.value(code.toUpper(), -1);
}

// Case-sensitive; the first row in list order wins.
int WorkingList::findCodePrefix(const QString& prefix) const
{
    for (int r = 0; r < count(); ++r) {
        if (m_rows.textView(r, m_codeColumn).startsWith(prefix))
            return r;
    }
    return -1;
}

bool WorkingList::isMarked(int row) const
{
    // Bounds-checked, so row -1 (no current row) reads as unmarked.
    return row >= 0 && row < static_cast<int>(m_marks.size()) && m_marks[static_cast<size_t>(row)];
}

// Callers check the range first. Setting a mark to the state it already has changes nothing, which
// keeps m_markedRows equal to the number of set marks. MarkedSet and markCountChanged are left to
// the caller.
void WorkingList::setMarked(int row, bool marked)
{
    char& m = m_marks[static_cast<size_t>(row)];
    if (static_cast<bool>(m) == marked)
        return;
    m = marked ? 1 : 0;
    m_markedRows += marked ? 1 : -1;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i);
}

// One dataChanged over all rows instead of one per row, then the count that callers already set in
// m_markedRows.
void WorkingList::marksChanged()
{
    if (count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, 0));
    emit markCountChanged(m_markedRows);
}

std::vector<int> WorkingList::markedRows() const
{
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(m_markedRows));
    for (size_t r = 0; r < m_marks.size(); ++r) {
        if (m_marks[r])
            rows.push_back(static_cast<int>(r));
    }
    return rows;
}

// Updates the mark and the count through setMarked, then edits MarkedSet by this single code.
bool WorkingList::toggleMark(int row)
{
    if (row < 0 || row >= count())
        return false;
    const bool marked = !isMarked(row);
    setMarked(row, marked);
    if (marked)
        AddCodeToSet(m_markedSet, codeAt(row));
    else
        RemoveCodeFromSet(m_markedSet, codeAt(row));
    emit markCountChanged(m_markedRows);
    return marked;
}

// The anchor itself is not toggled. For anchor 2 and row 6, the order is 6, then 3, 4, 5. When
// anchor equals row, only that row is toggled. Out-of-range rows inside the loop are skipped by
// the lambda. The editor gathers every change, and the text is written back once.
void WorkingList::toggleRange(int anchor, int row)
{
    if (row < 0 || row >= count())
        return;
    CodeSetEditor marked(m_markedSet);
    const auto toggle = [&](int r) {
        if (r < 0 || r >= count())
            return;
        const bool on = !isMarked(r);
        setMarked(r, on);
        if (on)
            marked.add(codeAt(r));
        else
            marked.remove(codeAt(r));
    };
    toggle(row);
    for (int r = std::min(anchor, row) + 1; r < std::max(anchor, row); ++r)
        toggle(r);
    m_markedSet = marked.text();
    emit markCountChanged(m_markedRows);
}

// MarkedSet is built from the code column in list order.
void WorkingList::markAllRows()
{
    std::fill(m_marks.begin(), m_marks.end(), 1);
    m_markedRows = count();
    CodeSetBuilder all;
    for (int r = 0; r < count(); ++r)
        all.append(m_rows.textView(r, m_codeColumn));
    m_markedSet = all.take();
    marksChanged();
}

void WorkingList::unmarkAllRows()
{
    std::fill(m_marks.begin(), m_marks.end(), 0);
    m_markedRows = 0;
    m_markedSet.clear();
    marksChanged();
}

// The count follows arithmetically: 10 rows with 3 marked give 7. The set is then recomputed from
// the marks instead of being edited.
void WorkingList::invertAllMarks()
{
    for (char& m : m_marks)
        m = m ? 0 : 1;
    m_markedRows = count() - m_markedRows;
    CaptureMarkedSet();
    marksChanged();
}

void WorkingList::setCodeSets(const QString& unmarked, const QString& marked)
{
    m_unmarkedSet = unmarked;
    m_markedSet = marked;
}

void WorkingList::setUndoCopies(const QString& unmarked, const QString& marked)
{
    m_undoUnmarkedSet = unmarked;
    m_undoMarkedSet = marked;
}

void WorkingList::restoreUndoCopies()
{
    m_unmarkedSet = m_undoUnmarkedSet;
    m_markedSet = m_undoMarkedSet;
}

// UnmarkedSet is searched only when the removal from MarkedSet reports false, so a code leaves at
// most one set.
void WorkingList::removeCodeFromSets(const QString& code)
{
    if (!RemoveCodeFromSet(m_markedSet, code))
        RemoveCodeFromSet(m_unmarkedSet, code);
}

void WorkingList::setUndoAvailable(bool available)
{
    if (m_undoAvailable == available)
        return;
    m_undoAvailable = available;
    emit undoAvailableChanged(available);
}

void WorkingList::setRedoAvailable(bool available)
{
    if (m_redoAvailable == available)
        return;
    m_redoAvailable = available;
    emit redoAvailableChanged(available);
}

// The marked undo copy and m_before are taken even with undo disabled, so a refused change can
// still be rolled back through stateBefore. Only the history step and the availability flags
// depend on m_undoEnabled. Redo is cleared because a new change ends any redo.
void WorkingList::SaveUndoSnapshot(const QString& label)
{
    m_undoMarkedSet = m_markedSet;
    m_before = state();
    // The sets undo gives back are the undo copies, as they stand now.
    m_before->unmarkedSet = m_undoUnmarkedSet;
    if (!m_undoEnabled)
        return;
    if (m_history)
        m_history->beforeChange(*m_before, label);
    setUndoAvailable(true);
    setRedoAvailable(false);
}

// Clears the local copy and the history's pending step together, so neither one can later undo a
// change that never stayed.
void WorkingList::dropStateBefore()
{
    m_before.reset();
    if (m_history)
        m_history->dropPending();
}

// markCount travels with the marks, so restoreState does not have to recount them.
ListState WorkingList::state() const
{
    ListState s;
    s.rows = m_rows.clone();
    s.marks = m_marks;
    s.unmarkedSet = m_unmarkedSet;
    s.markedSet = m_markedSet;
    s.statement = m_statement;
    s.markCount = m_markedRows;
    return s;
}

// The saved marks and count are taken only when the saved mark vector matches the reset rows in
// size; otherwise the reset's cleared marks remain. The undo copies are set equal to the restored
// sets, so the next undo starts from this state.
void WorkingList::restoreState(const ListState& state)
{
    resetRows(state.rows.clone());
    m_statement = state.statement;
    if (state.marks.size() == m_marks.size()) {
        m_marks = state.marks;
        m_markedRows = state.markCount;
    }
    m_unmarkedSet = state.unmarkedSet;
    m_markedSet = state.markedSet;
    m_undoUnmarkedSet = m_unmarkedSet;
    m_undoMarkedSet = m_markedSet;
    if (m_markedRows > 0 && count() > 0)
        setCurrentRow(0);
    marksChanged();
}

QStringList WorkingList::topLevelStatement() const
{
    // Level-1 rows ordered by code, as two lines that open joins with a line break.
    return {QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE NUM_UR = 1"),
            QStringLiteral(" ORDER BY K_O_D")};
}

void WorkingList::ShowTopLevel()
{
    open(topLevelStatement());
}

// Sorts the rows into the marked and unmarked sets by their marks, in list order. An empty list
// gives two empty sets, which rebuildStatement reads as the top level. Afterwards undo
// availability follows m_undoEnabled, and both undo copies equal the new sets.
void WorkingList::CaptureCodeSets()
{
    if (count() == 0) {
        m_unmarkedSet.clear();
        m_markedSet.clear();
    } else {
        WaitGuard wait(m_status, m_undoEnabled ? savingText() : QString());
        // The code is taken from the first column of each row.
        CodeSetBuilder marked;
        CodeSetBuilder unmarked;
        for (int r = 0; r < count(); ++r) {
            (m_marks[static_cast<size_t>(r)] ? marked : unmarked).append(m_rows.textView(r, 0));
        }
        m_markedSet = marked.take();
        m_unmarkedSet = unmarked.take();
    }
    setUndoAvailable(m_undoEnabled);
    m_undoUnmarkedSet = m_unmarkedSet;
    m_undoMarkedSet = m_markedSet;
}

void WorkingList::CaptureCodeSetsKeepingUndoAvailable()
{
    // CaptureCodeSets overwrites the availability, so the old value is put back after it.
    const bool available = m_undoAvailable;
    CaptureCodeSets();
    setUndoAvailable(available);
}

void WorkingList::CaptureCodeSetsLeavingUndoAlone()
{
    // The old copies are saved first, because CaptureCodeSets overwrites them.
    const QString undoUnmarked = m_undoUnmarkedSet;
    const QString undoMarked = m_undoMarkedSet;
    CaptureCodeSetsKeepingUndoAvailable();
    setUndoCopies(undoUnmarked, undoMarked);
}

void WorkingList::CaptureMarkedSet()
{
    WaitGuard wait(m_status, m_undoEnabled ? savingText() : QString());
    CodeSetBuilder marked;
    // The loop over the marks is skipped when nothing is marked.
    if (m_markedRows > 0) {
        for (size_t r = 0; r < m_marks.size(); ++r) {
            if (m_marks[r])
                marked.append(m_rows.textView(static_cast<int>(r), 0));
        }
    }
    m_markedSet = marked.take();
}

// Every code goes into UnmarkedSet; MarkedSet is left unchanged.
void WorkingList::CaptureAllCodes()
{
    CodeSetBuilder all;
    for (int r = 0; r < count(); ++r)
        all.append(codeAt(r));
    m_unmarkedSet = all.take();
}

// Each set text is pasted after IN as it stands. Marked only gives three lines: "SELECT … WHERE",
// " K_O_D IN <marked>", " ORDER BY K_O_D". With both sets, an " or K_O_D IN <unmarked>" line comes
// between the last two.
QStringList WorkingList::rebuildStatement() const
{
    QStringList lines;
    lines << QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE");
    if (!m_markedSet.isEmpty()) {
        lines << QStringLiteral(" K_O_D IN ") + m_markedSet;
        if (!m_unmarkedSet.isEmpty())
            lines << QStringLiteral(" or K_O_D IN ") + m_unmarkedSet;
    } else if (!m_unmarkedSet.isEmpty()) {
        lines << QStringLiteral(" K_O_D IN ") + m_unmarkedSet;
    } else {
        // An empty pair of sets means the top level.
        lines.clear();
        lines << QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE NUM_UR = 1");
    }
    lines << QStringLiteral(" ORDER BY K_O_D");
    return lines;
}

// A DatabaseError from open reaches the caller, and the list is then empty.
void WorkingList::RebuildList()
{
    open(rebuildStatement());
}

// Derives the marks from MarkedSet after a reopen. Every mark is cleared, then each row whose code
// is in the index is marked. The index is built once, so the pass stays linear in the number of
// rows. The current row goes to 0 only when MarkedSet is non-empty.
void WorkingList::RestoreMarks()
{
    std::fill(m_marks.begin(), m_marks.end(), 0);
    m_markedRows = 0;
    int marked = 0;
    if (!m_markedSet.isEmpty()) {
        const CodeSetIndex index(m_markedSet);
        for (int r = 0; r < count(); ++r) {
            if (index.contains(m_rows.textView(r, m_codeColumn))) {
                m_marks[static_cast<size_t>(r)] = 1;
                ++marked;
            }
        }
        m_markedRows = marked;
        if (count() > 0)
            setCurrentRow(0);
    }
    marksChanged();
}

void WorkingList::saveSnapshot(const QString& path, SnapshotSync sync) const
{
    ravk::saveSnapshot(m_rows, path, sync);
}

// All rows are checked before resetRows, so a refused snapshot leaves the shown list as it was.
// Row numbers in the message count from 1.
void WorkingList::loadSnapshot(const QString& path)
{
    RecordSet rows = ravk::loadSnapshot(path);
    // The codes go into code set texts and from there into statements: a file is outside input,
    // so every code must have the form a code set can hold.
    const int codeColumn = std::max(0, rows.columnIndex(QStringLiteral("K_O_D")));
    for (int r = 0; r < rows.recordCount(); ++r) {
        if (!isValidCode(rows.textView(r, codeColumn)))
            throw SnapshotError(QStringLiteral("%1: damaged snapshot (row %2 holds no valid code)")
                                    .arg(path)
                                    .arg(r + 1));
    }
    resetRows(std::move(rows));
}

} // namespace ravk
