// The system's shared text rules: blank trimming, the one upper-casing rule
// and the one number-reading rule, plus the 16-bit arithmetic of counters.
//
// Layer: text, at the bottom beside platform; it includes no folder of src/.
// The rules are plain byte-string rules that every layer from fsutil up
// uses: a folder of their own lets all of them include it, where keeping
// them in config (which reads files through fsutil) or in fsutil (which
// knows nothing of numbers or letter case) would bend the order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Removes blanks (spaces only, never tabs) from the start.
std::string trim_left(const std::string& text);
// Removes blanks from the end.
std::string trim_right(const std::string& text);
// Removes blanks from both ends.
std::string trim(const std::string& text);
// The same as a view into text.
std::string_view trim_view(std::string_view text);

// A folder as the start of a path: with a backslash appended, unless it is
// empty (a path relative to the current folder) or already ends in a drive's
// ":" or a "\". A final "/" ends it too when slash_ends: the output folder
// and a name's folder take "/" as the file system does, while the suite's
// temporary and terminal folders (ZALTMP, TERM, Sessio.ini's Dir) are read
// as its other programs read them, a backslash following even a "/".
std::string with_final_separator(const std::string& folder, bool slash_ends);

// Upper-cases a-z and the seven OEM letters with capitals; length unchanged.
std::string upper_oem(const std::string& text);
// The capital of one byte by the same rule (the byte itself when it has none).
char upper_oem_byte(char c);

// The number at the start of the text (decimal with fraction and exponent,
// or &H, &O/&Q, &B radix integers); 0 when there is none.
double parse_number(const std::string& text);

// Rounds to the nearest integer, a half to the even neighbour, and saturates
// at the 16-bit signed range instead of wrapping; NaN gives 0.
std::int16_t to_int16(double value);
// a + b saturated at the 16-bit signed range (inline: the body's counters
// add on every line).
inline std::int16_t add_int16(std::int16_t a, long long b) {
    if (b > 65535) b = 65535;
    if (b < -65536) b = -65536;
    const long long sum = a + b;
    if (sum > 32767) return 32767;
    if (sum < -32768) return -32768;
    return static_cast<std::int16_t>(sum);
}

}  // namespace text
