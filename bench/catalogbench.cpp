/*
 * Benchmarks the catalogue window on the installed classifier, using a started main window. A list
 * file of the list codes, with every other one marked, is written and registered. Three things are
 * timed: loading that file with Enter on its row, against the floor of the list's rebuild
 * statement; showing its codes; and reopening the window on 10,000 catalogue rows. check throws at
 * the first mismatch, and any messages the program recorded are logged at the end.
 */
#include "catalogbench.h"

#include "catalog/catalogue.h"
#include "catalog/cataloguemodel.h"
#include "catalog/cataloguewindow.h"
#include "catalog/listfile.h"
#include "worklist/codeset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QTableView>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// Throws runtime_error naming the failed condition, which ends the run at the first wrong result.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("catalogue benchmark: ") + what);
}

// A catalogue row for a list file of this classifier, stamped with the current catalogue date and
// time; codes and marked fill in its counts.
CatalogueRow rowFor(const BenchClassifier& c, const QString& folder, const QString& name,
                    qint64 codes, qint64 marked)
{
    CatalogueRow r;
    r.Keyword = c.table;
    r.Name = name;
    r.Ext = QStringLiteral("lst");
    r.Path = folder;
    r.CreateDate = catalogueDate();
    r.CreateTime = catalogueTime();
    r.Comment = QStringLiteral("benchmark list");
    r.CodeNum = codes;
    r.SelCodeNum = marked;
    r.Type = QStringLiteral("List");
    return r;
}

// The window as the main window shows it, without its modal loop, on the row named `name`.
void showOnRow(CatalogueWindow& window, const BenchClassifier& c, const QString& name)
{
    // setCatalogue reloads the rows, so an entry registered just before can be found.
    window.setCatalogue(c.table, CatalogueKind::List);
    window.show();
    settle();
    auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    const int row = findCatalogueRow(window.model()->rows(), name);
    check(grid && row >= 0, "the saved list is not in the catalogue window");
    grid->setCurrentIndex(window.model()->index(row, 0));
}

void pressEnter(QWidget* widget)
{
    // Press and release are delivered synchronously through sendEvent, as one keystroke on the
    // grid.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

void runCatalogueBenchmarks(BenchForm& form, const BenchClassifier& c, int runs, Report& report,
                            QTextStream& log)
{
    Session& s = form.session();
    WorkingList& list = s.list;
    CatalogueWindow* window = form.catalogWindow();
    check(window && s.catalogOpen, "no catalogue");
    auto* grid = window->findChild<QTableView*>(QStringLiteral("DBGrid1"));

    // The saved list: the list codes, every other one marked.
    CodeSetBuilder unmarkedCodes;
    CodeSetBuilder markedCodes;
    for (qsizetype i = 0; i < c.listCodes.size(); ++i)
        (i % 2 == 0 ? markedCodes : unmarkedCodes).append(c.listCodes[i]);
    const qsizetype marked = markedCodes.count();
    const QString unmarkedSet = unmarkedCodes.take();
    const QString markedSet = markedCodes.take();
    // Drops WorkFolder's last character, its trailing separator.
    const QString folder = s.WorkFolder.chopped(1);
    const QString name = QStringLiteral("benchmark");
    check(WriteListFile(CatalogueFilePath(folder, name, QStringLiteral("lst")), c.table,
                        QStringLiteral("benchmark"), unmarkedSet, markedSet),
          "cannot write the list file");
    // Writing the file is not enough, because the window lists its entries from catalogDb.
    registerCatalogueEntry(s.catalogDb, rowFor(c, folder, name, c.listCodes.size(), marked));

    // The floor: the engine running the statement that rebuilds the loaded list.
    list.setCodeSets(unmarkedSet, markedSet);
    // The statement is taken with the saved sets loaded, so the floor reads the same rows the load
    // reads.
    const QStringList rebuild = list.rebuildStatement();

    // Loading by "Заменить" from a working list of the top level: the file, the operation, the
    // rebuild, the marks and the card, from the Enter key on the row.
    std::vector<double> times;
    std::vector<double> floors;
    for (int i = 0; i < runs; ++i) {
        {
            // The rows outlive the timing, as the loaded list does.
            RecordSet rows;
            floors.push_back(timeMs([&] { rows = s.classifierDb.query(rebuild); }));
        }
        // Each run starts from an empty list at the top level, so every load replaces the same
        // state.
        list.setCodeSets(QString(), QString());
        list.ShowTopLevel();
        list.CaptureCodeSets();
        showOnRow(*window, c, name);
        times.push_back(timeMs([&] {
            pressEnter(grid);
            settle();
        }));
        // A good load closes the window and leaves the list with exactly the saved count and mark
        // count.
        check(!window->isVisible(), "the catalogue window did not close after the load");
        check(list.count() == c.listCodes.size() && list.markCount() == marked,
              "the loaded list differs from the saved one");
    }
    report.ratioLine(QStringLiteral("catalogue_load_replace"), median(times), median(floors), 2.0,
                     QStringLiteral("rows=%1 marked=%2, from the top level")
                         .arg(list.count())
                         .arg(list.markCount()));

    // The codes of the saved list in the code view.
    times.clear();
    int shown = 0;
    for (int i = 0; i < runs; ++i) {
        showOnRow(*window, c, name);
        times.push_back(timeMs([&] {
            window->findChild<QAction*>(QStringLiteral("MSView"))->trigger();
            settle();
        }));
        // Read after each run; only the last run's count is checked.
        shown = window->findChild<QListView*>(QStringLiteral("ListBox1"))->model()->rowCount();
        window->hide();
    }
    check(shown == c.listCodes.size(), "the code view lacks codes");
    report.limitLine(QStringLiteral("catalogue_view_codes"), median(times), -1, 500,
                     QStringLiteral("codes=%1").arg(shown));

    // The window opening on a catalogue of 10,000 rows of the classifier.
    const int rows = 10000;
    // One transaction holds the 9,999 inserts, and with the saved list they make the 10,000 rows
    // checked below.
    s.catalogDb.exec(QStringLiteral("BEGIN"));
    for (int i = 1; i < rows; ++i)
        insertCatalogueRow(s.catalogDb, rowFor(c, folder, QStringLiteral("list %1").arg(i), i, 0));
    s.catalogDb.exec(QStringLiteral("COMMIT"));
    window->resize(607, 214);
    times.clear();
    for (int i = 0; i < runs; ++i) {
        // The window is hidden and settled first, so the timing covers reloading the rows and
        // showing the window.
        window->hide();
        settle();
        times.push_back(timeMs([&] {
            window->setCatalogue(c.table, CatalogueKind::List);
            window->show();
            settle();
        }));
        check(window->model()->rowCount() == rows, "the window does not list every row");
    }
    window->hide();
    report.limitLine(QStringLiteral("catalogue_open_10000_rows"), median(times), -1, 200,
                     QStringLiteral("rows=%1").arg(window->model()->rowCount()));
    // Only a recording prompter keeps a log. Its text is cut to 300 characters and then cleared,
    // so later benchmarks report only their own messages.
    if (auto* prompts = dynamic_cast<BenchPrompter*>(&form.prompter());
        prompts && !prompts->log.isEmpty()) {
        log << "# catalogue said: " << prompts->log.join(QStringLiteral("; ")).left(300)
            << Qt::endl;
        prompts->log.clear();
    }
}

} // namespace ravk::bench
