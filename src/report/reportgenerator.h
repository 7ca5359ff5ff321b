#pragma once

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "reportquery.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace ravk
{

class Prompter;
class StatusSink;

// The texts of a report generation.
QString reportWaitText(); // "Формируется отчет. Ждите..."
QString emptyReportText(); // "Отчет пустой... Проверьте Ваши установки."
QString reportQueryFailedText(); // "Операции с таким большим списком невозможны..."
QString reportTooLargeText(); // the row limit of a sheet
// Where the written workbook is, for the status bar: "Отчет записан: <path>".
QString reportWrittenText(const QString& path);
// What the user reads when no program will open the written workbook; the path goes under it,
// with a button that opens the folder.
QString reportNotOpenedText();
QString reportOpenFolderCaption(); // "Открыть папку"
// When the desktop cannot open the folder either: the path goes under it, to be copied.
QString folderNotOpenedText();
// A workbook that could not be written: the text names the reason (`systemError`, the error
// number the system gave, 0 when unknown; `detail` is the writer's own message for that case).
QString reportWriteFailedText(int systemError, const QString& detail);

// The most records a report holds: a sheet's rows less the heading row and one more.
inline constexpr int kMaxReportRecords = 1048574;
bool exceedsReportRows(qint64 records);

// "<table>_<yyyy-MM-dd>_<HH-mm-ss>.xlsx", e.g. "OKPD_2026-12-13_14-05-09.xlsx"; a number
// `attempt` from 2 on goes before the extension ("..._14-05-09_2.xlsx").
QString reportFileName(const QString& table, const QDateTime& at, int attempt = 1);

// The report generation: selects the report rows, writes them as a workbook file into the given
// folder (the user's) and tells the user through the prompter when it cannot. While it runs it
// shows the wait cursor, the waiting text and the progress; all three are taken back on every way
// out.
class ReportGenerator
{
  public:
    enum class Outcome {
        Written,     // path holds the new workbook
        Empty,       // no rows (the user was told)
        TooLarge,    // more rows than a sheet holds (the user was told)
        FolderError, // the folder is missing or takes no file (the user was told)
        WriteFailed, // writing failed (the user was told); nothing was left behind; error is
                     // for the error log
    };
    struct Result {
        Outcome outcome = Outcome::Empty;
        QString path; // the workbook, also the one that could not be written
        QString error;
    };

    explicit ReportGenerator(Prompter& prompter, StatusSink* status = nullptr);

    // "Сформировать отчет": the rows of `input` from `db`, written to a new file in
    // `folder`.
    Result generate(const Database& db, const ReportInput& input, const QString& folder);

    // Fills `query` with the report rows: the working list itself when the whole-list test
    // holds and all codes are chosen, otherwise the rows of the report statement. A statement
    // the database refuses is reported to the user and leaves `query` empty. True when there
    // is at least one row.
    bool OpenReportQuery(const Database& db, const ReportInput& input, RecordSet& query);

    // The number of rows of the latest report whose query was not empty; 0 before that.
    int ReportRowCount() const { return m_reportRowCount; }

    // The clock that names the files (tests fix it).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

  private:
    Result write(const RecordSet& rows, const ReportInput& input, const QString& folder);

    Prompter& m_prompter;
    StatusSink* m_status;
    int m_reportRowCount = 0;
    std::function<QDateTime()> m_now;
};

} // namespace ravk
