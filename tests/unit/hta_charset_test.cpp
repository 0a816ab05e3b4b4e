// CP858 to UTF-8 conversion and the escaping of markup characters.
#include <gtest/gtest.h>

#include <string>

#include "hta/charset.h"
#include "platform/cp858.h"

namespace {

// The UTF-8 form of each byte 0x80-0xFF, from the published CP858 mapping.
const char* const expected_upper_half[128] = {
    "\xC3\x87",     "\xC3\xBC",     "\xC3\xA9",     "\xC3\xA2",
    "\xC3\xA4",     "\xC3\xA0",     "\xC3\xA5",     "\xC3\xA7",  // 0x80
    "\xC3\xAA",     "\xC3\xAB",     "\xC3\xA8",     "\xC3\xAF",
    "\xC3\xAE",     "\xC3\xAC",     "\xC3\x84",     "\xC3\x85",  // 0x88
    "\xC3\x89",     "\xC3\xA6",     "\xC3\x86",     "\xC3\xB4",
    "\xC3\xB6",     "\xC3\xB2",     "\xC3\xBB",     "\xC3\xB9",  // 0x90
    "\xC3\xBF",     "\xC3\x96",     "\xC3\x9C",     "\xC3\xB8",
    "\xC2\xA3",     "\xC3\x98",     "\xC3\x97",     "\xC6\x92",  // 0x98
    "\xC3\xA1",     "\xC3\xAD",     "\xC3\xB3",     "\xC3\xBA",
    "\xC3\xB1",     "\xC3\x91",     "\xC2\xAA",     "\xC2\xBA",  // 0xA0
    "\xC2\xBF",     "\xC2\xAE",     "\xC2\xAC",     "\xC2\xBD",
    "\xC2\xBC",     "\xC2\xA1",     "\xC2\xAB",     "\xC2\xBB",  // 0xA8
    "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x94\x82",
    "\xE2\x94\xA4", "\xC3\x81",     "\xC3\x82",     "\xC3\x80",  // 0xB0
    "\xC2\xA9",     "\xE2\x95\xA3", "\xE2\x95\x91", "\xE2\x95\x97",
    "\xE2\x95\x9D", "\xC2\xA2",     "\xC2\xA5",     "\xE2\x94\x90",  // 0xB8
    "\xE2\x94\x94", "\xE2\x94\xB4", "\xE2\x94\xAC", "\xE2\x94\x9C",
    "\xE2\x94\x80", "\xE2\x94\xBC", "\xC3\xA3",     "\xC3\x83",  // 0xC0
    "\xE2\x95\x9A", "\xE2\x95\x94", "\xE2\x95\xA9", "\xE2\x95\xA6",
    "\xE2\x95\xA0", "\xE2\x95\x90", "\xE2\x95\xAC", "\xC2\xA4",  // 0xC8
    "\xC3\xB0",     "\xC3\x90",     "\xC3\x8A",     "\xC3\x8B",
    "\xC3\x88",     "\xE2\x82\xAC", "\xC3\x8D",     "\xC3\x8E",  // 0xD0
    "\xC3\x8F",     "\xE2\x94\x98", "\xE2\x94\x8C", "\xE2\x96\x88",
    "\xE2\x96\x84", "\xC2\xA6",     "\xC3\x8C",     "\xE2\x96\x80",  // 0xD8
    "\xC3\x93",     "\xC3\x9F",     "\xC3\x94",     "\xC3\x92",
    "\xC3\xB5",     "\xC3\x95",     "\xC2\xB5",     "\xC3\xBE",  // 0xE0
    "\xC3\x9E",     "\xC3\x9A",     "\xC3\x9B",     "\xC3\x99",
    "\xC3\xBD",     "\xC3\x9D",     "\xC2\xAF",     "\xC2\xB4",  // 0xE8
    "\xC2\xAD",     "\xC2\xB1",     "\xE2\x80\x97", "\xC2\xBE",
    "\xC2\xB6",     "\xC2\xA7",     "\xC3\xB7",     "\xC2\xB8",  // 0xF0
    "\xC2\xB0",     "\xC2\xA8",     "\xC2\xB7",     "\xC2\xB9",
    "\xC2\xB3",     "\xC2\xB2",     "\xE2\x96\xA0", "\xC2\xA0",  // 0xF8
};

// What one byte becomes in a body line: a control byte of cleaned text a
// blank, a markup character its reference, any other byte its UTF-8 form.
std::string body_form(unsigned char b, bool cleaned) {
    if (cleaned && (b < 32 || b == 127 || b == 255)) return " ";
    switch (b) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '\'':
            return "&#39;";
        default:
            return b < 128 ? std::string(1, static_cast<char>(b)) : expected_upper_half[b - 128];
    }
}

// The body line that put_body_line puts into room of body_line_room bytes.
std::string put_line(std::size_t blanks, const std::string& text, bool cleaned,
                     std::size_t line_ends, bool ruled = false) {
    std::string room(hta::body_line_room(blanks, text.size(), line_ends), '\0');
    room.resize(static_cast<std::size_t>(
        hta::put_body_line(room.data(), blanks, text, cleaned, ruled, line_ends) - room.data()));
    return room;
}

