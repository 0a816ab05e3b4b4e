// The kinds of print-file lines and the fields of SEND, JUS and text lines,
// read in place from the line's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "printfile/interpreter_internal.h"
#include "text/text_rules.h"

namespace printfile {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// True when the line begins with the exact bytes of word.
bool starts_with(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (line[i] != word[i]) return false;
    return true;
}

// A print-file number as a 16-bit value, saturated at the range's ends. The
// usual field, blanks and one to four digits that end the field or are
// followed by a byte that cannot continue a number, is read here; anything
// else goes through the system's one number rule, which gives the same value
// for those.
std::int16_t field_number(std::string_view text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t first_digit = i;
    int value = 0;
    for (; i < text.size() && i - first_digit < 5 && digit(text[i]); ++i)
        value = value * 10 + (text[i] - '0');
    const std::size_t digits = i - first_digit;
    const bool ends = i == text.size() || (!digit(text[i]) && text[i] != '.' && text[i] != 'E' &&
                                           text[i] != 'e' && text[i] != 'D' && text[i] != 'd');
    if (digits >= 1 && digits <= 4 && ends) return static_cast<std::int16_t>(value);
    return text::to_int16(text::parse_number(std::string(text)));
}

// The value of a field of one to four digits and nothing else, the usual
// column and feed count, read in place; false for any other field.
inline bool plain_digits(std::string_view field, std::int16_t& value) {
    if (field.empty() || field.size() > 4) return false;
    int number = 0;
    for (char c : field) {
        const unsigned d = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
        if (d > 9) return false;
        number = number * 10 + static_cast<int>(d);
    }
    value = static_cast<std::int16_t>(number);
    return true;
}

}  // namespace

// The first byte tells which kind a line can be: SEND (any letter case)
// after leading blanks, blanks alone, or one of the exact words from
// position 1.
LineKind classify_line(std::string_view line) {
    switch (line.empty() ? ' ' : line[0]) {
        case ' ':
        case 'S':
        case 's': {
            const std::size_t first = line.find_first_not_of(' ');
            if (first == npos) return LineKind::blank;  // empty, or blanks only (never tabs)
            // (upper_oem makes an "S" only of "s" and "S": test that byte before the word.)
            const bool send = line.size() - first >= 4 &&
                              (line[first] == 'S' || line[first] == 's') &&
                              text::upper_oem(std::string(line.substr(first, 4))) == "SEND";
            return send ? LineKind::send : LineKind::text;
        }
        case 'D':
            return starts_with(line, "DEVICE") ? LineKind::device : LineKind::text;
        case 'P':
            return starts_with(line, "PAGE") ? LineKind::page : LineKind::text;
        case '*':
            return LineKind::style;
        case 'J':
            return starts_with(line, "JUS") ? LineKind::jus : LineKind::text;
        default:
            return LineKind::text;
    }
}

std::string send_first_field(std::string_view line) {
    // The field starts at position 5 of the line as read, even when the word
    // SEND itself stands further right behind leading blanks.
    if (line.size() <= 4) return {};
    std::string_view field = line.substr(4);
    return text::trim(std::string(field.substr(0, field.find(','))));
}

std::string style_command(std::string_view line) {
    std::string command(text::trim_view(line.substr(line.empty() ? 0 : 1)));
    for (char& c : command) c = text::upper_oem_byte(c);  // upper_oem in place
    return command;
}

bool parse_jus_line(std::string_view line, std::int16_t& fill_column, std::string_view& pattern) {
    std::string_view rest = line.size() > 3 ? line.substr(3) : std::string_view();
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    if (rest.empty() || rest[0] != 'N') return false;

    // The fill column is the number behind the first blank; without a blank
    // the whole rest is read, and its leading "N" gives 0.
    std::size_t blank = rest.find(' ');
    fill_column = field_number(blank == npos ? rest : rest.substr(blank + 1));

    // The pattern stands between the first two backslashes; with fewer, it is
    // the text behind the first one (or all of rest) without rest's last byte.
    std::size_t s1 = rest.find('\\');
    std::size_t s2 = s1 == npos ? npos : rest.find('\\', s1 + 1);
    if (s2 != npos) {
        pattern = rest.substr(s1 + 1, s2 - s1 - 1);
    } else {
        std::size_t from = s1 == npos ? 0 : s1 + 1;
        std::size_t to = rest.size() - 1;  // rest is not empty here
        pattern = from < to ? rest.substr(from, to - from) : std::string_view();
    }
    return true;
}

void parse_text_line(std::string_view line, std::int16_t& last_column, std::string_view& text,
                     std::int16_t& feed_count) {
    // The column ends at the first comma, the feed count begins after the
    // last: the text between may itself hold commas.
    std::size_t p = 0;  // the column field is short: a plain scan finds its comma
    while (p < line.size() && line[p] != ',') ++p;
    std::size_t start = 0;  // rest: the line behind the first comma, or all of it
    if (p < line.size()) {
        const std::string_view field = line.substr(0, p);
        if (!plain_digits(field, last_column)) last_column = field_number(field);
        start = p + 1;
    }
    std::size_t q = line.rfind(',');
    if (q != npos && q >= start) {
        const std::string_view field = line.substr(q + 1);
        if (!plain_digits(field, feed_count)) feed_count = field_number(field);
        text = line.substr(start, q - start);
    } else {
        feed_count = field_number(line.substr(start));
        std::size_t length = line.size() - start;
        text = line.substr(start, length == 0 ? 0 : length - 1);
    }
}

}  // namespace printfile
