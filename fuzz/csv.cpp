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
    // Records start on lines after the header, in order, within the file.
    const qsizetype lastLine = bytes.count('\n') + 1;
    int previous = 1;
    for (const int line : table.lines) {
        if (line <= previous || line > lastLine)
            std::abort();
        previous = line;
    }
    return 0;
}
