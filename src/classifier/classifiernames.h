#pragma once

#include <QString>

namespace ravk
{

// The table name of the classifier that a person names on a command line: its table name or its
// short Russian title ("okpd", "ОКПД", "ТН ВЭД РФ"), in any letter case, blanks around and
// between words not counting. Empty when the name is no classifier's.
QString classifierTableFromName(const QString& name);

// The table names of the fourteen classifiers, each with its short title in parentheses, for
// messages that list the names a command accepts.
QString classifierNamesHint();

} // namespace ravk
