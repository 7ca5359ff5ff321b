#pragma once

#include "fakehost.h"
#include "platform/db/database.h"
#include "worklist/codesearch.h"
#include "worklist/levelmoves.h"
#include "worklist/listcommands.h"
#include "worklist/session.h"

#include <QTemporaryDir>
#include <vector>

namespace ravk::test
{

// One row of a classifier's main table.
struct Row {
    QString code;
    int level = 1;
    QString parent;
    QString name;
    QStringList texts; // the text columns, in order
};

// The rows of a classifier's CSV file as the installer reads them: code, level, parent, name,
// then the text columns. Throws when the file cannot be read.
std::vector<Row> rowsFromCsv(const QString& path);

// Creates the main table `table` (K_O_D, NUM_UR, REL_KOD, INTERPRET, then `textColumns`) in an
// open database and fills it. Level-1 codes get an empty REL_KOD, as the installer stores them.
void createClassifierTable(Database& db, const QString& table, const QStringList& textColumns,
                           const std::vector<Row>& rows);

// A session on an in-memory classifier with a fake host, its list commands, level moves and
// searches, and a temporary work folder for the snapshots. The list starts at the top level.
class SessionFixture
{
  public:
    SessionFixture(int classifier, const std::vector<Row>& rows,
                   const QStringList& textColumns = {});

    // Makes `code` the current row; fails the test (returns false) when it is not listed.
    bool go(const QString& code);
    // The codes of the working list, in order, and the marked ones.
    QStringList codes() const;
    QStringList markedCodes() const;

    QTemporaryDir dir;
    Session session;
    FakeHost host;
    ListCommands commands;
    LevelMoves moves;
    CodeSearch search;
};

// Codes from UTF-8 literals.
QStringList codes(std::initializer_list<const char*> list);

// Opens the list `shown` with `marked` marked, as a rebuild from the two sets does, and forgets
// what the host recorded so far.
void showList(SessionFixture& f, const QStringList& shown, const QStringList& marked = {});

// Empty when MarkedSet names exactly the marked rows and MarkCount counts them; otherwise why not.
QString marksOutOfStep(const SessionFixture& f);

#define CHECK_MARKS(f)                                                                             \
    do {                                                                                           \
        const QString why = ravk::test::marksOutOfStep(f);                                         \
        QVERIFY2(why.isEmpty(), qPrintable(why));                                                  \
    } while (false)

// A small three-level OKVED-like table: A (A 01 (A 01.1, A 01.2), A 02), B (B 05 (B 05.1)), C.
std::vector<Row> smallOkved();

} // namespace ravk::test
