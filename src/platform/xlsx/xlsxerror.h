#pragma once

#include "platform/error.h"

namespace ravk
{

// A workbook that cannot be read: not a file, not a workbook, damaged, beyond the reader's bounds.
// The message names the file and, where it can, the part, the sheet, the row and the column.
class XlsxError : public Error
{
  public:
    using Error::Error;
};

} // namespace ravk
