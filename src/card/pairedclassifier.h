#pragma once

#include "classifier/productactivity.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ravk
{

class Database;

// The row of the description grid that names the other classifier of the pair ОКПД2 - ОКВЭД2:
// for a product its activity, for an activity its products. Its text is one link, which opens
// the other classifier in a second copy of the program.
struct PairedRow {
    QString title;
    QString text;
    bool linked = false; // false: the text is plain (no products to list)
    QString table;       // the classifier the link opens
    QString code;        // ОКВЭД2: the code that becomes current there
    QStringList codes;   // ОКПД2: the working list it gets
};

// "1 группировка", "2 группировки", "5 группировок", "11 группировок", "21 группировка".
QString groupCountText(int count);

// The other classifier of the pair, read through a connection of its own that opens when the
// first code asks for it. Whatever keeps the row away is decided once per classifier: the other
// one not installed (said nowhere), its database not opening or an edition that does not match
// (one line in the error log each).
class PairedClassifier
{
  public:
    // Whether `classifier` has a pair at all.
    static bool hasPair(int classifier);

    // The row for the code `code` at `level` of the classifier `classifier` whose connection is
    // `own`; none when the row is not shown at all. The registry gives the other one's path and
    // the key. A code above the group level gives a row with no text.
    std::optional<PairedRow> rowFor(const Database& own, int classifier, const QString& code,
                                    int level);
    // Whether the row is shown for `classifier` (decided on the first rowFor()).
    bool available(int classifier) const { return m_classifier == classifier && m_ready; }

  private:
    bool prepare(const Database& own, int classifier);

    int m_classifier = -1;
    bool m_ready = false;
    ProductActivityMap m_map;
};

// The arguments of the second copy for `row`: "-c OKVED --code CODE", or "-c OKPD --codes FILE"
// with the codes written one a line to FILE in `workFolder`. Empty, with `error` saying why, when
// the file cannot be written.
QStringList pairedCopyArguments(const PairedRow& row, const QString& workFolder, QString* error);

} // namespace ravk
