#pragma once

#include <QString>

namespace ravk
{

// A text from a UTF-8 literal: the program's Russian texts are written as such literals.
inline QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace ravk
