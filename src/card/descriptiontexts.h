#pragma once

#include <QString>
#include <QStringList>

namespace ravk
{

class Database;
class RecordSet;

// The texts of the description grid for row `row` of the working list `rows` (which carries every
// column of the classifier table `table`), one per grid row, in grid order:
//   OKDP: none;
//   OKP: the 5th to 8th columns, trimmed; EKPS: the 5th to 7th columns, trimmed;
//   OKDP_VD, OKVED, OKOF, OKPD: the 5th and 6th columns; OKONX, OKZ, TNVD, ENAO, TNVDR: the 5th;
//   OK_P, OK_D: row 0 the second column of the handbook issue (OK_P) or category (OK_D) row of the
//   side table, row 1 the second and third columns of the occupation row joined by " - ".
// Texts come from the row already read, so only OK_P and OK_D run statements (two of them). A
// column the row lacks gives an empty text. An OK_P / OK_D code with fewer than two spaces has no
// handbook key: row 0 is empty and no issue statement runs. A side table the database lacks
// gives empty texts (see sideTableRows).
QStringList descriptionTexts(const Database& db, int classifier, const QString& table,
                             const RecordSet& rows, int row);

// Rows of a side-table statement. Side tables hold extra texts only (units, handbook issues,
// occupation codes): when the database refuses the statement (a classifier installed without
// the table) there is simply no extra text. The refusal goes to the error log, so that a level
// move or a cursor move always completes.
RecordSet sideTableRows(const Database& db, const QStringList& lines);

} // namespace ravk
