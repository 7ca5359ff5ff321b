// The import's CSV reader.
#include "install/csvreader.h"

#include <cstdint>
#include <cstdlib>

using namespace ravk::admin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CsvTable table = parseCsv(bytes);
    if (table.records.size() != table.lines.size())
        std::abort();
    // Records start on lines after the header, in order, within the file. A line ends at LF, at
    // CRLF, or at a CR alone.
    qsizetype lastLine = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' ||
            (bytes.at(i) == '\r' && (i + 1 == bytes.size() || bytes.at(i + 1) != '\n')))
            ++lastLine;
    }
    int previous = 1;
    for (const int line : table.lines) {
        if (line <= previous || line > lastLine)
            std::abort();
        previous = line;
    }
    return 0;
}
