/*
 * Times the set operations of the list commands on generated code set texts: union, intersection
 * and exclusion of a 100,000-code saved list with a 100,000-code working list, then intersection
 * and exclusion beside a code-by-code version on lists a tenth that size, and last the saved list
 * written to and read from a list file. Codes come from codeOf, whose numbering keeps text order,
 * and listOf splits a range into the unmarked and marked texts that SetOperation works on.
 * timeOperation returns the last run's outcome as a note, which listOperations checks against
 * known counts. A failed check throws std::runtime_error and ends the run.
 */
#include "setopsbench.h"

#include "catalog/listfile.h"
#include "stepwisesetops.h"
#include "worklist/codeset.h"
#include "worklist/setoperation.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// A code of the shape "05.12.341"; numbers in order give codes in order.
QString codeOf(int k)
{
    // Fixed-width fields keep text order equal to number order while k stays below 1,000,000. For
    // example, k = 51234 gives 5 → "05", 512 % 100 = 12 → "12" and 34 * 10 + 1 = 341, so
    // "05.12.341". The last part always ends in 1.
    return QStringLiteral("%1.%2.%3")
        .arg(k / 10000, 2, 10, QLatin1Char('0'))
        .arg((k / 100) % 100, 2, 10, QLatin1Char('0'))
        .arg((k % 100) * 10 + 1, 3, 10, QLatin1Char('0'));
}

// The codes first..first+count-1 split into an unmarked and a marked set, every `markEvery`-th
// code marked.
std::pair<QString, QString> listOf(int first, int count, int markEvery)
{
    CodeSetBuilder unmarked;
    CodeSetBuilder marked;
    for (int k = first; k < first + count; ++k)
        ((k % markEvery == 0) ? marked : unmarked).append(codeOf(k));
    return {unmarked.take(), marked.take()};
}

// A copy that shares nothing with `s`, so that the timed work pays for its own copies.
QString deepCopy(const QString& s)
{
    // Building from the raw characters allocates a new buffer. A plain QString copy would share
    // the buffer and leave the detach to happen inside the timed operation.
    return QString(s.constData(), s.size());
}

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("list operations: ") + what);
}

enum class Kind { Union, Intersect, Exclude };

// Median time of one operation on fresh copies of the working texts.
double timeOperation(Kind kind, const std::pair<QString, QString>& working,
                     const std::pair<QString, QString>& operand, int runs, QString* resultNote)
{
    SetOperation op;
    std::vector<double> times;
    QString unmarked;
    QString marked;
    bool result = false;
    for (int i = 0; i < runs; ++i) {
        // The copies are made before timing starts, so each run works on the original working
        // texts rather than on the previous run's result.
        unmarked = deepCopy(working.first);
        marked = deepCopy(working.second);
        times.push_back(timeMs([&] {
            if (kind == Kind::Union) {
                op.SetOperandUnmarked(operand.first);
                op.SetOperandMarked(operand.second);
                result = op.UnionList(unmarked, marked);
            } else {
                // Intersection and exclusion ignore the saved list's marks: its two texts are
                // joined into one unmarked operand and the marked operand is emptied. Union keeps
                // the saved list's own split.
                op.SetOperandUnmarked(joinCodeSets(operand.first, operand.second));
                op.SetOperandMarked(QString());
                result = kind == Kind::Intersect ? op.IntersectList(unmarked, marked)
                                                 : op.ExcludeList(unmarked, marked);
            }
        }));
    }
    *resultNote = QStringLiteral("result=%1 unmarked=%2 marked=%3")
                      .arg(result ? QStringLiteral("true") : QStringLiteral("false"))
                      .arg(codeSetCodes(unmarked).size())
                      .arg(codeSetCodes(marked).size());
    // The note is built from the texts left by the last run only, while the returned time is the
    // median over all runs.
    return median(times);
}

