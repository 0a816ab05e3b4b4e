// Readers of single console cells that only the console tests use; the
// system itself reads whole runs with console_read_row.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace console {

// The character of a cell as a UTF-16 unit.
char16_t console_read_char(Console& console, int row, int column);
// The attribute word of a cell.
std::uint16_t console_read_attribute(Console& console, int row, int column);

}  // namespace console
