/*
 * Builds a generated ОКПД-like classifier in a temporary encrypted database and times the
 * reference features on it. generateCodes lays out the codes, TextGenerator fills each code's
 * include and exclude texts, and writeDatabase stores them. referenceScenarios then reopens the
 * file read-only and builds one ReferenceIndex over it. Against that single index it times the
 * finder, the rich text, the description grid, the viewer and the reverse lookup, and it compares
 * the index build with the floor that readOnly gives. The code list must outlive the text
 * generator, which keeps a reference to it.
 */
#include "refsbench.h"

#include "card/descriptiongrid.h"
#include "card/textviewer.h"
#include "classifier/classifiers.h"
#include "classifier/referencehtml.h"
#include "classifier/referenceindex.h"
#include "install/classifierdata.h"
#include "platform/db/database.h"
#include "platform/utf8.h"

#include <QTemporaryDir>
#include <ctime>
#include <random>
#include <stdexcept>

namespace ravk::bench
{

namespace
{

// The same key encrypts the file in writeDatabase and opens it again in referenceScenarios, so the
// two must match.
const QByteArray kKey = "refs-bench-key";

// Milliseconds of processor time this thread spent: on a shared machine the wall-clock time of a
// run also counts the other programs' turns.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds combined: 2 s and 500,000,000 ns give 2,500 ms.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Zero-padded to two digits, so 7 gives "07" and 42 stays "42"; every generated class and section
// number goes through it.
QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// ОКПД-shaped codes in code order: sections, then per class 5 groups, 5 subgroups each, 4 + 4
// below, 4 kinds and 2 subkinds, until `count` codes.
QStringList generateCodes(int count)
{
    // Reserved for the whole count; every loop below stops as soon as the count is reached, even
    // in the middle of a class.
    QStringList codes;
    codes.reserve(count);
    // The 21 letters A to U come first, so a count of 21 or less yields sections only.
    for (char s = 'A'; s <= 'U' && codes.size() < count; ++s)
        codes << QString(QLatin1Char(s));
    // A full class holds 1 + 5 × (1 + 5 × (1 + 4 × (1 + 4 × (1 + 4 × 3)))) = 5,331 codes, so 21
    // sections and 99 classes give at most 527,790 codes; a larger count returns only that many.
    for (int c = 1; c <= 99 && codes.size() < count; ++c) {
        const QString cls = two(c);
        codes << cls;
        for (int g = 1; g <= 5 && codes.size() < count; ++g) {
            const QString group = cls + QLatin1Char('.') + QString::number(g);
            codes << group;
            for (int s = 1; s <= 5 && codes.size() < count; ++s) {
                const QString sub = group + QString::number(s);
                codes << sub;
                for (int t = 1; t <= 4 && codes.size() < count; ++t) {
                    const QString klass = sub + QLatin1Char('.') + QString::number(t);
                    codes << klass;
                    for (int v = 1; v <= 4 && codes.size() < count; ++v) {
                        const QString sklass = klass + QString::number(v);
                        codes << sklass;
                        for (int w = 1; w <= 4 && codes.size() < count; ++w) {
                            // 01.11.11.110, then 01.11.11.111 and 01.11.11.112.
                            const QString kind =
                                sklass + QLatin1Char('.') + QString::number(w) + QLatin1Char('1');
                            // The code ending in 0 is appended without its own count check, so it
                            // can be the last code when the limit falls right after it.
                            codes << kind + QLatin1Char('0');
                            for (int x = 1; x <= 2 && codes.size() < count; ++x)
                                codes << kind + QString::number(x);
                        }
                    }
                }
            }
        }
    }
    return codes;
}

// Description texts in the manner of the real ones: lists of items, most with references (single
// codes, lists, ranges, codes that do not exist), and numbers that are no codes (quantities,
// percentages, standards, dates).
class TextGenerator
{
  public:
    // The seed is fixed, so every run writes the same texts and timings compare like with like.
    // The code list is held by reference and must not be empty for ref to pick from it.
    explicit TextGenerator(const QStringList& codes) : m_codes(codes), m_rng(20240611) {}

    // Drawn from the generated list, so the reference always resolves to an existing code.
    QString ref() { return m_codes[pick(0, static_cast<int>(m_codes.size()) - 1)]; }
    // A class followed by ".99.9", e.g. "42.99.9"; groups are numbered 1 to 5 only, so no
    // generated code has this shape and the reference names nothing.
    QString missing() { return two(pick(1, 99)) + QStringLiteral(".99.9"); }

