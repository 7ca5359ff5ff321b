#pragma once

#include <QString>

struct sqlite3;

namespace ravk
{

// Registers like(pattern, text) and like(pattern, text, escape) on a connection, replacing the
// built-in ASCII-only function: letters compare after Unicode case folding, "%" matches any run of
// characters, "_" any one character, and the escape character makes the next one literal.
// The built-in is never brought back (no PRAGMA case_sensitive_like anywhere).
bool registerUnicodeLike(sqlite3* db);

// The same comparison for code outside SQL.
bool unicodeLike(const QString& pattern, const QString& text, QChar escape = QChar());

} // namespace ravk
