#include "tablesource.h"

#include "install/csvsniffer.h"

namespace ravk::admin
{

namespace
{

[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    throw AdminError(QStringLiteral("%1: %2").arg(path, reason));
}

// What the first bytes say the file is; refuses what is neither a CSV text nor a workbook.
TableFormat formatOf(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        refuse(path, QStringLiteral("файл пуст"));
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06"))
        return TableFormat::Xlsx;
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        refuse(path, QStringLiteral("это книга Excel старого формата (.xls) или другой документ "
                                    "Office; сохраните таблицу как книгу .xlsx или как CSV"));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        refuse(path, QStringLiteral("текст в кодировке UTF-16; сохраните таблицу как CSV в "
                                    "кодировке UTF-8 или Windows-1251"));
    // Text in any of the encodings a CSV file comes in has no NUL byte.
    if (bytes.left(64 << 10).contains('\0'))
        refuse(path, QStringLiteral("это не таблица CSV и не книга .xlsx: в файле двоичные "
                                    "данные"));
    return TableFormat::Csv;
}

// The seam of the workbook reader: from the whole file (`bytes`, read and checked already), the
// names of the sheets into `sheets`, the sheet read into `sheet` (`options.sheet`, or the first;
// a sheet that is not there is refused naming the file), and its rows into `rows`, each with its
// row number; with `head`, the first rows only, as many as a preview shows. The format is Xlsx.
TableSource readXlsxTable(const QString& path, const QByteArray& /*bytes*/,
                          const TableReadOptions& /*options*/, bool /*head*/)
{
    refuse(path, QStringLiteral("книги Excel (.xlsx) программа пока не читает; сохраните лист "
                                "как CSV (в UTF-8 или Windows-1251) и импортируйте его"));
}

TableSource readCsvTable(const QString& path, InputFile input, const TableReadOptions& options)
{
    TableSource source;
    source.path = path;
    source.format = TableFormat::Csv;
    source.fileSize = input.size;
    source.whole = input.whole;
    source.encodingGuessed = !options.encoding;
    source.separatorGuessed = !options.separator;
    source.dialect =
        sniffCsvDialect(input.bytes, !input.whole, options.encoding, options.separator);
    CsvRecords parsed = parseCsvRecords(input.bytes, source.dialect, !input.whole);
    input.bytes.clear();
    source.rows.reserve(parsed.records.size());
    for (size_t i = 0; i < parsed.records.size(); ++i)
        source.rows.push_back({parsed.lines[i], std::move(parsed.records[i])});
    for (const CsvProblem& p : parsed.problems)
        source.problems.push_back({path, p.line, p.reason});
    return source;
}

void checkCells(TableSource& source)
{
    for (const TableRow& row : source.rows) {
        for (qsizetype c = 0; c < row.cells.size(); ++c) {
            if (row.cells[c].size() > kMaxTableCellChars)
                source.problems.push_back({source.path, row.line,
                                           QStringLiteral("ячейка %1 длиннее 1 МБ: это не текст "
                                                          "классификатора")
                                               .arg(c + 1)});
        }
    }
}

TableSource readTable(const QString& path, const TableReadOptions& options, bool head)
{
    InputFile input = readInputFile(path, options.maxFileBytes, head ? kTablePreviewBytes : -1);
    TableSource source;
    if (formatOf(path, input.bytes) == TableFormat::Xlsx) {
        // A workbook is a zip archive, read whole even for a preview.
        if (!input.whole)
            input = readInputFile(path, options.maxFileBytes);
        source = readXlsxTable(path, input.bytes, options, head);
        source.path = path;
        source.fileSize = input.size;
    } else {
        source = readCsvTable(path, std::move(input), options);
    }
    checkCells(source);
    return source;
}

} // namespace

QString TableSource::description() const
{
    if (format == TableFormat::Xlsx)
        return QStringLiteral("книга .xlsx, лист «%1»").arg(sheet);
    const QString guessed = QStringLiteral(" (определено по файлу)");
    return QStringLiteral("CSV, разделитель: %1%2, кодировка %3%4")
        .arg(csvSeparatorName(dialect.separator), separatorGuessed ? guessed : QString(),
             csvEncodingName(dialect.encoding), encodingGuessed ? guessed : QString());
}

TableSource TableSource::read(const QString& path, const TableReadOptions& options)
{
    TableSource source = readTable(path, options, false);
    if (!source.problems.empty())
        throw AdminError(std::move(source.problems));
    return source;
}

TableSource TableSource::readHead(const QString& path, const TableReadOptions& options)
{
    return readTable(path, options, true);
}

} // namespace ravk::admin
