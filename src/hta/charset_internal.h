// The steps of the character-set conversion that its tests reach one by one:
// the CP858 table, the conversion without escaping, and the escaping alone
// (the document writes only escaped text, through charset.h).
#pragma once

#include <string>
#include <string_view>

#include "hta/charset.h"

namespace hta {

// Converts CP858 text to UTF-8.
std::string convert_charset(std::string_view text);
// The Unicode value of a CP858 byte.
char16_t cp858_to_unicode(unsigned char byte);
// Appends the UTF-8 form of CP858 text to out.
void append_converted(std::string& out, std::string_view text);
// Escapes "&", "<", ">" and "'" so that text cannot leave its element or attribute.
std::string escape_markup(std::string_view utf8);

}  // namespace hta
