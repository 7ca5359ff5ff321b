/*
 * Measures the search line on the installed classifier and, when its data is present, on a real
 * ОКПД file imported into the temporary directory. For each classifier, measureBuild builds the
 * name index and records its time and memory growth, and keystrokeLines then replays every
 * beginning of a fixed set of queries through the first-screen and inside-words stages of
 * RankedSearch. It compares the keystroke median with a LIKE scan over the table, and also with an
 * fts4 table built in a copy of the file. Between the two classifiers, a working list of 10,000
 * matches is made from the top level and timed against its rebuild statement alone. Results go to
 * the Report as limit, ratio and info lines, with notes to the log.
 */
#include "searchlinebench.h"

#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "classifier/nameindex.h"
#include "classifier/searchfold.h"
#include "classifier/statements.h"
#include "install/importer.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "search/matchlist.h"
#include "search/rankedsearch.h"
#include "search/searchlineengine.h"
#include "worklist/codesearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <malloc.h>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// Throws when a precondition of the benchmark does not hold, which ends the run instead of
// reporting times measured on the wrong data.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("search line benchmark: ") + what);
}

// The typed queries: thirty of one to three words (each of at least two letters: whole words,
// beginnings, either order, one that finds nothing) and ten beginnings of codes.
struct QuerySet {
    // Name queries, typed as whole words, word beginnings or words in another order.
    QStringList words;
    // Code beginnings, each typed character by character like the words.
    QStringList codes;
};

