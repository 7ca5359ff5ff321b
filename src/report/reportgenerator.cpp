/*
 * Builds an .xlsx report from either a clone of the working list or a database query, one workbook
 * row per record after a heading row, in a new file in the report folder. generate shows the
 * waiting text, opens the rows, refuses empty or oversized results and passes the rows to write.
 * write checks the folder, finds a free timestamped name, streams the rows while updating
 * progress, and turns each WorkbookError into a message and an Outcome. m_reportRowCount keeps the
 * record count of the last rows opened.
 */
#include "reportgenerator.h"

#include "platform/config/errorlog.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "platform/xlsx/workbook.h"
#include "worklist/codeset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <optional>

namespace ravk
{

namespace
{

// How many numbered names are tried when files of the same second already exist.
constexpr int kMaxNameAttempts = 1000;

// cleanPath drops "." and ".." parts and repeated separators before the separators are made native
// for the message.
QString folderText(const QString& folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

WorkbookLayout layoutOf(const ReportChoices& choices)
{
    WorkbookLayout l;
    // Any paper format other than A3 is written as A4.
    l.paper = choices.page.format == PaperFormat::A3 ? WorkbookLayout::Paper::A3
                                                     : WorkbookLayout::Paper::A4;
    l.landscape = choices.page.orientation == PageOrientation::Landscape;
    l.marginMm = choices.page.marginMm;
    l.cellBorders = choices.page.tableBorder;
    l.pageNumbers = choices.page.pageNumbers;
    l.repeatFirstRow = choices.page.pageTitle;
    for (const QString& w : choices.widths) {
        bool ok = false;
        const double width = w.toDouble(&ok);
        l.columnWidths.push_back(ok ? width : 0.0);
    }
    l.sheetName = u("Отчет");
    return l;
}

// One line of the report text (CR LF included) as one row of cells, split at its TABs.
void writeLine(Workbook& book, const QString& line)
{
    // The line must end with CR LF; chopped(2) removes them. For example, "A\tB\r\n" becomes the
    // two cells "A" and "B".
    book.writeRow(QStringView(line).chopped(2).split(QLatin1Char('\t')));
}

// A set text that does not have the code set form never reaches a statement.
QString checkedSet(const QString& set, const char* which)
{
    // A text that is not a valid code set is logged and replaced by an empty set, so the statement
    // is still built.
    if (isValidCodeSet(set))
        return set;
    appendErrorLog(QStringLiteral("Report: the %1 set is not a code set text; taken as empty")
                       .arg(QLatin1String(which)));
    return QString();
}

} // namespace

QString reportWaitText()
{
    return u("Формируется отчет. Ждите...");
}

QString emptyReportText()
{
    return u("Отчет пустой... Проверьте Ваши установки.");
}

QString reportQueryFailedText()
{
    return u("Операции с таким большим списком невозможны...");
}

QString reportTooLargeText()
{
    return u("Excel не может работать с отчетами из более чем 1048576 строк.");
}

QString reportWrittenText(const QString& path)
{
    return u("Отчет записан: ") + QDir::toNativeSeparators(path);
}

QString reportNotOpenedText()
{
    return u("Отчет записан в файл, но программа для открытия электронных таблиц (.xlsx) не "
             "назначена. Откройте файл из его папки:");
}

QString reportOpenFolderCaption()
{
    return u("Открыть папку");
}

QString folderNotOpenedText()
{
    return u("Открыть папку не удалось: на компьютере не назначена программа для просмотра "
             "папок. Путь к папке можно скопировать отсюда:");
}

// Known errno values get a plain reason. For example, ENOSPC and EDQUOT both say the disk is full,
// and any other value, 0 included, shows the writer's detail text in parentheses.
QString reportWriteFailedText(int systemError, const QString& detail)
{
    QString reason;
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        reason = u("на диске недостаточно места");
        break;
    case EACCES:
    case EPERM:
        reason = u("нет прав на запись в папку");
        break;
    case EROFS:
        reason = u("диск доступен только для чтения");
        break;
    case EIO:
        reason = u("ошибка чтения или записи диска");
        break;
    default:
        reason = u("ошибка записи (%1)").arg(detail);
        break;
    }
    return u("Отчет не записан: %1.").arg(reason);
}

// The limit itself is allowed; only a count above kMaxReportRecords is refused.
bool exceedsReportRows(qint64 records)
{
    return records > kMaxReportRecords;
}

// Attempt 1 gets no suffix, so the first file is named "table_timestamp.xlsx", and attempt 3 gives
// "table_timestamp_3.xlsx". The timestamp uses hyphens and an underscore, with no colons.
QString reportFileName(const QString& table, const QDateTime& at, int attempt)
{
    QString name = table + QLatin1Char('_') + at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    if (attempt > 1)
        name += QLatin1Char('_') + QString::number(attempt);
    return name + QStringLiteral(".xlsx");
}

// The clock defaults to the current time and is read once per written report.
ReportGenerator::ReportGenerator(Prompter& prompter, StatusSink* status)
    : m_prompter(prompter), m_status(status), m_now([] { return QDateTime::currentDateTime(); })
{
}

// The query is reset first, so every false return leaves it empty. A missing working list gives
// false. A database error shows its own message and also returns false, so generate then adds the
// empty-report message.
bool ReportGenerator::OpenReportQuery(const Database& db, const ReportInput& input,
                                      RecordSet& query)
{
    query = RecordSet();
    if (reportUsesWorkingList(input)) {
        if (input.workingList)
            query = input.workingList->clone();
        return !query.isEmpty();
    }
    ReportInput checked = input;
    checked.unmarkedSet = checkedSet(input.unmarkedSet, "unmarked");
    checked.markedSet = checkedSet(input.markedSet, "marked");
    try {
        query = db.query(reportStatement(checked));
    } catch (const DatabaseError&) {
        query = RecordSet();
        m_prompter.error(reportQueryFailedText());
    }
    return !query.isEmpty();
}

ReportGenerator::Result ReportGenerator::generate(const Database& db, const ReportInput& input,
                                                  const QString& folderPath)
{
    WaitGuard wait(m_status, reportWaitText());
    // Resets the progress to 0 on every way out of generate, thrown exceptions included.
    const auto resetProgress = qScopeGuard([this] {
        if (m_status)
            m_status->setProgress(0);
    });
    // Let the waiting text show before the work starts; the user cannot act meanwhile.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    RecordSet query;
    if (!OpenReportQuery(db, input, query)) {
        m_prompter.message(emptyReportText());
        return {Outcome::Empty, {}, {}};
    }
    // Stored before the size check, so the count is kept even for a report that is refused as too
    // large.
    m_reportRowCount = query.recordCount();
    if (exceedsReportRows(m_reportRowCount)) {
        m_prompter.error(reportTooLargeText());
        return {Outcome::TooLarge, {}, {}};
    }
    return write(query, input, folderPath);
}

// The folder is checked before any file is made, and an empty path and a missing folder each get
// their own message.
ReportGenerator::Result ReportGenerator::write(const RecordSet& rows, const ReportInput& input,
                                               const QString& folderPath)
{
    if (folderPath.isEmpty()) {
        const QString text = u("Папка для отчетов не задана. Отчет не записан.");
        m_prompter.error(text);
        return {Outcome::FolderError, {}, text};
    }
    if (!QFileInfo(folderPath).isDir()) {
        const QString text =
            u("Папка для отчетов «%1» не найдена. Отчет не записан.").arg(folderText(folderPath));
        m_prompter.error(text);
        return {Outcome::FolderError, {}, text};
    }

    const QDir folder(folderPath);
    const QDateTime at = m_now();
    const WorkbookLayout layout = layoutOf(input.choices);
    std::optional<Workbook> book;
    try {
        // Only an Exists error moves on to the next numbered name. Any other WorkbookError leaves
        // the loop and is handled by the outer catch. After 1000 taken names, book stays empty.
        for (int attempt = 1; !book && attempt <= kMaxNameAttempts; ++attempt) {
            try {
                book.emplace(folder.filePath(reportFileName(input.table, at, attempt)), layout);
            } catch (const WorkbookError& e) {
                if (e.kind() != WorkbookError::Kind::Exists)
                    throw;
            }
        }
        if (!book) {
            const QString text =
                u("Папка для отчетов «%1»: нет свободного имени для отчета. Отчет не "
                  "записан.")
                    .arg(folderText(folderPath));
            m_prompter.error(text);
            return {Outcome::FolderError, {}, text};
        }
    } catch (const WorkbookError& e) {
        const int why = e.systemError();
        // A create failure that is not a full disk is reported as a folder-permission problem.
        // ENOSPC and EDQUOT fall through to the write-failed text, which names the disk as full.
        if (e.kind() == WorkbookError::Kind::CannotCreate && why != ENOSPC && why != EDQUOT) {
            m_prompter.error(u("Невозможно создать файл отчета в папке «%1». Проверьте, "
                               "что в папку разрешена запись.")
                                 .arg(folderText(folderPath)));
            return {Outcome::FolderError, {}, e.message()};
        }
        // The folder's path goes along as the message's detail.
        m_prompter.error(reportWriteFailedText(why, e.message()), folderText(folderPath));
        return {Outcome::WriteFailed, {}, e.message()};
    }

    const QString path = book->path();
    try {
        const ReportRowBuilder builder(input.choices, rows);
        writeLine(*book, builder.headingLine());
        const int n = rows.recordCount();
        // Starting at -1 makes the first percent always differ, so the first row always reports
        // progress.
        int shown = -1;
        for (int i = 0; i < n; ++i) {
            writeLine(*book, builder.BuildReportRow(i));
            // Computed in 64 bits so (i + 1) × 100 cannot overflow. With n = 3 the rows give 33,
            // 66 and 100, and only changed values reach the status, so there are at most 101
            // updates.
            const int percent = static_cast<int>(static_cast<qint64>(i + 1) * 100 / n);
            if (percent != shown && m_status) {
                m_status->setProgress(percent);
                shown = percent;
            }
        }
        // The cut-cell figures are read before close.
        const int cut = book->cutCells();
        const int cutRow = book->firstCutRow();
        const int cutColumn = book->firstCutColumn();
        book->close();
        if (cut > 0)
            appendErrorLog(QStringLiteral("Report %1: %2 cell(s) longer than %3 characters cut, "
                                          "marked with an ellipsis; the first at row %4, column %5")
                               .arg(path)
                               .arg(cut)
                               .arg(Workbook::kMaxCellChars)
                               .arg(cutRow)
                               .arg(cutColumn));
        return {Outcome::Written, path, {}};
    } catch (const WorkbookError& e) {
        // The writer has removed what it wrote.
        book.reset();
        // The path is returned even on failure, so the caller knows which file was being written.
        m_prompter.error(reportWriteFailedText(e.systemError(), e.message()),
                         QDir::toNativeSeparators(path));
        return {Outcome::WriteFailed, path, e.message()};
    }
}

} // namespace ravk