// The body line of blanks, text and line ends by the rules: a text that
// holds "==", or is ruled, has every "=" as "-".
std::string body_line(std::size_t blanks, const std::string& text, bool cleaned,
                      std::size_t line_ends, bool ruled = false) {
    const bool rule = ruled || text.find("==") != std::string::npos;
    std::string out(blanks, ' ');
    for (char c : text)
        out += rule && c == '=' ? "-" : body_form(static_cast<unsigned char>(c), cleaned);
    for (std::size_t i = 0; i < line_ends; ++i) out += "\r\n";
    return out;
}

TEST(HtaCharset, BodyLinesGiveEveryByteItsFormAtEveryPlace) {
    // Every byte at every place of a run of plain letters, which the
    // conversion copies eight at a time around the bytes it must change.
    for (const bool cleaned : {false, true}) {
        for (int b = 0; b < 256; ++b) {
            for (std::size_t at = 0; at < 17; ++at) {
                std::string text = "Factura de l'any ab";
                text.resize(at + 8, 'x');
                text[at] = static_cast<char>(b);
                EXPECT_EQ(put_line(0, text, cleaned, 0), body_line(0, text, cleaned, 0))
                    << "byte " << b << " at " << at << (cleaned ? ", cleaned" : "");
            }
        }
    }
    // The rule at every place: "==" anywhere makes every "=" a "-", a ruled
    // text's single "=" too, and single ones elsewhere stay.
    for (std::size_t at = 0; at < 17; ++at) {
        for (const char* mark : {"==", "=", "=\x82="}) {
            std::string text = "=Factura \x85 l'any=ab";
            text.resize(at + 9, 'x');
            text.insert(at, mark);
            for (const bool ruled : {false, true}) {
                EXPECT_EQ(put_line(0, text, true, 0, ruled), body_line(0, text, true, 0, ruled))
                    << mark << " at " << at << (ruled ? ", ruled" : "");
            }
        }
    }
    // Blanks, text and line ends of every size, short and long, put in the
    // room that body_line_room gives.
    std::string sample;
    for (int i = 0; sample.size() < 5000; ++i)
        sample += i % 3 == 0 ? "Pa\x85gina 12 \xD5 <b> & 'x'\t" : "abcdefghijklmnop";
    const std::size_t counts[] = {0, 1, 7, 8, 9, 255, 256, 257, 512, 513, 5000};
    const std::size_t lengths[] = {0, 1, 7, 8, 9, 614, 615, 5000};
    for (std::size_t blanks : counts) {
        for (std::size_t length : lengths) {
            for (std::size_t line_ends : counts) {
                const std::string text = sample.substr(0, length);
                EXPECT_EQ(put_line(blanks, text, true, line_ends),
                          body_line(blanks, text, true, line_ends))
                    << blanks << " blanks, " << length << " bytes, " << line_ends << " line ends";
            }
        }
    }
}

TEST(HtaCharset, AppendedTextGivesEveryByteItsForm) {
    // Every byte alone and all of them together, then a text longer than the
    // converter's steps, appended to what the string holds.
    std::string all, expected;
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        std::string out;
        hta::append_converted_escaped(out, one);
        EXPECT_EQ(out, body_form(static_cast<unsigned char>(b), false)) << "byte " << b;
        all += one;
        expected += body_form(static_cast<unsigned char>(b), false);
    }
    std::string long_text, long_expected;  // 5,120 bytes
    for (int i = 0; i < 20; ++i) {
        long_text += all;
        long_expected += expected;
    }
    std::string out = "x";
    hta::append_converted_escaped(out, all);
    EXPECT_EQ(out, "x" + expected);
    out = "x";
    hta::append_converted_escaped(out, long_text);
    EXPECT_EQ(out, "x" + long_expected);
}

TEST(HtaCharset, UnicodeValuesOfTheTable) {
    // The code page's table, for the bytes from 0x80, against the published mapping.
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    const Case cases[] = {{0x80, 0x00C7}, {0x9F, 0x0192}, {0xAA, 0x00AC}, {0xAB, 0x00BD},
                          {0xB3, 0x2502}, {0xD5, 0x20AC}, {0xD6, 0x00CD}, {0xF2, 0x2017},
                          {0xFE, 0x25A0}, {0xFF, 0x00A0}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::cp858_upper_half[c.byte - 0x80], c.unicode) << "byte " << int{c.byte};
}

TEST(HtaCharset, ExamplesOfConversionAndEscaping) {
    struct Case {
        std::string text, converted;
    };
    const Case cases[] = {
        {"", ""},
        {"\x41\xD5", "\x41\xE2\x82\xAC"},
        {"\x80", "\xC3\x87"},
        {"\x9F", "\xC6\x92"},
        {"\xB3", "\xE2\x94\x82"},
        {"\xF2", "\xE2\x80\x97"},
        {"\xFF", "\xC2\xA0"},
        {"\x09\r\n\x1A", "\x09\r\n\x1A"},  // control bytes as they are
        // Exactly the four markup characters are escaped.
        {"a<b>&'c\"d;#=?", "a&lt;b&gt;&amp;&#39;c\"d;#=?"},
        {"&amp;", "&amp;amp;"},
        {"<\x82&'\xD5>", "&lt;\xC3\xA9&amp;&#39;\xE2\x82\xAC&gt;"},
    };
    for (const Case& c : cases) {
        std::string out = "=";  // appended to what the string holds
        hta::append_converted_escaped(out, c.text);
        EXPECT_EQ(out, "=" + c.converted) << c.text;
    }
}

}  // namespace