// Turns UTF-8 literals into QStrings, so the Cyrillic queries below keep their letters.
QStringList fromUtf8(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

// The words of the demonstration names (the generator's vocabulary).
QStringList demoWordQueries()
{
    return fromUtf8({"производство зерновых",
                     "ремонт транспортных средств",
                     "торговля оптовая",
                     "хранение пищевых продуктов",
                     "добыча",
                     "монтаж электрического оборудования",
                     "переработка древесины",
                     "испытание медицинских изделий",
                     "перевозка строительных материалов",
                     "разработка программного обеспечения",
                     "обработка стекла керамики",
                     "бумаги картона",
                     "химических веществ",
                     "текстильных материалов",
                     "резиновых пластмассовых изделий",
                     "изделий металлических",
                     "культур зерновых",
                     "выращивание",
                     "оборудования ремонт",
                     "продуктов пищевых хранение",
                     "торг опт",
                     "произв зерн",
                     "мед изд",
                     "лосось атлантический",
                     "кроме древесины",
                     "включая химических",
                     "группировки другие",
                     "средств",
                     "оптовая торговля пищевых",
                     "монтаж ремонт"});
}

// Picks the code beginnings by classifier: OKVED gets section letters and dotted groups in several
// spellings (with a space, lower case, without the letter), and any other classifier gets digit
// codes of growing length.
QuerySet demoQueries(int classifier)
{
    QuerySet q;
    q.words = demoWordQueries();
    if (classifier == OKVED)
        q.codes = fromUtf8(
            {"A 01", "a01.1", "01.1", "B", "C 1", "10.1", "G 4", "46.1", "A 01.11.1", "02"});
    else
        q.codes = fromUtf8(
            {"01", "0101", "010110", "0101100", "05", "0512", "051215", "10", "2010", "0101 10"});
    return q;
}

// Used only for the imported ОКПД file, so it does not depend on the installed classifier.
QuerySet okpdQueries()
{
    QuerySet q;
    q.words = fromUtf8({"лосось",
                        "молоко",
                        "услуги по ремонту",
                        "зерновые культуры",
                        "мебель офисная",
                        "кофе",
                        "хлеб",
                        "автомобили легковые",
                        "компьютеры портативные",
                        "программное обеспечение",
                        "строительство жилых зданий",
                        "ремонт автомобилей",
                        "услуги связи",
                        "бумага туалетная",
                        "шины для автомобилей",
                        "обувь мужская",
                        "сталь листовая",
                        "масло подсолнечное",
                        "рыба мороженая",
                        "бухгалтерские услуги",
                        "лекарственные средства",
                        "цемент",
                        "трубы стальные",
                        "мясо говядина",
                        "овощи свежие",
                        "такси",
                        "одежда рабочая",
                        "электроэнергия",
                        "вода питьевая",
                        "консервы рыбные"});
    q.codes = fromUtf8({"01.1", "10.5", "26.20", "41.20.4", "62.0", "01.11.11", "86.2", "A",
                        "10.71.11.110", "45.20.1"});
    return q;
}

// Every keystroke of every query: each beginning of it, as the line holds it while typing.
QStringList keystrokes(const QuerySet& q)
{
    // A query of n characters gives n keys, and the keys of one query stay together: "добыча"
    // gives "д", "до", … "добыча", six in all.
    QStringList keys;
    for (const QString& text : q.words + q.codes) {
        for (qsizetype i = 1; i <= text.size(); ++i)
            keys << text.left(i);
    }
    return keys;
}

// Takes the values by copy, so sorting leaves the caller's order alone.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // The index is p·n rounded down and clamped to the last element: with 200 keystrokes and p =
    // 0.95 it is 190, the 191st smallest. An empty list gives 0.
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

// Times in milliseconds over the per-keystroke medians; `keys` is how many keystrokes were timed.
struct Spread {
    double median = 0;
    double p95 = 0;
    double max = 0;
    int keys = 0;
};

// Each keystroke `runs` times; the median of each, then the median, 95th percentile and maximum
// over the keystrokes.
Spread timeKeystrokes(const QStringList& keys, int runs,
                      const std::function<void(const QString&)>& work)
{
    std::vector<double> perKey;
    for (const QString& k : keys) {
        std::vector<double> times;
        for (int r = 0; r < runs; ++r)
            times.push_back(timeMs([&] { work(k); }));
        // Taking each key's median before the spread keeps a single slow run of one key from
        // becoming the maximum.
        perKey.push_back(median(times));
    }
    Spread s;
    s.median = median(perKey);
    s.p95 = percentile(perKey, 0.95);
    s.max = *std::max_element(perKey.begin(), perKey.end());
    s.keys = static_cast<int>(keys.size());
    return s;
}

// What the worker does for one keystroke before the first rows can be shown: the codes and the
// word beginnings, and the rows of the first screen.
size_t firstScreen(const std::shared_ptr<const NameIndex>& index, const QString& typed)
{
    // Only the rows of one screen are read, so a query that matches thousands of codes costs no
    // more row building than one screenful.
    RankedSearch s(index, typed);
    s.findCodesAndWordStarts();
    const size_t shown =
        std::min(s.matches().size(), static_cast<size_t>(SearchLineEngine::kShownRows));
    for (size_t i = 0; i < shown; ++i)
        s.row(i);
    return s.matches().size();
}

// The later stage on its own, so its cost is reported apart from the first screen.
size_t insideWords(const std::shared_ptr<const NameIndex>& index, const QString& typed)
{
    RankedSearch s(index, typed);
    s.findInsideWords();
    return s.matches().size();
}

QString spreadNote(const Spread& s)
{
    // For example "keystrokes=240, p95=1.23 ms, max=4.56 ms".
    return QStringLiteral("keystrokes=%1, p95=%2 ms, max=%3 ms")
        .arg(s.keys)
        .arg(s.p95, 0, 'f', 2)
        .arg(s.max, 0, 'f', 2);
}

// The index as the engine's worker builds it: its own connection with a small page cache, then
// one statement over the table.
std::shared_ptr<const NameIndex> buildIndex(const SearchLineEngine::Opener& open, int classifier,
                                            const QString& table)
{
    // A fresh connection on each call, so a repeated build in measureBuild does not reuse the page
    // cache of an earlier one.
    Database db;
    open(db);
    // A negative cache_size is in KiB, so the worker's cache is limited to 2 MiB.
    db.exec(QStringLiteral("PRAGMA cache_size = -2048"));
    return std::make_shared<const NameIndex>(loadNameIndex(db, classifier, table));
}

struct Built {
    std::shared_ptr<const NameIndex> index;
    double ms = 0;
    long growthKb = 0;
};

// The first build is measured for memory and its index is kept. Then between one and three more
// builds are timed and their indexes dropped: runs = 5 times three builds, and runs = 0 still
// times one.
Built measureBuild(const SearchLineEngine::Opener& open, int classifier, const QString& table,
                   int runs)
{
    Built b;
    // Memory first, on a heap given back to the system, so that freed memory of earlier
    // scenarios does not hide the growth.
    malloc_trim(0);
    // After the reset, the peak reflects only this build, so growthKb also counts temporary
    // allocations of its connection and statement.
    resetPeakMemory();
    const long before = memoryUsage().currentKb;
    b.index = buildIndex(open, classifier, table);
    b.growthKb = memoryUsage().peakKb - before;
    std::vector<double> times;
    for (int i = 0; i < std::max(1, std::min(runs, 3)); ++i)
        times.push_back(timeMs([&] { buildIndex(open, classifier, table); }));
    b.ms = median(times);
    return b;
}

// The engine's full-text index built into a copy of the classifier file, as the installer would
// build it: the names with ё folded (the tokenizer folds case but not ё), the code beside them,
// numbered in the search line's order so that the first rows are the first numbers.
struct FullText {
    // Milliseconds to fill the table, inside one transaction.
    double buildMs = 0;
    // Sizes of the copy in bytes, before the table is built and after the file is closed.
    qint64 sizeBefore = 0;
    qint64 sizeAfter = 0;
    Spread keys;
    // Empty on success; otherwise no other field except the size before can be relied on.
    QString error;
};

FullText measureFullText(const QString& dbPath, const QByteArray& key, int pageSize,
                         const QString& table, const NameIndex& index, const QStringList& keys,
                         int runs, const QString& tempPath)
{
    FullText f;
    // The copy is named after the table, and any earlier copy is removed first, because
    // QFile::copy does not overwrite an existing file.
    const QString copy = tempPath + QStringLiteral("/fts-") + table + QStringLiteral(".db");
    QFile::remove(copy);
    if (!QFile::copy(dbPath, copy)) {
        f.error = QStringLiteral("cannot copy the classifier file");
        return f;
    }
    f.sizeBefore = QFileInfo(copy).size();
    try {
        Database db;
        db.open(copy, Database::Mode::ReadWrite, key, pageSize);
        f.buildMs = timeMs([&] {
            // One transaction around all inserts, so the build is not timed as one commit per row.
            db.exec(QStringLiteral("BEGIN"));
            // notindexed=code stores the code without tokenizing it, and prefix="2,3" keeps extra
            // indexes for two- and three-character prefixes, which suit the typed word beginnings.
            db.exec(QStringLiteral("CREATE VIRTUAL TABLE NAMES_FTS USING fts4(code, name, "
                                   "notindexed=code, tokenize=unicode61, prefix=\"2,3\")"));
            Statement read(db, QStringLiteral("SELECT K_O_D, INTERPRET FROM ") + table +
                                   QStringLiteral(" ORDER BY NUM_UR, K_O_D"));
            Statement insert(db, QStringLiteral("INSERT INTO NAMES_FTS(docid, code, name) "
                                                "VALUES (?1, ?2, ?3)"));
            // docids count from 0 in the order NUM_UR, K_O_D, so ORDER BY docid in the query below
            // returns rows in the search line's order.
            qint64 docid = 0;
            while (read.step()) {
                QString name = read.value(1).toString();
                name.replace(QChar(u'\u0451'), QChar(u'\u0435'))
                    .replace(QChar(u'\u0401'), QChar(u'\u0415'));
                // Reset before rebinding, since the statement is reused for every row.
                insert.reset();
                insert.bind(1, docid++);
                insert.bind(2, read.value(0));
                insert.bind(3, name);
                insert.step();
            }
            db.exec(QStringLiteral("COMMIT"));
        });
        db.close();
        // Measured after close, so every written page is in the file size.
        f.sizeAfter = QFileInfo(copy).size();

        Database reader;
        reader.open(copy, Database::Mode::ReadOnly, key, pageSize);
        // A 128 MiB cache, so repeated keystrokes are read from memory once the pages are loaded.
        reader.exec(QStringLiteral("PRAGMA cache_size = -131072"));
        Statement first(reader, QStringLiteral("SELECT docid, code, name FROM NAMES_FTS WHERE "
                                               "NAMES_FTS MATCH ?1 ORDER BY docid LIMIT 100"));
        Statement count(reader,
                        QStringLiteral("SELECT count(*) FROM NAMES_FTS WHERE NAMES_FTS MATCH ?1"));
        // Each word from searchWords becomes a quoted prefix term and the terms are joined by
        // spaces, which fts4 treats as all terms required: if the words are торг and опт, the
        // match is "торг*" "опт*".
        const auto search = [&](const QString& typed) {
            // A single character asks the codes only, as the search line does.
            if (typed.trimmed().size() <= 1)
                return;
            const QStringList words = searchWords(typed);
            if (words.isEmpty())
                return;
            QStringList quoted;
            for (const QString& w : words)
                quoted << QLatin1Char('"') + w + QStringLiteral("*\"");
            const QString match = quoted.join(QLatin1Char(' '));
            // Both statements run to their last row, so each keystroke costs the first 100 rows
            // plus the full count.
            for (Statement* st : {&first, &count}) {
                st->reset();
                st->bind(1, match);
                while (st->step())
                    st->value(0);
            }
        };
        f.keys = timeKeystrokes(keys, runs, search);
        Q_UNUSED(index);
    } catch (const DatabaseError& e) {
        f.error = e.message();
    }
    // Reached after a database error too, so the copy is always removed.
    QFile::remove(copy);
    return f;
}

// The name search of today on the same classifier: LIKE '%text%' over the whole table.
double likeScanMs(const Database& db, const QString& table, const QString& text, int runs)
{
    std::vector<double> times;
    // Median of `runs` runs of the probeNames statement for `text` on the given connection.
    for (int i = 0; i < runs; ++i)
        times.push_back(timeMs([&] { db.query(sql::probeNames(table, text)); }));
    return median(times);
}

// The lines of one classifier: the build, the keystrokes against the LIKE scan, the later
// stage, the full-text comparison.
void keystrokeLines(const QString& label, const std::shared_ptr<const NameIndex>& index,
                    const Built& built, const QuerySet& queries, const QString& likeText,
                    double likeMs, int runs, const QString& dbPath, const QByteArray& key,
                    int pageSize, const QString& table, const QString& tempPath, Report& report,
                    QTextStream& log)
{
    // The build is limited to 2000 ms. Memory passes at up to 150 MB (153,600 KB): a growth of
    // 160,000 KB shows as 156.3 MB, FAIL, and adds the separate _index_memory_mb line below.
    report.limitLine(
        label + QStringLiteral("_index_build"), built.ms, -1, 2000,
        QStringLiteral("codes=%1, words=%2, memory growth=%3 MB (limit 150 MB): %4, "
                       "index holds %5 MB")
            .arg(index->size())
            .arg(index->wordCount())
            .arg(static_cast<double>(built.growthKb) / 1024.0, 0, 'f', 1)
            .arg(built.growthKb <= 150 * 1024 ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
            .arg(static_cast<double>(index->memoryBytes()) / 1048576.0, 0, 'f', 1));
    if (built.growthKb > 150 * 1024)
        report.limitLine(label + QStringLiteral("_index_memory_mb"),
                         static_cast<double>(built.growthKb) / 1024.0, -1, 150);

    const QStringList keys = keystrokes(queries);
    const Spread first =
        timeKeystrokes(keys, runs, [&](const QString& k) { firstScreen(index, k); });
    log << "# " << label << ": " << keys.size() << " keystrokes of " << queries.words.size()
        << " queries and " << queries.codes.size() << " code beginnings" << Qt::endl;
    // For example, a LIKE scan of 40 ms against a keystroke median of 1.6 ms gives 25.0x. A zero
    // median gives 0 instead of dividing by it.
    const double faster = first.median > 0 ? likeMs / first.median : 0;
    report.limitLine(label + QStringLiteral("_keystroke_median"), first.median, -1, 10,
                     spreadNote(first));
    report.limitLine(label + QStringLiteral("_keystroke_p95"), first.p95, -1, 30,
                     QStringLiteral("95th percentile of the keystrokes above"));
    // Against the LIKE scan: the floor column is the scan, the ratio at most 1/20.
    report.ratioLine(label + QStringLiteral("_keystroke_vs_like"), first.median, likeMs, 0.05,
                     QStringLiteral("LIKE '%%1%' over the table; the keystroke is %2x faster "
                                    "(target >= 20x)")
                         .arg(likeText)
                         .arg(faster, 0, 'f', 1));
    // The same keystrokes through the inside-words stage only.
    const Spread inside =
        timeKeystrokes(keys, runs, [&](const QString& k) { insideWords(index, k); });
    report.infoLine(label + QStringLiteral("_inside_words_stage"), inside.median,
                    spreadNote(inside) + QStringLiteral("; arrives after the first screen"));

    const FullText fts =
        measureFullText(dbPath, key, pageSize, table, *index, keys, runs, tempPath);
    // The error text takes the place of the fts4 lines, and the build line is skipped.
    if (!fts.error.isEmpty()) {
        report.infoLine(label + QStringLiteral("_fts4_keystroke_median"), -1, fts.error);
        return;
    }
    // For example, a copy growing from 40 MB to 52 MB gives +30.0%.
    const double added = fts.sizeBefore > 0
                             ? 100.0 * static_cast<double>(fts.sizeAfter - fts.sizeBefore) /
                                   static_cast<double>(fts.sizeBefore)
                             : 0;
    report.infoLine(label + QStringLiteral("_fts4_build"), fts.buildMs,
                    QStringLiteral("file %1 -> %2 MB (+%3%)")
                        .arg(static_cast<double>(fts.sizeBefore) / 1048576.0, 0, 'f', 1)
                        .arg(static_cast<double>(fts.sizeAfter) / 1048576.0, 0, 'f', 1)
                        .arg(added, 0, 'f', 1));
    report.infoLine(label + QStringLiteral("_fts4_keystroke_median"), fts.keys.median,
                    spreadNote(fts.keys) +
                        QStringLiteral("; word beginnings only (first 100 rows and the count)"));
}

} // namespace

// Measures the installed classifier's index first, since its index feeds the list of matches. The
// ОКПД part runs last and only when its CSV is present.
void runSearchLineBenchmarks(BenchForm& form, const BenchClassifier& c, int runs,
                             const QString& tempPath, Report& report, QTextStream& log)
{
    Session& s = form.session();
    const Registry registry;
    const SearchLineEngine::Opener open = installedClassifierOpener(registry, c.table, c.dbPath);

    // --- the installed classifier
    const Built built = measureBuild(open, c.index, c.table, runs);
    const std::shared_ptr<const NameIndex> index = built.index;
    // Every code must be in the index, or the keystroke times would be measured on a partial
    // index.
    check(index->size() == c.total, "the index does not hold every code");
    const QString likeText = QStringLiteral("зерновых");
    std::vector<double> likeTimes;
    for (int i = 0; i < runs; ++i)
        likeTimes.push_back(timeMs([&] { form.codeSearch().ProbeNames(likeText, false); }));
    keystrokeLines(QStringLiteral("searchline"), index, built, demoQueries(c.index), likeText,
                   median(likeTimes), runs, c.dbPath, c.key, c.layout.pageSize, c.table, tempPath,
                   report, log);

    // The working list made from 10,000 matches, from the top level.
    RankedSearch broad(index, QStringLiteral("производство"));
    // A broad word, so that at least 10,000 codes match; the first 10,000 in ranked order make the
    // list.
    broad.findCodesAndWordStarts();
    check(broad.matches().size() >= 10000, "the broad query finds fewer than 10,000 codes");
    const std::vector<SearchMatch> tenThousand(broad.matches().begin(),
                                               broad.matches().begin() + 10000);
    WorkingList& list = s.list;
    // Clears the code sets and shows the top level, then settles pending work, so each timed make
    // starts from the same untimed state.
    const auto topLevel = [&] {
        list.setCodeSets(QString(), QString());
        list.ShowTopLevel();
        settle();
    };
    topLevel();
    makeListOfMatches(form, *index, tenThousand);
    check(list.count() == 10000, "the list of matches does not hold 10,000 codes");
    // The rebuild statement of the list just made is the floor of each later make.
    const QStringList floorLines = list.rebuildStatement();
    Database floorDb;
    open(floorDb);
    floorDb.exec(QStringLiteral("PRAGMA cache_size = -131072"));
    std::vector<double> floors;
    std::vector<double> makes;
    // Floor and make alternate within each run, so a change of machine load touches both.
    for (int i = 0; i < runs; ++i) {
        floors.push_back(timeMs([&] { floorDb.query(floorLines); }));
        topLevel();
        makes.push_back(timeMs([&] { makeListOfMatches(form, *index, tenThousand); }));
        settle();
    }
    report.ratioLine(QStringLiteral("searchline_list_of_10000_matches"), median(makes),
                     median(floors), 1.5,
                     QStringLiteral("from the top level: capture, undo snapshot, rebuild, marks, "
                                    "card, names panel; floor = the rebuild statement alone"));
    // Leaves the list at the top level for the scenarios that follow.
    topLevel();

    // --- the real ОКПД, when its data is there
    const QString okpdDir = QStringLiteral(RAVK_BENCH_SHARED_DATA_DIR "/okpd2014");
    // Without the data, only the installed classifier's lines are reported.
    if (!QFileInfo::exists(okpdDir + QStringLiteral("/OKPD.csv"))) {
        log << "# the real OKPD data is not present: " << okpdDir << Qt::endl;
        return;
    }
    const QString okpdPath = tempPath + QStringLiteral("/okpd-real.db");
    // The import writes a new file with the classifier's key, and the page size it returns is the
    // one used to open that file.
    const int okpdPage =
        admin::importClassifier(QStringLiteral("OKPD"), okpdDir, okpdPath, c.key).pageSize;
    // Captures okpdPath and okpdPage by reference, which holds because the opener is used only
    // inside this function.
    const SearchLineEngine::Opener openOkpd = [&](Database& db) {
        openClassifierFile(db, okpdPath, c.key, okpdPage, QStringLiteral("OKPD"));
    };
    const Built okpd = measureBuild(openOkpd, OKPD, QStringLiteral("OKPD"), runs);
    // A separate connection for the LIKE scan over the OKPD table.
    Database okpdDb;
    openOkpd(okpdDb);
    const QString okpdLike = QStringLiteral("молоко");
    keystrokeLines(QStringLiteral("searchline_okpd"), okpd.index, okpd, okpdQueries(), okpdLike,
                   likeScanMs(okpdDb, QStringLiteral("OKPD"), okpdLike, runs), runs, okpdPath,
                   c.key, okpdPage, QStringLiteral("OKPD"), tempPath, report, log);
}

} // namespace ravk::bench