    QString item()
    {
        static const QStringList nouns = {
            u("изделия прочие, не включенные в другие группировки"),
            u("услуги по ремонту и техническому обслуживанию оборудования"),
            u("части и принадлежности машин и оборудования"),
            u("продукция сельского хозяйства, выращиваемая в целях переработки"),
            u("работы строительные специализированные"),
        };
        const QString noun = nouns[pick(0, static_cast<int>(nouns.size()) - 1)];
        // Six equally likely shapes: case 0 names one code, 1 a list of three, 2 a range, 3
        // numbers that are no codes, 4 a standard with a date and a section, and 5 a missing code
        // beside a real one.
        switch (pick(0, 5)) {
        case 0:
            return u("- ") + noun + u(", см. ") + ref();
        case 1:
            return u("- ") + noun + u(", см. ") + ref() + u(", ") + ref() + u(" или ") + ref();
        case 2:
            return u("- ") + noun + u(", кроме указанных в группировках ") + ref() + u(" - ") +
                   ref();
        case 3:
            return u("- ") + noun + u(" массой не более ") + QString::number(pick(1, 99)) +
                   u(",5 кг и не менее ") + QString::number(pick(10, 95)) + u(" %");
        case 4:
            return u("- ") + noun + u(" по ГОСТ ") + QString::number(pick(10000, 39999)) +
                   u("-2015 от 21.02.2015, см. раздел ") + two(pick(1, 99));
        default:
            return u("- ") + noun + u(", см. ") + missing() + u(" и ") + ref();
        }
    }

    QString include()
    {
        QString text = u("Эта группировка включает:");
        // Two or three items per include text; exclude below takes one or two.
        for (int i = pick(2, 3); i > 0; --i)
            text += u(";\n") + item();
        return text;
    }
    QString exclude()
    {
        QString text = u("Эта группировка не включает:");
        for (int i = pick(1, 2); i > 0; --i)
            text += u(";\n") + item();
        return text;
    }
    // About `length` characters of items.
    QString description(int length)
    {
        QString text = u("Эта группировка включает:");
        // Stops only once the length is reached, so the text overshoots by up to one item: asking
        // for 4,000 gives at least 4,000 characters.
        while (text.size() < length)
            text += u(";\n") + item();
        return text;
    }

