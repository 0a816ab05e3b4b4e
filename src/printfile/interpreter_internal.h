// The interpreter's reading of single lines, reached alone by its tests and
// the benchmarks: the kind of a line and the fields of SEND, style, JUS and
// text lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "printfile/interpreter.h"

namespace printfile {

enum class LineKind { send, device, page, style, jus, blank, text };

// The kind of a line while output is on (SEND is recognised first in any case).
LineKind classify_line(std::string_view line);
// The first field of a SEND line, trimmed.
std::string send_first_field(std::string_view line);
// The command of a style line: what follows the "*", trimmed and upper-cased.
std::string style_command(std::string_view line);
// The fields of a JUS line; false when it requests no fill. pattern views
// the line's bytes.
bool parse_jus_line(std::string_view line, std::int16_t& fill_column, std::string_view& pattern);
// The fields of a text line; last_column keeps its value when the line has no
// comma. text views the line's bytes.
void parse_text_line(std::string_view line, std::int16_t& last_column, std::string_view& text,
                     std::int16_t& feed_count);

}  // namespace printfile
