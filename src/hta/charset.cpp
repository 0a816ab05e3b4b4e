// CP858 to UTF-8 for the document. At compile time the code page's table
// becomes a table from each byte straight to what it becomes in the document,
// so a conversion is one table look-up per byte, and eight bytes that stand
// for themselves are copied in one step.
#include "hta/charset.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
// "&", "<", ">" and "'" its character reference, or for a control byte of
// cleaned text, a blank. The entry of "=" is marked in its padding, so that
// the entries of a text, joined with OR, tell whether it holds one.
struct alignas(8) Output {
    char bytes[6] = {0, 0, 0, 0, 0, 0};
    unsigned char equals = 0;  // 1 for "="
    unsigned char length = 0;
};
static_assert(sizeof(Output) == 8, "an entry is copied as one 8-byte word");
using OutputTable = std::array<Output, 256>;

// The output of every byte: UTF-8, with the four markup characters escaped
// and the control bytes cleaned when asked.
constexpr OutputTable build_output_table(bool cleaned) {
    OutputTable table{};
    for (std::size_t b = 0; b < 256; ++b) {
        const bool control = is_control_byte(static_cast<unsigned char>(b));
        const char* entity = cleaned && control ? " "
                             : b == '&'         ? "&amp;"
                             : b == '<'         ? "&lt;"
                             : b == '>'         ? "&gt;"
                             : b == '\''        ? "&#39;"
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
        o.equals = b == '=';
    }
    return table;
}

// True when "=" is the output of "=" alone: the rule may then turn the "="
// of a converted text into "-" where it stands, one byte for one.
constexpr bool equals_only_from_equals(const OutputTable& table) {
    for (std::size_t b = 0; b < 256; ++b)
        for (int i = 0; i < table[b].length; ++i)
            if ((table[b].bytes[i] == '=') != (b == '=' && table[b].length == 1)) return false;
    return true;
}

constexpr OutputTable escaped_output = build_output_table(false);
constexpr OutputTable cleaned_escaped_output = build_output_table(true);
static_assert(equals_only_from_equals(escaped_output) &&
              equals_only_from_equals(cleaned_escaped_output));

// Sixteen bytes as one vector (GCC's and Clang's vector extension: an SSE2
// register on x86-64), signed so that the bytes from 128 up are below 0, and
// as two eight-byte words.
using Sixteen = signed char __attribute__((vector_size(16)));
using TwoWords = std::uint64_t __attribute__((vector_size(16)));

// Where sixteen bytes need the table: each half is nonzero when one of its
// eight is a control byte below 32, 127 and above, one of the four markup
// characters, or "=" (and "?", which the same test takes), whose entry is
// marked. Any other byte is itself in every table.
struct TableHalves {
    std::uint64_t first, second;
};
TableHalves table_halves(Sixteen v) {
    const Sixteen marks = (v < ' ') | (v == 127) | ((v | 1) == '\'') | ((v | 3) == '?');
    TableHalves halves;
    std::memcpy(&halves, &marks, sizeof halves);
    return halves;
}

// The most bytes one input byte becomes: "&amp;".
constexpr std::size_t longest = 5;

