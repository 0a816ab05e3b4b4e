// The suite's text-file rules, written out once more for the fuzz checks so
// that they judge the program by the rules and not by its own code: lines
// end at CR or CR LF (a LF alone is an ordinary byte), Ctrl-Z ends the file,
// blanks are spaces only, seven OEM letters have capitals besides a-z, and
// the number rule with its 16-bit rounding.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The lines of a suite text file, without their line ends, as views into
// bytes, which must outlive them.
inline std::vector<std::string_view> suite_line_views(const std::string& bytes) {
    std::vector<std::string_view> lines;
    const std::string_view all(bytes);
    const std::size_t end = std::min(all.find('\x1A'), all.size());
    for (std::size_t i = 0; i < end;) {
        const std::size_t cr = std::min(all.find('\r', i), end);
        lines.push_back(all.substr(i, cr - i));
        if (cr == end) break;
        i = cr + 1;
        if (i < end && all[i] == '\n') ++i;
    }
    return lines;
}

// The same lines as strings of their own.
inline std::vector<std::string> split_suite_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::string_view line : suite_line_views(bytes)) lines.emplace_back(line);
    return lines;
}

// Removes blanks from the start.
inline std::string left_trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Removes blanks from the end.
inline std::string right_trimmed(const std::string& text) {
    std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// Removes blanks from both ends.
inline std::string trimmed(const std::string& text) { return right_trimmed(left_trimmed(text)); }

// Upper-cases a-z and the OEM letters a-umlaut, o-umlaut, u-umlaut, e-acute, n-tilde, a-ring,
// c-cedilla.
inline std::string upper_suite(std::string text) {
    for (char& c : text) {
        switch (static_cast<unsigned char>(c)) {
            case 0x84:
                c = '\x8E';
                break;
            case 0x94:
                c = '\x99';
                break;
            case 0x81:
                c = '\x9A';
                break;
            case 0x82:
                c = '\x90';
                break;
            case 0xA4:
                c = '\xA5';
                break;
            case 0x86:
                c = '\x8F';
                break;
            case 0x87:
                c = '\x80';
                break;
            default:
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The number at the start of a text: after spaces, tabs, CR and LF, either "&" with a
// radix letter (H 16, O or Q 8, B 2, any case) and digits of that radix, or an optional
// sign, decimal digits with at most one ".", and an optional exponent (E or D, any case,
// an optional sign, digits). 0 when no digit is read. The decimal form is handed to the C
// library's strtod as a plain "digits.digitsEexponent" text.
inline double suite_number(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return 0;
    if (text[i] == '&') {
        const char letter = i + 1 < text.size() ? text[i + 1] : '\0';
        const std::string letters = "HhOoQqBb";
        const std::size_t which = letters.find(letter);
        if (letter == '\0' || which == std::string::npos) return 0;
        const int radix = which < 2 ? 16 : which < 6 ? 8 : 2;
        const std::string digits = std::string("0123456789ABCDEF").substr(0, radix);
        double value = 0;
        for (i += 2; i < text.size(); ++i) {
            char c = text[i];
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
            const std::size_t d = digits.find(c);
            if (d == std::string::npos) break;
            value = value * radix + static_cast<double>(d);
        }
        return value;
    }
    std::string number;  // what strtod reads
    if (text[i] == '+' || text[i] == '-') number += text[i++];
    bool point = false, digit = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '.' && !point) {
            point = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            digit = true;
        } else {
            break;
        }
        number += text[i];
    }
    if (!digit) return 0;
    if (i < text.size() && std::string("EeDd").find(text[i]) != std::string::npos) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        const std::size_t first = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
        if (j > first) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

// A number by the number rule as the system stores it: rounded to the nearest integer, a
// half to the even one, and kept within the 16-bit signed range.
inline long long suite_number16(std::string_view text) {
    const double value = suite_number(text);
    if (std::isnan(value)) return 0;
    if (value >= 32767) return 32767;
    if (value <= -32768) return -32768;
    return static_cast<long long>(std::nearbyint(value));  // the default mode: half to even
}

// The text split at every byte sep: one part more than there are seps.
inline std::vector<std::string> split_at(const std::string& text, char sep) {
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(sep, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

}  // namespace fuzz
