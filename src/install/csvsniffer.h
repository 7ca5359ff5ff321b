#pragma once

#include "install/csvreader.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace ravk::admin
{

// The separators a publisher's CSV table may use, in the order they are preferred when two fit
// a file equally well.
inline constexpr char kCsvSeparators[] = {';', '\t', ',', '|'};

// How a CSV file is most likely written, told from its first bytes: the encoding (see
// guessCsvEncoding) and the separator that splits the first records into the same number of
// fields, more than one (";" for a file whose names hold commas, "," for one whose names hold
// semicolons, since a separator inside a field is quoted). A given encoding or separator is taken
// as it is and only the other one is guessed. `partial`: the bytes are the head of a longer file.
CsvDialect sniffCsvDialect(const QByteArray& bytes, bool partial,
                           std::optional<CsvEncoding> encoding = std::nullopt,
                           std::optional<char> separator = std::nullopt);

// The separator as people name it: "точка с запятой", "запятая", "табуляция", "вертикальная черта".
QString csvSeparatorName(char separator);

// A separator as given on the command line: the character itself (";", ",", "|"), "tab" or "\t";
// nothing for anything else.
std::optional<char> csvSeparatorFromName(const QString& name);

} // namespace ravk::admin
