/*
 * Builds classifier sessions for tests on an in-memory database. The table is filled from Row
 * values, given inline or read from a CSV file. SessionFixture wires a Session, a FakeHost and the
 * list commands, level moves and searches over that table. The free helpers open a given list with
 * marks, check that the marked set agrees with the marked rows, and supply a small sample table.
 */
#include "fixture.h"

#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "install/csvreader.h"
#include "worklist/codeset.h"

namespace ravk::test
{

// Field 1 becomes the level through toInt(), so a non-number gives 0; every field after the fourth
// goes into `texts`. Each record needs at least four fields.
std::vector<Row> rowsFromCsv(const QString& path)
{
    const admin::CsvTable csv = admin::readCsvFile(path);
    std::vector<Row> rows;
    rows.reserve(csv.records.size());
    for (const QStringList& r : csv.records)
        rows.push_back({r[0], r[1].toInt(), r[2], r[3], r.mid(4)});
    return rows;
}

// The statement text grows with the text columns: for two of them the insert reads "VALUES (?1,
// ?2, ?3, ?4, ?5, ?6)". All inserts run inside one BEGIN/COMMIT transaction.
void createClassifierTable(Database& db, const QString& table, const QStringList& textColumns,
                           const std::vector<Row>& rows)
{
    QString create = QStringLiteral("CREATE TABLE ") + table +
                     QStringLiteral("(K_O_D TEXT, NUM_UR INTEGER, REL_KOD TEXT, INTERPRET TEXT");
    for (const QString& c : textColumns)
        create += QStringLiteral(", ") + c + QStringLiteral(" TEXT");
    create += QLatin1Char(')');
    db.exec(create);
    QString insert =
        QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?1, ?2, ?3, ?4");
    for (int i = 0; i < textColumns.size(); ++i)
        insert += QStringLiteral(", ?%1").arg(i + 5);
    insert += QLatin1Char(')');
    db.exec(QStringLiteral("BEGIN"));
    Statement st(db, insert);
    for (const Row& r : rows) {
        // The one prepared statement is reset and rebound for each row instead of being prepared
        // again.
        st.reset();
        st.bind(1, r.code);
        st.bind(2, r.level);
        st.bind(3, r.parent.isNull() ? QStringLiteral("") : r.parent);
        st.bind(4, r.name);
        for (int i = 0; i < textColumns.size(); ++i)
            st.bind(5 + i, i < r.texts.size() ? r.texts[i] : QString());
        st.step();
    }
    db.exec(QStringLiteral("COMMIT"));
}

// Members are built in declaration order (dir, session, host, then the commands), so `session` and
// `host` already exist when the three command objects receive them.
SessionFixture::SessionFixture(int classifier, const std::vector<Row>& rows,
                               const QStringList& textColumns)
    : commands(session, host), moves(session, host, commands), search(session, host, commands)
{
    session.classifier = static_cast<ClassifierId>(classifier);
    // The trailing slash lets snapshot file names be appended directly to the temporary folder's
    // path.
    session.WorkFolder = dir.path() + QLatin1Char('/');
    session.classifierDb.openMemory();
    createClassifierTable(session.classifierDb, session.classifier.table(), textColumns, rows);
    // Queried only after the table is filled, so the maximum level reflects the rows just
    // inserted.
    session.MaxLevel = QueryMaxLevel(session.classifierDb, session.classifier.table());
    session.list.setConnection(&session.classifierDb, session.classifier.table());
    session.list.setStatusSink(&host);
    session.LevelMoveIdle = true;
    // The list is attached to the database and the status sink first, because showing the top
    // level reads from that connection.
    session.list.ShowTopLevel();
}

// findCode() gives a negative row for an unlisted code; the current row is then left unchanged.
bool SessionFixture::go(const QString& code)
{
    const int row = session.list.findCode(code);
    if (row < 0)
        return false;
    session.list.setCurrentRow(row);
    return true;
}

QStringList SessionFixture::codes() const
{
    QStringList out;
    for (int r = 0; r < session.list.count(); ++r)
        out << session.list.codeAt(r);
    return out;
}

QStringList SessionFixture::markedCodes() const
{
    QStringList out;
    for (int r = 0; r < session.list.count(); ++r) {
        if (session.list.isMarked(r))
            out << session.list.codeAt(r);
    }
    return out;
}

QStringList codes(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* c : list)
        out << QString::fromUtf8(c);
    return out;
}

// Shown codes keep their order, but each one goes to either the marked or the unmarked set. The
// list is rebuilt from the two sets and its marks are restored. The prompter log and the host's
// calls are then cleared, so a test sees only what its own steps record.
void showList(SessionFixture& f, const QStringList& shown, const QStringList& marked)
{
    CodeSetBuilder m;
    CodeSetBuilder un;
    for (const QString& c : shown)
        (marked.contains(c) ? m : un).append(c);
    WorkingList& list = f.session.list;
    const QString markedSet = m.take();
    list.setCodeSets(un.take(), markedSet);
    list.RebuildList();
    list.RestoreMarks();
    f.host.prompts.log.clear();
    f.host.calls.clear();
}

// Both lists are sorted before comparing, so only membership counts, not the order of rows. For
// example, a set of A|B with only A marked reports "MarkedSet A|B but marked rows A". The count is
// checked only after the sets agree.
QString marksOutOfStep(const SessionFixture& f)
{
    QStringList inSet = codeSetCodes(f.session.list.markedSet());
    QStringList marked = f.markedCodes();
    inSet.sort();
    marked.sort();
    if (inSet != marked)
        return QStringLiteral("MarkedSet %1 but marked rows %2")
            .arg(inSet.join(QLatin1Char('|')), marked.join(QLatin1Char('|')));
    if (f.session.list.markCount() != marked.size())
        return QStringLiteral("MarkCount %1 for %2 marked rows")
            .arg(f.session.list.markCount())
            .arg(marked.size());
    return QString();
}

// Level-1 codes have a null parent, which createClassifierTable stores as an empty REL_KOD.
std::vector<Row> smallOkved()
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    return {
        {s("A"), 1, QString(), s("СЕЛЬСКОЕ ХОЗЯЙСТВО"), {}},
        {s("A 01"), 2, s("A"), s("Растениеводство"), {}},
        {s("A 01.1"), 3, s("A 01"), s("Выращивание зерновых"), {}},
        {s("A 01.2"), 3, s("A 01"), s("Выращивание овощей"), {}},
        {s("A 02"), 2, s("A"), s("Лесоводство"), {}},
        {s("B"), 1, QString(), s("ДОБЫЧА ПОЛЕЗНЫХ ИСКОПАЕМЫХ"), {}},
        {s("B 05"), 2, s("B"), s("Добыча угля"), {}},
        {s("B 05.1"), 3, s("B 05"), s("Добыча каменного угля"), {}},
        {s("C"), 1, QString(), s("ОБРАБАТЫВАЮЩИЕ ПРОИЗВОДСТВА"), {}},
    };
}

} // namespace ravk::test
