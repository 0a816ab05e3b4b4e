// What only the console tests use: readers of single cells (the system
// itself reads whole runs with console_read_row) and a write of blanks.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace console {

// Writes count blanks as console_write would.
void console_write_blanks(Console& console, int count);
// The character of a cell as a UTF-16 unit.
char16_t console_read_char(Console& console, int row, int column);
// The attribute word of a cell.
std::uint16_t console_read_attribute(Console& console, int row, int column);

}  // namespace console