// Puts the table's output of the bytes from next to stop at p, which has room
// for longest bytes a byte and 8 more; the end of what it put. equals tells
// whether the bytes hold an "=". Sixteen bytes at a time are tested at once,
// then eight, and each eight that need no table are copied at once; eight
// with any byte that needs it go through the table each, every byte its
// whole entry in one fixed copy. Taking the whole eight, and not stopping at
// the byte that needs the table, keeps the steps and branches the same for
// every mix of bytes: report text has accented letters at any place, and a
// branch that follows where they stand is mispredicted most of the time.
char* put_converted(char* p, const char* next, const char* const stop, const OutputTable& table,
                    bool& equals) {
    std::uint64_t joined = 0;  // the entries put, joined with OR
    const auto put = [&p, &table, &joined](char c) {
        const Output& o = table[static_cast<unsigned char>(c)];
        std::uint64_t entry;
        std::memcpy(&entry, &o, sizeof entry);
        std::memcpy(p, &entry, sizeof entry);  // the whole entry; only length bytes count
        p += o.length;
        joined |= entry;
    };
    const auto put_eight = [&p, &next, &put](std::uint64_t table_half) {
        if (table_half == 0) {
            std::memcpy(p, next, 8);
            p += 8;
            next += 8;
        } else {
            for (int i = 0; i < 8; ++i) put(*next++);
        }
    };
    Sixteen bytes;
    while (stop - next >= 16) {
        std::memcpy(&bytes, next, sizeof bytes);
        const TableHalves halves = table_halves(bytes);
        put_eight(halves.first);
        put_eight(halves.second);
    }
    if (stop - next >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, next, sizeof eight);
        const TwoWords words = {eight, 0x2020202020202020};  // then blanks, which need no table
        std::memcpy(&bytes, &words, sizeof bytes);
        put_eight(table_halves(bytes).first);
    }
    while (next < stop) put(*next++);
    unsigned char all[sizeof(Output)];
    std::memcpy(all, &joined, sizeof all);
    equals = all[offsetof(Output, equals)] != 0;
    return p;
}

// Puts count copies of a unit of 1 or 2 bytes at p, eight bytes a store (p
// has room for 8 bytes more); the end of what it put.
char* put_repeated(char* p, const char* eight, std::size_t unit, std::size_t count) {
    const std::size_t bytes = unit * count;
    for (std::size_t done = 0; done < bytes; done += 8) std::memcpy(p + done, eight, 8);
    return p + bytes;
}

// The eight bytes that put_repeated copies for blanks and for line ends.
const char* const eight_blanks = "        ";
const char* const four_line_ends = "\r\n\r\n\r\n\r\n";

// Appends the table's output of every byte of text to out, put together in
// a chunk on the stack and appended a chunk at a time.
void append_through(std::string& out, std::string_view text, const OutputTable& table) {
    constexpr std::size_t chunk_input = 512;
    char chunk[chunk_input * longest + 8];  // a store may reach 8 bytes past the output
    const char* next = text.data();
    const char* const end = next + text.size();
    while (next < end) {
        const char* const stop =
            next + std::min<std::size_t>(static_cast<std::size_t>(end - next), chunk_input);
        bool equals = false;  // the rule is the body lines' alone
        const char* const p = put_converted(chunk, next, stop, table, equals);
        out.append(chunk, static_cast<std::size_t>(p - chunk));
        next = stop;
    }
}

}  // namespace

// Conversion and escaping in one pass: the UTF-8 sequences of bytes above 127
// never hold an ASCII byte, so escaping before or after converting is the same.
void append_converted_escaped(std::string& out, std::string_view text) {
    append_through(out, text, escaped_output);
}

std::size_t body_line_room(std::size_t blanks, std::size_t text_size, std::size_t line_ends) {
    return blanks + longest * text_size + 2 * line_ends + 8;
}

bool holds_rule(std::string_view text) { return text.find("==") != std::string_view::npos; }

// The conversion tells whether the text holds an "=", so that the rule's
// search is made only then; the rule turns the "=" of the converted text
// into "-" where they stand (equals_only_from_equals).
char* put_body_line(char* at, std::size_t blanks, std::string_view text, bool cleaned, bool ruled,
                    std::size_t line_ends) {
    char* const text_at = put_repeated(at, eight_blanks, 1, blanks);
    bool equals = false;
    char* const text_end = put_converted(text_at, text.data(), text.data() + text.size(),
                                         cleaned ? cleaned_escaped_output : escaped_output, equals);
    if (equals && (ruled || holds_rule(text))) std::replace(text_at, text_end, '=', '-');
    return put_repeated(text_end, four_line_ends, 2, line_ends);
}

}  // namespace hta
