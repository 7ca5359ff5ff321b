// The context search statement, run on a small table. The first byte chooses the checked items,
// the method and a search among found codes; the first line is the typed text, the lines after it
// the names and descriptions of the rows. The statement always runs, and finds exactly the codes
// whose checked texts contain the searched text (letters compared after case folding), as a plain
// substring search does.
#include "search/contextsearch.h"

#include "classifier/classifiers.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <exception>

using namespace ravk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static Database db = [] {
        Database d;
        d.openMemory();
        d.exec(QStringLiteral("CREATE TABLE OKVED(K_O_D TEXT, NUM_UR INTEGER, REL_KOD TEXT, "
                              "INTERPRET TEXT, GROUP_NAME TEXT, ISKL TEXT)"));
        return d;
    }();
    const unsigned options = data[0];
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))
            .split(QLatin1Char('\n'));
    // The window searches only a text of three characters or more.
    if (!canSearchText(lines.value(0)))
        return 0;

    // Up to eight rows, each with a name and a description.
    db.exec(QStringLiteral("DELETE FROM OKVED"));
    struct Texts {
        QString code, name, description;
    };
    std::vector<Texts> rows;
    for (qsizetype i = 1; i < lines.size() && rows.size() < 8; i += 2) {
        const QString code = QString::number(rows.size() + 1);
        rows.push_back({code, lines[i], lines.value(i + 1)});
        Statement insert(db, QStringLiteral("INSERT INTO OKVED VALUES (?1, 1, '', ?2, ?3, NULL)"));
        insert.bind(1, code);
        insert.bind(2, rows.back().name);
        insert.bind(3, rows.back().description);
        insert.step();
    }

    ContextSearchRequest r;
    r.table = QStringLiteral("OKVED");
    r.classifier = OKVED;
    r.checks = {(options & 1) != 0 || (options & 2) == 0, (options & 2) != 0, false, false, false};
    r.method = (options & 4) ? SearchMethod::Intersection : SearchMethod::Union;
    r.inFound = (options & 8) != 0;
    r.unmarkedSet = QStringLiteral("('1','3','5')");
    r.text = searchTextOf(lines.value(0));

    QStringList found;
    try {
        const RecordSet result = db.query(contextSearchStatement(r));
        for (int i = 0; i < result.recordCount(); ++i)
            found << result.textAt(i, 0);
    } catch (const std::exception&) {
        std::abort(); // no text makes the statement fail
    }

    const QString needle = r.text.toCaseFolded();
    QStringList expected;
    for (const Texts& row : rows) {
        if (r.inFound && !r.unmarkedSet.contains(QLatin1Char('\'') + row.code + QLatin1Char('\'')))
            continue;
        const bool inName = r.checks[MSRGroup] && row.name.toCaseFolded().contains(needle);
        const bool inDescription =
            r.checks[MSRDescription] && row.description.toCaseFolded().contains(needle);
        const bool hit =
            r.method == SearchMethod::Union
                ? inName || inDescription
                : (inName || !r.checks[MSRGroup]) && (inDescription || !r.checks[MSRDescription]);
        if (hit)
            expected << row.code;
    }
    if (found != expected)
        std::abort();
    return 0;
}
