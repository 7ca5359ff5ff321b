/*
 * Runs the main window's code searches over the session's working list and a probe query against
 * the classifier table. Each search saves an undo snapshot, then looks for a match among the
 * listed codes first, and only falls back to the probe result, adding a table code to the unmarked
 * set and rebuilding the list. Part and name searches copy the listed codes into a queue that
 * findNext() consumes from its head, so repeated calls walk forward. When the queue holds no more
 * matches, NextFoundCode() steps through probe rows not yet listed. SearchMode records which
 * search findNext() repeats: 0 none, 1 part of a code, 2 names, -1 after a reset.
 */
#include "codesearch.h"

#include "cardview.h"
#include "classifier/statements.h"
#include "codeset.h"
#include "codespellings.h"
#include "listcommands.h"
#include "listhost.h"
#include "platform/db/unicodelike.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "session.h"

namespace ravk
{

namespace
{

bool hasWildcard(const QString& text)
{
    return text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'));
}

QString containsPattern(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// Whether a listed code holds the part of a code that was searched for: a case-sensitive
// substring test. A text with the LIKE wildcards % and _ is matched as the table search matched
// it, so that the listed codes the table search finds are also the ones found in the list.
bool codeHoldsPart(const QString& code, const QString& part)
{
    // With wildcards the part is wrapped as %part%, so "01_1" matches "A01.1.2"; a plain part is
    // compared case-sensitively.
    return hasWildcard(part) ? unicodeLike(containsPattern(part), code) : code.contains(part);
}

} // namespace

CodeSearch::CodeSearch(Session& session, ListHost& host, ListCommands& commands)
    : m_session(session), m_host(host), m_commands(commands)
{
}

QString CodeSearch::codeNotFoundMessage(const QString& searched)
{
    const QString shown = searched.trimmed();
    // Trimming first means a blank search shows only the first line, with no empty second line.
    return shown.isEmpty() ? u("Код не найден") : u("Код не найден\n") + shown;
}

QString CodeSearch::contextNotFoundMessage()
{
    return u("Контекст не найден");
}

QString CodeSearch::lastLevelMessage()
{
    return u("Это последний уровень");
}

bool CodeSearch::startSearch(const QString& caption, const QString& label, QString& text)
{
    // The code sets are captured and the undo step saved before the dialog opens, so a cancelled
    // dialog still leaves that snapshot.
    m_session.list.CaptureCodeSets();
    m_commands.SaveUndoSnapshot(caption);
    const std::optional<QString> typed = m_host.askSearchText(caption, label);
    if (!typed)
        return false;
    text = *typed;
    return true;
}

void CodeSearch::findCodeFromDialog()
{
    QString typed;
    if (!startSearch(u("Поиск кода"), u("Код:"), typed))
        return;
    findTypedCode(typed);
}

void CodeSearch::showTypedCode(const QString& typed)
{
    m_session.list.CaptureCodeSets();
    // Same capture and snapshot as startSearch, without a dialog; the label holds the trimmed
    // text.
    m_commands.SaveUndoSnapshot(u("Код из командной строки: %1").arg(typed.trimmed()));
    findTypedCode(typed);
}

void CodeSearch::FollowCodeLink(const QString& code)
{
    followCode(code, u("Переход по ссылке: %1").arg(code));
}

void CodeSearch::followCode(const QString& code, const QString& label)
{
    m_session.list.CaptureCodeSets();
    m_commands.SaveUndoSnapshot(label);
    if (!findCode(code))
        m_host.prompter().message(codeNotFoundMessage(code));
}

bool CodeSearch::findCode(const QString& code)
{
    // Mode 0 makes findNext() do nothing after a plain code search.
    SearchMode = 0;
    SearchText = code;
    // The list is tried first, so a listed code is never added again; only an exact probe hit is
    // added.
    if (LocateInList(SearchText))
        return true;
    if (!ProbeCode(SearchText, true))
        return false;
    AddFoundCode(SearchText);
    return true;
}

void CodeSearch::findTypedCode(const QString& typed)
{
    // The typed code as it has always been read; where the table holds no such code, the
    // spellings the search line takes ("62.01" for J 62.01, "B" for the section B).
    CodeSpellings spellings(m_session, m_host.statusSink());
    // The stored spelling is tried only when the normalised one is not found, and an empty stored
    // spelling counts as not found.
    if (findCode(spellings.normalized(typed)))
        return;
    const QString stored = spellings.storedCode(typed);
    if (stored.isEmpty() || !findCode(stored))
        m_host.prompter().message(codeNotFoundMessage(typed));
}

bool CodeSearch::LocateInList(const QString& code)
{
    const int row = m_session.list.locateCode(code);
    if (row < 0)
        return false;
    // The row is set before the card follows it and is redrawn.
    m_session.list.setCurrentRow(row);
    m_host.cardView().FollowCurrentRow();
    m_host.cardView().ShowCurrentCode();
    return true;
}

bool CodeSearch::ProbeCode(const QString& text, bool exact)
{
    // The result replaces the session's probe and is rewound to its first row.
    m_session.probe = m_session.classifierDb.query(sql::probeCode(
        m_session.classifier.table(), text, exact ? sql::CodeMatch::Exact : sql::CodeMatch::Part));
    m_session.probe.first();
    return !m_session.probe.isEmpty();
}

void CodeSearch::AddFoundCode(const QString& code)
{
    // The order matters: the code goes into the unmarked set text, the list is rebuilt from both
    // sets, marks are restored and the names panel refreshed. Only then is the new row, which
    // exists only after the rebuild, made current.
    WaitGuard wait(m_host.statusSink());
    WorkingList& list = m_session.list;
    QString unmarked = list.unmarkedSet();
    AddCodeToSet(unmarked, code);
    list.setCodeSets(unmarked, list.markedSet());
    m_commands.RebuildList();
    list.RestoreMarks();
    m_host.cardView().RefreshNamesPanel();
    LocateInList(code);
    m_host.cardView().repaintCard();
}

void CodeSearch::fillQueueFromList()
{
    WorkingList& list = m_session.list;
    list.CaptureAllCodes();
    // Every listed code in row order, with the head back at 0; each part or name search refills
    // it.
    m_queue.clear();
    m_queue.reserve(static_cast<size_t>(list.count()));
    for (int r = 0; r < list.count(); ++r)
        m_queue.push_back(list.codeAt(r));
    m_queueHead = 0;
}

bool CodeSearch::takeQueued(QString& code)
{
    // The vector is never shrunk; the head index moves past used codes.
    if (m_queueHead >= m_queue.size())
        return false;
    code = m_queue[m_queueHead++];
    return true;
}

bool CodeSearch::queueHasSubstring(const QString& text) const
{
    // Only codes from the head onward count, so codes already passed are not found again.
    for (size_t i = m_queueHead; i < m_queue.size(); ++i) {
        if (codeHoldsPart(m_queue[i], text))
            return true;
    }
    return false;
}

QString CodeSearch::searchQueueText() const
{
    QStringList quoted;
    // Example: queue A, B, C with head 1 gives 'B','C'.
    for (size_t i = m_queueHead; i < m_queue.size(); ++i)
        quoted << QLatin1Char('\'') + m_queue[i] + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

void CodeSearch::findCodePart()
{
    QString typed;
    if (!startSearch(u("Поиск части кода"), u("Контекст:"), typed))
        return;
    // The text is upper-cased before matching, and a plain part is compared case-sensitively, so
    // it matches only upper-case characters of the codes.
    SearchText = typed.toUpper();
    WaitGuard wait(m_host.statusSink());
    SearchMode = 1;
    WorkingList& list = m_session.list;
    // The row current before the search is restored after the probe and the queue fill; the queue
    // itself always starts at row 0.
    const int remembered = list.currentRow();
    const bool found = ProbeCode(SearchText, false);
    fillQueueFromList();
    list.setCurrentRow(remembered);
    if (NextPartMatch(SearchText))
        return;
    // No listed code holds the text: the first probe hit is added when the list lacks it, and the
    // probe moves on one row.
    if (found) {
        const QString y = m_session.probe.text(0);
        if (list.locateCode(y) < 0)
            AddFoundCode(y);
        m_session.probe.next();
        return;
    }
    m_host.prompter().message(codeNotFoundMessage(typed));
}

bool CodeSearch::NextPartMatch(const QString& text)
{
    // Codes before the match are used up; when no queued code holds the text the queue is kept.
    if (!queueHasSubstring(text))
        return false;
    QString code;
    // The matching code is consumed too, so the next call starts after it.
    while (takeQueued(code)) {
        if (codeHoldsPart(code, text))
            return LocateInList(code);
    }
    return false;
}

void CodeSearch::SearchNames(bool belowCurrent)
{
    QString typed;
    if (!startSearch(u("Поиск по контексту"), u("Контекст:"), typed))
        return;
    SearchMode = 2;
    WorkingList& list = m_session.list;
    // A search below the current code needs a current row; without one it returns silently, after
    // the undo snapshot was already saved.
    if (belowCurrent && list.currentRow() < 0)
        return;
    // At the deepest level there is nothing below to search.
    if (belowCurrent && list.currentLevel() == m_session.MaxLevel) {
        m_host.prompter().message(lastLevelMessage());
        return;
    }
    WaitGuard wait(m_host.statusSink());
    const int remembered = list.currentRow();
    SearchText = typed;
    const bool found = ProbeNames(SearchText, belowCurrent);
    fillQueueFromList();
    // Unlike the part search, the list moves to row 0 here, and the old row is restored only when
    // nothing is found.
    list.setCurrentRow(0);
    if (NextNameMatch(SearchText))
        return;
    if (found) {
        // AddCodeToSet ignores a code already in the unmarked set.
        AddFoundCode(m_session.probe.text(0));
        m_session.probe.next();
        return;
    }
    list.setCurrentRow(remembered);
    m_host.prompter().message(contextNotFoundMessage());
}

bool CodeSearch::ProbeNames(const QString& text, bool belowCurrent)
{
    const WorkingList& list = m_session.list;
    // Below the current code, the query gets the current code, its level and MaxLevel; otherwise
    // the whole table is searched.
    const QStringList lines =
        belowCurrent
            ? sql::probeNamesBelow(m_session.classifier.table(), text, m_session.classifier.index(),
                                   list.currentCode(), list.currentLevel(), m_session.MaxLevel)
            : sql::probeNames(m_session.classifier.table(), text);
    m_session.probe = m_session.classifierDb.query(lines);
    m_session.probe.first();
    return !m_session.probe.isEmpty();
}

bool CodeSearch::NextNameMatch(const QString& text)
{
    // The name is compared as the table search compared it (case-insensitive, % and _ as
    // wildcards); a plain text is simply contained in the name, whatever the case.
    const bool wildcards = hasWildcard(text);
    const QString wanted = text.toUpper();
    const QString pattern = containsPattern(text);
    const RecordSet& probe = m_session.probe;
    const int nameColumn = probe.columnIndex(QStringLiteral("INTERPRET"));
    QString code;
    while (takeQueued(code)) {
        // Listed codes missing from the probe result are skipped.
        const int row = probeRowOf(code);
        if (row < 0)
            continue;
        const QString name = probe.textAt(row, nameColumn);
        if (wildcards ? unicodeLike(pattern, name) : name.toUpper().contains(wanted))
            return LocateInList(code);
    }
    return false;
}

int CodeSearch::probeRowOf(const QString& code)
{
    const RecordSet& probe = m_session.probe;
    // The index is rebuilt only when the probe is a different result from the one last indexed.
    // Rows are walked from last to first so that insert leaves the first row of a code that
    // appears twice; a missing K_O_D column falls back to column 0.
    if (m_probeIndexed.identity() != probe.identity()) {
        m_probeRows.clear();
        const int codeColumn = std::max(0, probe.columnIndex(QStringLiteral("K_O_D")));
        for (int r = probe.recordCount() - 1; r >= 0; --r)
            m_probeRows.insert(probe.textAt(r, codeColumn).toUpper(), r);
        m_probeIndexed = probe;
    }
    return m_probeRows.value(code.toUpper(), -1);
}

void CodeSearch::findNext()
{
    // After a plain code search, or before any search, find next does nothing.
    if (SearchMode == 0)
        return;
    WaitGuard wait(m_host.statusSink());
    // Any mode other than 1, including -1 after a reset, repeats the name search.
    const bool moved = SearchMode == 1 ? NextPartMatch(SearchText) : NextNameMatch(SearchText);
    if (!moved)
        NextFoundCode();
}

void CodeSearch::NextFoundCode()
{
    RecordSet& probe = m_session.probe;
    // Outside the reset state the probe is rewound, and rows already added are skipped by the
    // listed test below; after ResetSearch it stays where that left it, on the last row.
    if (SearchMode != -1)
        probe.first();
    // Only the unmarked set is checked, so a code held only in the marked set counts as not
    // listed.
    const CodeSetIndex listed(m_session.list.unmarkedSet());
    const int codeColumn = std::max(0, probe.columnIndex(QStringLiteral("K_O_D")));
    // A negative position is treated like the end: there is no row to read.
    while (!probe.atEnd() && probe.position() >= 0 && listed.contains(probe.text(codeColumn)))
        probe.next();
    if (probe.atEnd() || probe.position() < 0) {
        // The part of a code is named; a text of the names is no code.
        m_host.prompter().message(codeNotFoundMessage(SearchMode == 1 ? SearchText : QString()));
        return;
    }
    AddFoundCode(probe.text(codeColumn));
    probe.next();
}

void CodeSearch::ResetSearch()
{
    SearchMode = -1;
    m_queue.clear();
    m_queueHead = 0;
    m_session.probe.last();
}

} // namespace ravk
