// Character set of the document: report text is held in CP858 and written
// as UTF-8, with the markup characters escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hta {

// True for the bytes that a text line's cleaning writes as blanks: 0-31, 127 and 255.
constexpr bool is_control_byte(unsigned char byte) {
    return byte < 32 || byte == 127 || byte == 255;
}
// True when a text line holds "==": all its "=" are then written as "-" (the rule).
bool holds_rule(std::string_view text);

// Appends CP858 text converted to UTF-8 with "&", "<", ">" and "'" escaped
// (so that text cannot leave its element or attribute) to out.
void append_converted_escaped(std::string& out, std::string_view text);
// The most bytes put_body_line puts for these counts, with the 8 bytes that
// its stores may reach beyond them.
std::size_t body_line_room(std::size_t blanks, std::size_t text_size, std::size_t line_ends);
// Puts a line of the document's body at at, which has body_line_room bytes:
// blanks blanks, the text as append_converted_escaped gives it, then
// line_ends CR LF pairs; the end of what it put. When cleaned, the text's
// control bytes are written as blanks; when it holds_rule, or is a piece of
// a longer text that does (ruled), its "=" are written as "-".
char* put_body_line(char* at, std::size_t blanks, std::string_view text, bool cleaned, bool ruled,
                    std::size_t line_ends);

}  // namespace hta
