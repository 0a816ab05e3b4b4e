// CP858 to UTF-8 for the document. At compile time the code page's table
// becomes a table from each byte straight to its UTF-8 sequence, so a
// conversion is one table look-up per byte.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "hta/charset_internal.h"
#include "platform/cp858.h"

namespace hta {
namespace {

// The Unicode value of every byte: the same number below 128, the code
// page's table above.
constexpr std::array<char16_t, 256> build_unicode_table() {
    std::array<char16_t, 256> table{};
    for (std::size_t b = 0; b < 256; ++b)
        table[b] = b < 128 ? static_cast<char16_t>(b) : platform::cp858_upper_half[b - 128];
    return table;
}

constexpr std::array<char16_t, 256> unicode_of = build_unicode_table();

// The UTF-8 form of one byte: one to three bytes.
struct Utf8Sequence {
    unsigned char length = 0;
    char bytes[3] = {0, 0, 0};
};

// The UTF-8 sequence of every byte, encoded from its Unicode value.
constexpr std::array<Utf8Sequence, 256> build_utf8_table() {
    std::array<Utf8Sequence, 256> table{};
    for (std::size_t b = 0; b < 256; ++b) {
        unsigned u = unicode_of[b];
        Utf8Sequence& s = table[b];
        if (u < 128) {
            s.length = 1;
            s.bytes[0] = static_cast<char>(u);
        } else if (u < 2048) {
            s.length = 2;
            s.bytes[0] = static_cast<char>(0xC0 + u / 64);
            s.bytes[1] = static_cast<char>(0x80 + u % 64);
        } else {
            s.length = 3;
            s.bytes[0] = static_cast<char>(0xE0 + u / 4096);
            s.bytes[1] = static_cast<char>(0x80 + (u / 64) % 64);
            s.bytes[2] = static_cast<char>(0x80 + u % 64);
        }
    }
    return table;
}

constexpr std::array<Utf8Sequence, 256> utf8_of = build_utf8_table();

// The bytes one CP858 byte becomes in the document, padded so that a whole
// entry can be stored with one fixed-size copy: its UTF-8 sequence, or for
// "&", "<", ">" and "'" in markup-escaped text, its character reference, or
// for a control byte of cleaned text, a blank.
struct alignas(8) Output {
    char bytes[7] = {0, 0, 0, 0, 0, 0, 0};
    unsigned char length = 0;
};
static_assert(sizeof(Output) == 8, "an entry is copied as one 8-byte word");
using OutputTable = std::array<Output, 256>;

// True for the bytes that cleaning turns into blanks: 0-31, 127 and 255.
constexpr bool is_control_byte(std::size_t b) { return b < 32 || b == 127 || b == 255; }

// The output of every byte: UTF-8, with the four markup characters escaped
// and the control bytes cleaned when asked.
constexpr OutputTable build_output_table(bool escaped, bool cleaned) {
    OutputTable table{};
    for (std::size_t b = 0; b < 256; ++b) {
        const char* entity = cleaned && is_control_byte(b) ? " "
                             : !escaped                    ? nullptr
                             : b == '&'                    ? "&amp;"
                             : b == '<'                    ? "&lt;"
                             : b == '>'                    ? "&gt;"
                             : b == '\''                   ? "&#39;"
                                                           : nullptr;
        Output& o = table[b];
        if (entity) {
            while (entity[o.length]) {
                o.bytes[o.length] = entity[o.length];
                ++o.length;
            }
        } else {
            o.length = utf8_of[b].length;
            for (int i = 0; i < o.length; ++i) o.bytes[i] = utf8_of[b].bytes[i];
        }
    }
    return table;
}

constexpr OutputTable plain_output = build_output_table(false, false);
constexpr OutputTable escaped_output = build_output_table(true, false);
constexpr OutputTable cleaned_escaped_output = build_output_table(true, true);

// Appends the table's output of every byte of text to out, one fixed copy per
// byte into a chunk on the stack (four bytes a round), one append per chunk.
void append_through(std::string& out, std::string_view text, const OutputTable& table) {
    constexpr std::size_t longest = 5;  // "&amp;"
    constexpr std::size_t chunk_input = 512;
    char chunk[chunk_input * longest + sizeof(Output)];
    const char* next = text.data();
    const char* const end = next + text.size();
    while (next < end) {
        const char* const stop = next + std::min<std::size_t>(end - next, chunk_input);
        char* p = chunk;
        const auto put = [&p, &table](char c) {
            const Output& o = table[static_cast<unsigned char>(c)];
            std::memcpy(p, &o, sizeof o);  // the whole entry; only length bytes count
            p += o.length;
        };
        for (; stop - next >= 4; next += 4) {
            put(next[0]);
            put(next[1]);
            put(next[2]);
            put(next[3]);
        }
        for (; next < stop; ++next) put(*next);
        out.append(chunk, static_cast<std::size_t>(p - chunk));
    }
}

}  // namespace

char16_t cp858_to_unicode(unsigned char byte) { return unicode_of[byte]; }

std::string convert_charset(std::string_view text) {
    std::string out;
    append_converted(out, text);
    return out;
}

void append_converted(std::string& out, std::string_view text) {
    append_through(out, text, plain_output);
}

std::string escape_markup(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        const Output& o = escaped_output[static_cast<unsigned char>(c)];
        if (static_cast<unsigned char>(c) < 128 && o.length > 1) {
            out.append(o.bytes, o.length);  // one of the four markup characters
        } else {
            out += c;
        }
    }
    return out;
}

// Conversion and escaping in one pass: the UTF-8 sequences of bytes above 127
// never hold an ASCII byte, so escaping before or after converting is the same.
void append_converted_escaped(std::string& out, std::string_view text) {
    append_through(out, text, escaped_output);
}

void append_cleaned_converted_escaped(std::string& out, std::string_view text) {
    append_through(out, text, cleaned_escaped_output);
}

}  // namespace hta
