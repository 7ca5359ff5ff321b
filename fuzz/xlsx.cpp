// The workbook reader. An input that starts as a zip archive is read as a workbook file;
// any other is a sheet's XML, with the shared strings after a NUL byte when there is one, put
// into a workbook made here, so that the XML reading and the reading of cells get most of the
// fuzzer's work instead of the inflater.
#include "platform/xlsx/xlsxerror.h"
#include "platform/xlsx/xlsxreader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <zip.h>

using namespace ravk;

namespace
{

// A stored zip archive of the given entries, made in memory; empty when the library failed.
QByteArray zipOf(const QList<std::pair<const char*, QByteArray>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (buffer == nullptr)
        return {};
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (archive == nullptr) {
        zip_source_free(buffer);
        zip_source_free(buffer);
        return {};
    }
    for (const auto& [name, data] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name, source, 0);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            zip_source_free(buffer);
            return {};
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    QByteArray out;
    if (zip_close(archive) == 0 && zip_source_open(buffer) == 0) {
        char piece[4096];
        for (zip_int64_t n = 0; (n = zip_source_read(buffer, piece, sizeof piece)) > 0;)
            out.append(piece, static_cast<qsizetype>(n));
        zip_source_close(buffer);
    } else {
        zip_discard(archive);
    }
    zip_source_free(buffer);
    return out;
}

QByteArray workbookAround(const QByteArray& sheet, const QByteArray& strings)
{
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QList<std::pair<const char*, QByteArray>> entries = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"" + type +
                            "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"" + type.chopped(1) +
             "\"><sheets><sheet name=\"Лист1\" r:id=\"s\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"s\" Type=\"" + type +
             "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"t\" Type=\"" + type +
             "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    if (!strings.isNull())
        entries.append({"xl/sharedStrings.xml", strings});
    return zipOf(entries);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray book = input;
    if (!input.startsWith("PK")) {
        const qsizetype nul = input.indexOf('\0');
        book = nul < 0 ? workbookAround(input, QByteArray())
                       : workbookAround(input.left(nul), input.sliced(nul + 1));
        if (book.isEmpty())
            return 0;
    }
    XlsxLimits limits;
    limits.unpackedBytes = 4 << 20;
    limits.cellBytes = 4096;
    limits.sheetCells = 100000;
    try {
        XlsxReader reader(book, QStringLiteral("fuzz.xlsx"), limits);
        for (int i = 0; i < reader.sheetNames().size(); ++i) {
            try {
                const XlsxTable table = reader.readTable(i);
                if (table.rows.size() != table.rowNumbers.size())
                    std::abort();
                qint64 cells = 0;
                for (size_t r = 0; r < table.rows.size(); ++r) {
                    const QStringList& row = table.rows[r];
                    // Rows are on the sheet, and end in a cell with text.
                    if (table.rowNumbers[r] < 1 || table.rowNumbers[r] > 1048576 || row.isEmpty() ||
                        row.size() > 16384 || row.last().isEmpty())
                        std::abort();
                    cells += row.size();
                }
                if (cells > limits.sheetCells)
                    std::abort();
            } catch (const XlsxError& e) {
                // A failure names the file.
                if (!e.message().startsWith(QStringLiteral("fuzz.xlsx: ")))
                    std::abort();
            }
        }
    } catch (const XlsxError& e) {
        if (!e.message().startsWith(QStringLiteral("fuzz.xlsx: ")))
            std::abort();
    }
    return 0;
}
