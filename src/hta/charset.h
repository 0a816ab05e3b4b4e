// Character set of the document: report text is held in CP858 and written
// as UTF-8, with the markup characters escaped.
#pragma once

#include <string>
#include <string_view>

namespace hta {

// Appends CP858 text converted to UTF-8 with "&", "<", ">" and "'" escaped
// (so that text cannot leave its element or attribute) to out.
void append_converted_escaped(std::string& out, std::string_view text);
// The same with the control bytes 0-31, 127 and 255 written as blanks, as a
// text line's cleaning makes them.
void append_cleaned_converted_escaped(std::string& out, std::string_view text);

}  // namespace hta
