// A publisher's table: the dialect sniffed, the columns guessed and the codes placed by the rules
// of each classifier that has them. Whatever the bytes, the rules give a hierarchy the program can
// read: every level from 1 to 9, every parent there and above its child.
#include "classifier/classifiers.h"
#include "install/adminerror.h"
#include "install/classifierdata.h"
#include "install/columnmapping.h"
#include "install/csvsniffer.h"
#include "install/hierarchyrules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace ravk;
using namespace ravk::admin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CsvDialect dialect = sniffCsvDialect(bytes, false);
    const CsvRecords records = parseCsvRecords(bytes, dialect);
    std::vector<TableRow> rows;
    for (size_t i = 0; i < records.records.size(); ++i)
        rows.push_back({records.lines[i], records.records[i]});

    for (const int classifier : {OKVED, OKPD, OKDP, TNVDR}) {
        const HierarchyRules* rules = HierarchyRules::of(classifier);
        TableLayout layout;
        try {
            layout = guessTableLayout(rows, classifier, QStringLiteral("t.csv"));
        } catch (const AdminError&) {
            continue;
        }
        if (layout.columns.code < 0 || layout.columns.name < 0 ||
            layout.columns.code == layout.columns.name)
            std::abort();
        std::vector<PublisherRow> placedRows;
        for (size_t r = static_cast<size_t>(layout.firstDataRow); r < rows.size(); ++r) {
            PublisherRow row{rows[r].line,
                             rows[r].cells.value(layout.columns.code),
                             rows[r].cells.value(layout.columns.name),
                             {}};
            for (const TextColumnWords& c : rules->textColumnWords())
                row.texts << rows[r].cells.value(layout.columns.textColumn(c.column));
            placedRows.push_back(std::move(row));
        }
        const PlacedCodes placed = rules->place(placedRows, QStringLiteral("t.csv"));
        ClassifierData data;
        data.table = tableNameAt(classifier);
        data.columns = QStringList{QStringLiteral("K_O_D"), QStringLiteral("NUM_UR"),
                                   QStringLiteral("REL_KOD"), QStringLiteral("INTERPRET")};
        for (const TextColumnWords& c : rules->textColumnWords())
            data.columns << c.column;
        data.rows = placed.rows;
        data.lines = placed.lines;
        // A code given twice is the checker's to report (and its children may then hang from the
        // other copy); without one, nothing may be wrong.
        const std::vector<Violation> violations = validateClassifierData(data);
        const bool twice =
            std::any_of(violations.begin(), violations.end(), [](const Violation& v) {
                return v.reason.contains(QStringLiteral("повторяется"));
            });
        if (!twice && !violations.empty())
            std::abort();
    }
    return 0;
}
