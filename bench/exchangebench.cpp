/*
 * Times pasting codes from text and the list steps that follow, on the session of a started bench
 * window. A name index is built once, and a tab-separated text is made from the classifier's list
 * codes. Each run then finds those codes and shows the codes window. The found codes are next
 * applied by replace and by union to a list reset to its top level. Each apply is timed against
 * the engine running the statement that rebuilds the resulting list. Last, the list is put on the
 * clipboard, and any failed check throws and ends the whole run.
 */
#include "exchangebench.h"

#include "catalog/codesfromtext.h"
#include "catalog/codesfromtextdialog.h"
#include "catalog/codesout.h"
#include "classifier/nameindex.h"
#include "worklist/session.h"
#include "worklist/setoperation.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// Throws instead of reporting, so a broken expectation stops the benchmark with the group's name
// in the message.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("exchange benchmark: ") + what);
}

} // namespace

void runExchangeBenchmarks(BenchForm& form, const BenchClassifier& c, int runs, Report& report,
                           QTextStream& log)
{
    Session& s = form.session();
    WorkingList& list = s.list;

    // The name index as the search line holds it once built; its build is the search line's
    // and is shown here for comparison only.
    std::shared_ptr<const NameIndex> index;
    // Timed once, outside the runs, and reported as an info line with no limit.
    const double built = timeMs([&] {
        index = std::make_shared<const NameIndex>(
            loadNameIndex(s.classifierDb, s.classifier.index(), s.classifier.table()));
    });
    report.infoLine(
        QStringLiteral("exchange_name_index_build"), built,
        QStringLiteral("codes=%1, read once when the search line has not").arg(index->size()));

    // A column copied from a spreadsheet: a header, then code and a name per line.
    QString text = QStringLiteral("Код\tНаименование\r\n");
    for (const QString& code : c.listCodes)
        text += code + QStringLiteral("\tнаименование кода\r\n");

    // Finding the codes and showing the window.
    std::vector<double> times;
    size_t found = 0;
    for (int i = 0; i < runs; ++i) {
        times.push_back(timeMs([&] {
            // The codes are moved into the window below, so their count is read first; each run
            // builds the index search and the window anew.
            CodesFromText codes = findCodesInText(*index, text);
            found = codes.ids.size();
            CodesFromTextDialog window(form, index, std::move(codes), QStringLiteral("bench"),
                                       &form);
            // settle() is called inside the timed lambda, so whatever it waits for counts toward
            // the run; the call after the lambda happens outside the timing.
            window.show();
            settle();
        }));
        settle();
    }
    check(found == static_cast<size_t>(c.listCodes.size()), "not every pasted code was found");
    report.limitLine(QStringLiteral("exchange_find_and_show"), median(times), -1, 1000,
                     QStringLiteral("pasted=%1 found=%2 of %3 codes")
                         .arg(c.listCodes.size())
                         .arg(found)
                         .arg(index->size()));

    // Found once more outside any timing; foundCodesSet turns the ids into the set string used as
    // the operand for the floor.
    const CodesFromText codes = findCodesInText(*index, text);
    const QString set = foundCodesSet(*index, codes.ids);

    // Applying by replace and by union, from a list of the top level, against the floor of the
    // statement that rebuilds the resulting list.
    for (const ListOperation mode : {ListOperation::Replace, ListOperation::Union}) {
        times.clear();
        std::vector<double> floors;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            // Every run starts from the top level with empty sets captured, so both modes and all
            // runs apply to the same list.
            list.setCodeSets(QString(), QString());
            list.ShowTopLevel();
            list.CaptureCodeSets();
            {
                // The set operation works on these local copies; the list's own sets are only
                // swapped in to get the rebuild statement and are put back right after.
                QString unmarked = list.unmarkedSet();
                QString marked = list.markedSet();
                SetOperation op;
                op.SetOperandUnmarked(set);
                if (mode == ListOperation::Replace)
                    op.ReplaceList(unmarked, marked);
                else
                    op.UnionList(unmarked, marked);
                // Kept because rebuildStatement reads the sets from the list itself; restoring
                // them leaves the timed apply below starting from the top level.
                const QString keptU = list.unmarkedSet();
                const QString keptM = list.markedSet();
                list.setCodeSets(unmarked, marked);
                const QStringList rebuild = list.rebuildStatement();
                list.setCodeSets(keptU, keptM);
                RecordSet floorRows;
                // Only the engine's query of the rebuild statement is the floor; building the
                // statement is not timed.
                floors.push_back(timeMs([&] { floorRows = s.classifierDb.query(rebuild); }));
            }
            times.push_back(timeMs([&] {
                // The check requires the load to have happened and to have left a non-empty
                // result.
                const ListLoad load = applyFoundCodes(form, *index, codes.ids, mode, false);
                check(load.loaded && load.resultNotEmpty, "the codes were not applied");
                settle();
            }));
            // Taken after each run, so the note shows the list size of the last run.
            rows = list.count();
        }
        // Passes when the median apply time is at most 1.5 times the median floor.
        report.ratioLine(
            mode == ListOperation::Replace ? QStringLiteral("exchange_apply_replace")
                                           : QStringLiteral("exchange_apply_union"),
            median(times), median(floors), 1.5,
            QStringLiteral("codes=%1 rows=%2, from the top level").arg(codes.ids.size()).arg(rows));
    }

    // Copying the list (the pasted codes and the top level) with names to the clipboard.
    times.clear();
    size_t copied = 0;
    for (int i = 0; i < runs; ++i) {
        times.push_back(timeMs([&] {
            // The copied count must equal the list's rows, and the clipboard must hold HTML, the
            // table form, as well as the text.
            const std::vector<CodeOut> out = listCodesOut(list, false);
            copied = out.size();
            QGuiApplication::clipboard()->setMimeData(codesMimeData(out));
        }));
    }
    check(copied == static_cast<size_t>(list.count()), "not every code was copied");
    check(QGuiApplication::clipboard()->mimeData()->hasHtml(), "no table on the clipboard");
    report.limitLine(QStringLiteral("exchange_copy_codes"), median(times), -1, 500,
                     QStringLiteral("codes=%1, text and table").arg(copied));

    // Only a BenchPrompter keeps a log; its messages are written cut to 300 characters and cleared
    // so later groups start with an empty log.
    if (auto* prompts = dynamic_cast<BenchPrompter*>(&form.prompter());
        prompts && !prompts->log.isEmpty()) {
        log << "# exchange said: " << prompts->log.join(QStringLiteral("; ")).left(300) << Qt::endl;
        prompts->log.clear();
    }
}

} // namespace ravk::bench