// The same operation done code by code; also checks that both give the same texts.
double timeStepwise(Kind kind, const std::pair<QString, QString>& working,
                    const std::pair<QString, QString>& operand, int runs)
{
    // The reference result is computed once with SetOperation, outside the timing. Each stepwise
    // run must reproduce both its result flag and its two texts exactly, or the check throws.
    const QString all = joinCodeSets(operand.first, operand.second);
    QString oursUnmarked = working.first;
    QString oursMarked = working.second;
    SetOperation ours;
    ours.SetOperandUnmarked(all);
    const bool oursResult = kind == Kind::Intersect ? ours.IntersectList(oursUnmarked, oursMarked)
                                                    : ours.ExcludeList(oursUnmarked, oursMarked);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QString unmarked = working.first;
        QString marked = working.second;
        test::StepwiseOperation op;
        op.OperandUnmarked = all;
        bool result = false;
        times.push_back(timeMs([&] {
            result = kind == Kind::Intersect ? op.IntersectList(unmarked, marked)
                                             : op.ExcludeList(unmarked, marked);
        }));
        check(result == oursResult && unmarked == oursUnmarked && marked == oursMarked,
              "the step-by-step texts differ from ours");
    }
    return median(times);
}

} // namespace

void listOperations(Report& report, int runs, QTextStream& log)
{
    // The working list: codes 0..99,999, a quarter marked. The saved list: codes 50,000..149,999,
    // a fifth marked. Half of each is in the other.
    const auto working = listOf(0, 100000, 4);
    // The working list has 75,000 unmarked and 25,000 marked codes. The saved list has every fifth
    // code marked, so 80,000 unmarked and 20,000 marked. The overlap is codes 50,000..99,999.
    const auto saved = listOf(50000, 100000, 5);
    log << "# lists-ops: working list " << working.first.size() + working.second.size()
        << " characters, saved list " << saved.first.size() + saved.second.size() << " characters"
        << Qt::endl;

    QString note;
    double ms = timeOperation(Kind::Union, working, saved, runs, &note);
    report.limitLine(QStringLiteral("lists_ops_union_100k"), ms, -1, 300, note);
    ms = timeOperation(Kind::Intersect, working, saved, runs, &note);
    // Intersection keeps working codes 50,000..99,999: of those 50,000, the 12,500 multiples of 4
    // stay marked and 37,500 stay unmarked. Exclusion keeps codes 0..49,999, which split the same
    // way, so both checks expect the same counts.
    check(note.startsWith(QStringLiteral("result=true unmarked=37500 marked=12500")),
          "unexpected intersection");
    report.limitLine(QStringLiteral("lists_ops_intersect_100k"), ms, -1, 300, note);
    ms = timeOperation(Kind::Exclude, working, saved, runs, &note);
    check(note.startsWith(QStringLiteral("result=true unmarked=37500 marked=12500")),
          "unexpected exclusion");
    report.limitLine(QStringLiteral("lists_ops_exclude_100k"), ms, -1, 300, note);

    // Code by code, on a tenth of the size; informational.
    const auto smallWorking = listOf(0, 10000, 4);
    const auto smallSaved = listOf(5000, 10000, 5);
    for (const Kind kind : {Kind::Intersect, Kind::Exclude}) {
        const QString name =
            kind == Kind::Intersect ? QStringLiteral("intersect") : QStringLiteral("exclude");
        const double ours = timeOperation(kind, smallWorking, smallSaved, runs, &note);
        // The line shows stepwise / ours with no decimals. For example, 12.4 ms against 0.3 ms
        // reads as "41x ours".
        const double stepwise = timeStepwise(kind, smallWorking, smallSaved, runs);
        report.infoLine(QStringLiteral("lists_ops_%1_10k").arg(name), ours, note);
        report.infoLine(QStringLiteral("lists_ops_%1_10k_stepwise").arg(name), stepwise,
                        QStringLiteral("same texts; %1x ours").arg(stepwise / ours, 0, 'f', 0));
    }

    // The saved list as a file: written, then read back as the catalogue window loads it.
    QTemporaryDir dir;
    check(dir.isValid(), "no temporary folder");
    const QString file = dir.filePath(QStringLiteral("bench.lst"));
    std::vector<double> writes;
    std::vector<double> reads;
    ListFileSets sets;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(file);
        bool written = false;
        writes.push_back(timeMs([&] {
            written = WriteListFile(file, QStringLiteral("OKPD"), QStringLiteral("bench"),
                                    saved.first, saved.second);
        }));
        check(written, "the list file was not written");
        reads.push_back(timeMs([&] { sets = ReadListFile(file, QStringLiteral("OKPD")); }));
        check(sets.unmarked == saved.first && sets.marked == saved.second,
              "the list file did not read back");
    }
    report.infoLine(QStringLiteral("lists_ops_write_list_file_100k"), median(writes));
    report.infoLine(QStringLiteral("lists_ops_read_list_file_100k"), median(reads));
}

} // namespace ravk::bench