  private:
    // Both bounds are inclusive, so pick(0, 5) returns one of six values.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    const QStringList& m_codes;
    std::mt19937 m_rng;
};

struct Generated {
    // Sum of include and exclude lengths over all codes, used for the average in the log.
    qsizetype textChars = 0;
};

// Writes the classifier database as the installer does: encrypted, one row per code, an index
// on the code column.
Generated writeDatabase(const QString& path, const QStringList& codes, TextGenerator& texts)
{
    Generated g;
    Database db;
    // Laid out as the installer lays out classifier files: its page size, clustered by code.
    db.open(path, Database::Mode::Create, kKey, admin::FileLayout::standard().pageSize);
    // Writes do not wait for the disk; the file is only a scratch copy for this run.
    db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    db.exec(
        QStringLiteral("CREATE TABLE OKPD (K_O_D TEXT PRIMARY KEY, NUM_UR INTEGER, "
                       "REL_KOD TEXT, INTERPRET TEXT, Include TEXT, Exclude TEXT) WITHOUT ROWID"));
    // One transaction around all inserts, so the rows are committed once rather than one at a
    // time.
    db.exec(QStringLiteral("BEGIN"));
    {
        // The statement lives in its own block, so it is destroyed before COMMIT runs.
        Statement st(db, QStringLiteral("INSERT INTO OKPD VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        for (const QString& code : codes) {
            const QString include = texts.include();
            const QString exclude = texts.exclude();
            g.textChars += include.size() + exclude.size();
            // Reset before binding, so the one prepared statement is reused for every row.
            st.reset();
            st.bind(1, code);
            // NUM_UR is 1 and REL_KOD is empty for every code; only the code, its name and its
            // texts vary.
            st.bind(2, 1);
            st.bind(3, QString());
            st.bind(4, u("Продукция ") + code);
            st.bind(5, include);
            st.bind(6, exclude);
            st.step();
        }
    }
    db.exec(QStringLiteral("COMMIT"));
    return g;
}

// The floor of the build: the same two statements, every text read into a string, nothing
// scanned.
void readOnly(const Database& db)
{
    qsizetype chars = 0;
    {
        // First the code list in code order, then every row with columns 0, 4 and 5: the code, the
        // include text and the exclude text.
        Statement st(db, QStringLiteral("SELECT K_O_D FROM OKPD ORDER BY K_O_D"));
        while (st.step())
            chars += st.value(0).toString().size();
    }
    Statement st(db, QStringLiteral("SELECT * FROM OKPD"));
    while (st.step()) {
        chars += st.value(0).toString().size();
        chars += st.value(4).toString().size() + st.value(5).toString().size();
    }
    // Summing the lengths keeps every read in use, and a zero sum means the database holds no
    // rows.
    if (chars == 0)
        throw std::runtime_error("the generated classifier is empty");
}

} // namespace

void referenceScenarios(int codes, int runs, Report& report, QTextStream& log)
{
    // The folder and the database in it are removed when dir is destroyed at the end of the
    // function.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString path = dir.filePath(QStringLiteral("okpd-refs.db"));

    log << "# refs: generating " << codes << " codes with descriptions..." << Qt::endl;
    const QStringList generated = generateCodes(codes);
    TextGenerator texts(generated);
    const Generated g = writeDatabase(path, generated, texts);
    // Average per code: include plus exclude characters divided by the number of codes written.
    log << "# refs: " << generated.size() << " codes, " << g.textChars / generated.size()
        << " characters of description per code on average" << Qt::endl;

    Database db;
    db.open(path, Database::Mode::ReadOnly, kKey, admin::FileLayout::standard().pageSize);

    std::vector<double> builds;
    std::vector<double> buildsCpu;
    std::vector<double> floors;
    std::vector<double> floorsCpu;
    ReferenceIndex index;
    // Each run times the floor and then the build, in wall time and in this thread's processor
    // time; the report takes the medians over the runs.
    for (int r = 0; r < runs; ++r) {
        double cpu = threadCpuMs();
        floors.push_back(timeMs([&] { readOnly(db); }));
        floorsCpu.push_back(threadCpuMs() - cpu);
        // Cleared before every build, so each one indexes from empty; the index left by the last
        // run serves the rest of the function.
        index.clear();
        cpu = threadCpuMs();
        builds.push_back(timeMs([&] { index.build(db, OKPD, QStringLiteral("OKPD")); }));
        buildsCpu.push_back(threadCpuMs() - cpu);
    }
    // The build median is set against the floor median with a 2,000 ms limit; the note gives the
    // code and link counts of the final index.
    report.limitLine(QStringLiteral("refs: reverse index build"), median(builds), median(floors),
                     2000.0,
                     QStringLiteral("%1 codes, %2 links; processor time %3 ms (floor %4 ms); "
                                    "floor: the same statements, texts read, nothing scanned")
                         .arg(index.finder().codes().size())
                         .arg(index.linkCount())
                         .arg(median(buildsCpu), 0, 'f', 0)
                         .arg(median(floorsCpu), 0, 'f', 0));

    // One long description: the longest real ones run to about 4,000 characters.
    const QString description = texts.description(4000);
    // Shared by the find, grid, viewer and lookup loops, so each of those medians is taken over
    // 200 timings.
    const int calls = 200;
    std::vector<double> finds;
    qsizetype found = 0;
    for (int c = 0; c < calls; ++c) {
        finds.push_back(timeMs([&] {
            const QList<CodeReference> refs = index.finder().find(description);
            // Only the last call's count reaches the report; every call searches the same text.
            found = refs.size();
            // An empty rich text stops the run, so a call that produced nothing is not reported as
            // fast.
            if (referencesHtml(description, refs).isEmpty())
                throw std::runtime_error("no rich text");
        }));
    }
    report.limitLine(QStringLiteral("refs: links in one description"), median(finds), -1, 5.0,
                     QStringLiteral("%1 characters, %2 links; find and rich text, median of %3")
                         .arg(description.size())
                         .arg(found)
                         .arg(calls));

    // Descriptions of many one-letter words that are connectors of a list ("и", "а"), many of
    // them also a section letter ("А"): every such letter asks for its context, which lies
    // before all the connectors. The time must grow with the text, not with its square.
    {
        // Takes entry (w × 7) mod 10 from the pool. Because 7 and 10 share no factor, every ten
        // words pass through all ten entries: w = 0, 1 and 2 give entries 0, 7 and 4. The trailing
        // "см. 01.11" gives the text one real reference.
        const auto letters = [](int words) {
            static const QStringList pool = {u("А"), u("и"), u("А,"), u("а"),   u("А"),
                                             u("И"), u("А"), u("и"),  u("А -"), u("а")};
            QString text = u("Текст ");
            for (int w = 0; w < words; ++w)
                text += pool[(w * 7) % pool.size()] + QLatin1Char(' ');
            return text + u("см. 01.11");
        };
        double smallMs = 0;
        // The 5,000-word text runs first, so its median is already in smallMs when the 50,000-word
        // line is written.
        for (const int words : {5000, 50000}) {
            const QString text = letters(words);
            std::vector<double> times;
            for (int c = 0; c < 5; ++c)
                times.push_back(timeMs([&] { found = index.finder().find(text).size(); }));
            const double ms = median(times);
            if (words == 5000) {
                smallMs = ms;
                continue;
            }
            report.limitLine(QStringLiteral("refs: 50,000 one-letter words"), ms, -1, 20.0,
                             QStringLiteral("%1 characters, %2 links; 5,000 words: %3 ms "
                                            "(linear: a tenth), median of 5")
                                 .arg(text.size())
                                 .arg(found)
                                 .arg(smallMs, 0, 'f', 2));
        }
    }

    // The description grid on a cursor move: both rows get a long description of the next code,
    // their links are found and laid out, and the grid is painted.
    {
        DescriptionGrid grid;
        // Uses the ОКПД card layout and titles; the height comes from that layout and the width is
        // fixed at 1,100.
        grid.applyLayout(cardLayout(OKPD));
        grid.setTitles(descriptionTitles(OKPD));
        grid.resize(1100, grid.layoutHeight());
        grid.show();
        std::vector<QString> pool;
        // 64 different long texts, so a row never shows the same description on two consecutive
        // moves.
        for (int i = 0; i < 64; ++i)
            pool.push_back(texts.description(4000));
        const CodeReferenceFinder* finder = &index.finder();
        size_t next = 0;
        const auto move = [&] {
            // Row 0 gets pool[next] and row 1 gets pool[next + 1]: 0 and 1 on the first move, 1
            // and 2 on the next, wrapping after 64.
            grid.setDescription(0, pool[next % pool.size()], finder);
            grid.setDescription(1, pool[(next + 1) % pool.size()], finder);
            ++next;
            // repaint paints at once instead of queuing an update, so the paint falls inside the
            // timed call.
            grid.viewport()->repaint();
        };
        // Eight untimed moves come first, so first-use costs stay out of the medians.
        for (int c = 0; c < 8; ++c)
            move();
        std::vector<double> moves;
        for (int c = 0; c < calls; ++c)
            moves.push_back(timeMs(move));
        // A first row with no laid-out links means the finder's results never reached the grid, so
        // the times would not measure link layout.
        if (grid.linkedCodes(0).isEmpty())
            throw std::runtime_error("no links in the description grid");
        report.limitLine(
            QStringLiteral("refs: description grid move"), median(moves), -1, 5.0,
            QStringLiteral("two rows of %1 characters, %2 links laid out in the first; find, lay "
                           "out and paint, median of %3")
                .arg(pool.front().size())
                .arg(grid.linkedCodes(0).size())
                .arg(calls));

        // A description viewer open beside it: the whole text with its links, and the codes
        // naming the shown one (shown for comparison; the viewer is not redrawn here).
        TextViewer viewer(QStringLiteral("TTextView1"), nullptr);
        viewer.show();
        const QStringList& codes = index.finder().codes();
        std::vector<double> views;
        for (int c = 0; c < calls; ++c) {
            const QString& text = pool[static_cast<size_t>(c) % pool.size()];
            // A stride of 7,919 through the code list spreads the 200 picks across the classifier
            // rather than over adjacent codes.
            const QString& code = codes[(c * 7919) % codes.size()];
            views.push_back(timeMs([&] {
                // The finder runs inside the timed call, so its cost is part of each viewer time.
                viewer.setViewerText(code, text, finder->find(text),
                                     referrersHtml(index.referrers(code)));
            }));
        }
        // No limit is set for this line; the figure is only for comparison.
        report.infoLine(QStringLiteral("refs: description viewer move"), median(views),
                        QStringLiteral("%1 characters with their links and the line of the "
                                       "codes naming the code, median of %2")
                            .arg(pool.front().size())
                            .arg(calls));
    }

    // The most named code gives the longest line: what a cursor move onto it costs.
    QString most;
    // Starting at -1 makes the first code win even when no code is named at all; ties keep the
    // earliest code in the finder's order.
    qsizetype mostCount = -1;
    for (const QString& code : index.finder().codes()) {
        const qsizetype n = index.referrers(code).size();
        if (n > mostCount) {
            most = code;
            mostCount = n;
        }
    }
    std::vector<double> lookups;
    for (int c = 0; c < calls; ++c) {
        lookups.push_back(timeMs([&] {
            // An empty line counts as an error only when the code has referrers.
            if (referrersHtml(index.referrers(most)).isEmpty() && mostCount > 0)
                throw std::runtime_error("no referrers line");
        }));
    }
    report.limitLine(QStringLiteral("refs: codes naming one code"), median(lookups), -1, 5.0,
                     QStringLiteral("%1 named by %2 codes; lookup and its line, median of %3")
                         .arg(most)
                         .arg(mostCount)
                         .arg(calls));
}

} // namespace ravk::bench
