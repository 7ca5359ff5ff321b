#include "workbook.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <xlsxwriter.h>

namespace ravk
{

namespace
{

// The built-in number format "@": the cell holds text and is never read as a number, a date or
// a formula.
constexpr int kTextFormat = 49;
constexpr uint8_t kPaperA3 = 8;
constexpr uint8_t kPaperA4 = 9;

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The file format reads "_xHHHH_" inside a text as the character HHHH, and the library writes
// control characters that way; a literal "_xHHHH_" of the value keeps its underscore through the
// format's own escape "_x005F_". The result holds at most `limit` characters, cut neither inside
// an escape nor inside a surrogate pair.
QString cellText(QStringView text, qsizetype limit)
{
    const QString underscore = QStringLiteral("_x005F_");
    QString out;
    out.reserve(std::min(text.size(), limit));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == QLatin1Char('_') && i + 6 < text.size() &&
                            text[i + 1] == QLatin1Char('x') && isHex(text[i + 2]) &&
                            isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) &&
                            text[i + 6] == QLatin1Char('_');
        const qsizetype width = escape ? underscore.size()
                                : text[i].isHighSurrogate() && i + 1 < text.size() ? 2
                                                                                   : 1;
        if (out.size() + width > limit)
            break;
        if (escape) {
            out += underscore;
        } else {
            out += text.sliced(i, width);
            i += width - 1;
        }
    }
    return out;
}

QString libraryMessage(int code)
{
    return QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(code)));
}

} // namespace

Workbook::Workbook(const QString& path, const WorkbookLayout& layout) : m_path(path)
{
    // The file is made here, exclusively, so that an existing file is never replaced and a
    // folder that cannot take it is known before any row is written.
    QFile reserve(path);
    if (!reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path))
            throw WorkbookError(WorkbookError::Kind::Exists,
                                QStringLiteral("%1: the file exists").arg(path));
        throw WorkbookError(WorkbookError::Kind::CannotCreate,
                            QStringLiteral("%1: %2").arg(path, reserve.errorString()));
    }
    reserve.close();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    m_book = workbook_new_opt(file.constData(), &options);
    if (!m_book) {
        QFile::remove(path);
        throw WorkbookError(WorkbookError::Kind::Write,
                            QStringLiteral("%1: cannot start the workbook").arg(path));
    }
    const QByteArray sheetName = layout.sheetName.toUtf8();
    m_sheet = workbook_add_worksheet(m_book, sheetName.isEmpty() ? nullptr : sheetName.constData());
    m_format = workbook_add_format(m_book);
    if (!m_sheet || !m_format) {
        discard();
        throw WorkbookError(WorkbookError::Kind::Write,
                            QStringLiteral("%1: cannot add the sheet").arg(path));
    }
    format_set_num_format_index(m_format, kTextFormat);
    if (layout.cellBorders)
        format_set_border(m_format, LXW_BORDER_THIN);

    worksheet_set_paper(m_sheet, layout.paper == WorkbookLayout::Paper::A3 ? kPaperA3 : kPaperA4);
    if (layout.landscape)
        worksheet_set_landscape(m_sheet);
    else
        worksheet_set_portrait(m_sheet);
    const double inches = layout.marginMm / 25.4;
    worksheet_set_margins(m_sheet, inches, inches, inches, inches);
    lxw_error err = LXW_NO_ERROR;
    if (layout.pageNumbers)
        err = worksheet_set_footer(m_sheet, "&C&P");
    if (err == LXW_NO_ERROR && layout.repeatFirstRow)
        err = worksheet_repeat_rows(m_sheet, 0, 0);
    for (size_t c = 0; err == LXW_NO_ERROR && c < layout.columnWidths.size(); ++c) {
        if (layout.columnWidths[c] > 0 && c < static_cast<size_t>(kMaxColumns)) {
            const auto col = static_cast<lxw_col_t>(c);
            err = worksheet_set_column(m_sheet, col, col, layout.columnWidths[c], nullptr);
        }
    }
    if (err != LXW_NO_ERROR) {
        discard();
        throw WorkbookError(WorkbookError::Kind::Write,
                            QStringLiteral("%1: %2").arg(path, libraryMessage(err)));
    }
}

Workbook::~Workbook()
{
    discard();
}

void Workbook::discard()
{
    if (!m_book)
        return;
    // The library keeps the rows of a constant-memory sheet in a temporary file that only
    // writing the workbook closes.
    if (m_sheet && m_sheet->optimize_tmpfile) {
        std::fclose(m_sheet->optimize_tmpfile);
        m_sheet->optimize_tmpfile = nullptr;
    }
    lxw_workbook_free(m_book);
    m_book = nullptr;
    m_sheet = nullptr;
    m_format = nullptr;
    QFile::remove(m_path);
}

void Workbook::fail(const QString& what, int code)
{
    discard();
    QString message = m_path + QStringLiteral(": ") + what;
    if (code != LXW_NO_ERROR)
        message += QStringLiteral(": ") + libraryMessage(code);
    throw WorkbookError(WorkbookError::Kind::Write, message);
}

void Workbook::writeRow(const QList<QStringView>& cells)
{
    if (!m_book)
        throw WorkbookError(WorkbookError::Kind::Write,
                            m_path + QStringLiteral(": the workbook is closed"));
    if (m_row >= kMaxRows)
        fail(QStringLiteral("more rows than a sheet holds"), LXW_NO_ERROR);
    if (cells.size() > kMaxColumns)
        fail(QStringLiteral("more columns than a sheet holds"), LXW_NO_ERROR);
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const QStringView value = cells[c];
        if (value.size() > kMaxCellChars || value.contains(u"_x"))
            m_buffer = cellText(value, kMaxCellChars).toUtf8();
        else
            m_buffer = value.toUtf8();
        const lxw_error err =
            worksheet_write_string(m_sheet, static_cast<lxw_row_t>(m_row),
                                   static_cast<lxw_col_t>(c), m_buffer.constData(), m_format);
        if (err != LXW_NO_ERROR)
            fail(QStringLiteral("cannot write row %1").arg(m_row + 1), err);
    }
    ++m_row;
}

void Workbook::close()
{
    if (!m_book)
        throw WorkbookError(WorkbookError::Kind::Write,
                            m_path + QStringLiteral(": the workbook is closed"));
    m_sheet = nullptr;
    m_format = nullptr;
    // The library releases the workbook whatever the outcome.
    const lxw_error err = workbook_close(std::exchange(m_book, nullptr));
    if (err != LXW_NO_ERROR) {
        QFile::remove(m_path);
        throw WorkbookError(WorkbookError::Kind::Write,
                            QStringLiteral("%1: %2").arg(m_path, libraryMessage(err)));
    }
}

} // namespace ravk
