/*
 * Turns the working list into forms that leave the program. listCodesOut collects each row's code,
 * name and level. codesPlainText and codesHtml render those rows for the clipboard, and
 * codesMimeData packs both renderings into one QMimeData. writeCodesWorkbook writes them as a
 * spreadsheet through Workbook, never overwriting a file in place. The remaining functions only
 * build the user-facing texts.
 */
#include "codesout.h"

#include "platform/utf8.h"
#include "platform/xlsx/workbook.h"
#include "worklist/workinglist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ravk
{

namespace
{

// Replaces the four characters that carry meaning in HTML text and attributes with their entities;
// for example "A<B" becomes "A&lt;B". Every other character is copied unchanged.
void appendEscaped(QString& out, const QString& text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
}

} // namespace

std::vector<CodeOut> listCodesOut(const WorkingList& list, bool onlyMarked)
{
    std::vector<CodeOut> out;
    const RecordSet& rows = list.records();
    // Names come from the INTERPRET column; when the record set has no such column, every name is
    // empty.
    const int nameColumn = rows.columnIndex(QStringLiteral("INTERPRET"));
    const int n = list.count();
    // The reserved size is exactly the number of rows that will be pushed: the mark count, or
    // every row.
    out.reserve(static_cast<size_t>(onlyMarked ? list.markCount() : n));
    for (int r = 0; r < n; ++r) {
        if (onlyMarked && !list.isMarked(r))
            continue;
        out.push_back({list.codeAt(r), nameColumn >= 0 ? rows.textAt(r, nameColumn) : QString(),
                       list.levelAt(r)});
    }
    return out;
}

QString codesPlainText(const std::vector<CodeOut>& codes)
{
    // Each line adds 3 characters: a tab and CR LF. For example, code "01" with name "Abc" becomes
    // "01\tAbc\r\n", which is 2 + 3 + 3 = 8 characters.
    qsizetype size = 0;
    for (const CodeOut& c : codes)
        size += c.code.size() + c.name.size() + 3;
    QString out;
    out.reserve(size);
    for (const CodeOut& c : codes) {
        out += c.code;
        out += QLatin1Char('\t');
        // A line break inside a name would start a new row where the text is pasted.
        for (QChar ch : c.name)
            out += (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QLatin1Char('\t'))
                       ? QLatin1Char(' ')
                       : ch;
        out += QLatin1String("\r\n");
    }
    return out;
}

QString codesHtml(const std::vector<CodeOut>& codes)
{
    // The number format "@" is the text format: spreadsheets take the cell as written. It is
    // given once for every cell in the style sheet, and per cell in the attribute that the other
    // spreadsheets read.
    static const QLatin1String cell("<td class=\"t\" sdnum=\"1049;0;@\">");
    // 200 covers the fixed head and tail; each row adds two cell openings plus about 30 characters
    // of closing tags. Escaping can make the text longer than this, and the reserve is only a
    // starting capacity.
    qsizetype size = 200;
    for (const CodeOut& c : codes)
        size += c.code.size() + c.name.size() + 2 * cell.size() + 30;
    QString out;
    out.reserve(size);
    // The style rule gives every td of class "t" the text number format; the doubled backslash in
    // the source writes a single one into the HTML.
    out +=
        QLatin1String("<html><head><meta charset=\"utf-8\"><style>td.t{mso-number-format:\"\\@\";}"
                      "</style></head><body><table>\n");
    for (const CodeOut& c : codes) {
        out += QLatin1String("<tr>");
        out += cell;
        appendEscaped(out, c.code);
        out += QLatin1String("</td>");
        out += cell;
        appendEscaped(out, c.name);
        out += QLatin1String("</td></tr>\n");
    }
    out += QLatin1String("</table></body></html>");
    return out;
}

// The object is created with new and returned without an owner; a receiver such as
// QClipboard::setMimeData takes ownership of it.
QMimeData* codesMimeData(const std::vector<CodeOut>& codes)
{
    auto* data = new QMimeData;
    data->setText(codesPlainText(codes));
    data->setHtml(codesHtml(codes));
    return data;
}

QStringList codesTableHeader()
{
    return {u("Код"), u("Наименование"), u("Уровень")};
}

void writeCodesWorkbook(const QString& path, const std::vector<CodeOut>& codes,
                        const QStringList& levelTitles)
{
    // The workbook never replaces a file; a file the user chose to replace is replaced by a
    // rename once the new one is whole, so that a failure leaves the old one as it was.
    const QFileInfo target(path);
    // The temporary file sits in the target's own folder, with a leading dot and 8 random hex
    // digits, so the final rename stays in one folder. A new name is drawn until it matches no
    // existing file.
    QString written = path;
    if (target.exists()) {
        do {
            written = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                      QStringLiteral("-%1.new").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                    QLatin1Char('0'));
        } while (QFileInfo::exists(written));
    }
    WorkbookLayout layout;
    layout.columnWidths = {16, 80, 24};
    layout.repeatFirstRow = true;
    layout.sheetName = u("Коды");
    {
        Workbook book(written, layout);
        const QStringList header = codesTableHeader();
        book.writeRow({header[0], header[1], header[2]});
        for (const CodeOut& c : codes) {
            // Level n uses levelTitles[n - 1]; for example, level 2 takes entry 1. Level 0, or a
            // level beyond the list, leaves the cell empty.
            const QString level = c.level >= 1 && c.level <= levelTitles.size()
                                      ? levelTitles[c.level - 1]
                                      : QString();
            book.writeRow({c.code, c.name, level});
        }
        book.close();
    }
    // When no file existed, the workbook was written straight under `path`, and there is nothing
    // to rename.
    if (written == path)
        return;
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) !=
        0) {
        // errno is saved before QFile::remove can overwrite it. The temporary file is deleted, and
        // the exception carries the system's error text and code.
        const int error = errno;
        QFile::remove(written);
        throw WorkbookError(WorkbookError::Kind::Write,
                            u("Файл ") + path + u(" не заменен: ") +
                                QString::fromLocal8Bit(std::strerror(error)),
                            error);
    }
}

QString copyMarkedQuestion(int marked, int all)
{
    // CR LF puts the count and the question on separate lines of the message box.
    return u("В списке отмечено кодов: %1 из %2.\r\nКопировать только отмеченные коды?")
        .arg(marked)
        .arg(all);
}

QString codesCopiedNote(int count)
{
    return u("Скопировано в буфер обмена кодов: %1").arg(count);
}

QString codesTableWrittenNote(const QString& path)
{
    return u("Таблица кодов записана: ") + QDir::toNativeSeparators(path);
}

QString codesTableFailedMessage(const QString& path)
{
    return u("Не удалось записать таблицу кодов в файл ") + QDir::toNativeSeparators(path);
}

QString codesTableDialogTitle()
{
    return u("Сохранение кодов в таблицу");
}

} // namespace ravk
