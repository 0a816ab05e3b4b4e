// The document header: its lines byte for byte, the computed values, the
// number-to-text rule, and how the document reaches its file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hta/document_internal.h"
#include "hta_test_support.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "support/files.h"

namespace {

// The one copy of the expected header, shared with the end-to-end golden
// maker: one line per line, @NAME@ where a computed value stands, and the line
// of @KEYWORDS@ left out when there are no keywords.
const std::filesystem::path header_template =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "e2e" / "golden" / "header.txt";

// The template filled with the values (name to text), CR LF line ends.
std::string filled_header(const std::map<std::string, std::string>& values) {
    // Reads the shared template. EXPECT_FALSE, not ASSERT, lets the test go on, so an unreadable
    // template also shows up as a failed header comparison.
    const std::string text = zaltest::read_bytes(header_template);
    EXPECT_FALSE(text.empty()) << "cannot read " << header_template.string();
    std::string out;
    std::size_t start = 0;
    // Only text followed by a newline counts as a line, so text after the last newline is dropped.
    // Each kept line gets CR LF as its end.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        // The whole keywords line goes when KEYWORDS is empty, so the header has one line fewer.
        // values.at also means every caller must supply KEYWORDS.
        if (line.find("@KEYWORDS@") != std::string::npos && values.at("KEYWORDS").empty()) continue;
        for (const auto& [name, value] : values) {
            const std::string placeholder = "@" + name + "@";
            std::size_t at = line.find(placeholder);
            // Only the first occurrence of each placeholder in a line is replaced.
            if (at != std::string::npos) line.replace(at, placeholder.size(), value);
        }
        out += line + "\r\n";
    }
    return out;
}

// The header of the fixture's session on 2024/03/07 09:05:01 GMT.
std::string golden(const std::string& keywords = "vendes mensuals") {
    return filled_header({{"GENERATOR", "ZalWin 1.0 (zalprint)"},
                          {"COPYRIGHT", "ZalWin"},
                          {"AUTHOR", "Anna"},
                          {"DATE_TIME", "2024/03/07 09:05:01"},
                          {"KEYWORDS", keywords},
                          {"TITLE", "  Factures "}});
}

// The lines of a text split at CR LF (the last line end gives no empty line).
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each CR LF ends one line and the search resumes two bytes on, so a bare LF stays inside its
    // line.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // Text after the last CR LF still counts as a line, so a missing final line end is not hidden.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The description line of a date.
std::string description_line(const platform::UtcDateTime& t) {
    char text[96];
    // This matches the golden description layout: a blank before the four-digit year, two-digit
    // fields, and GMT after the time.
    std::snprintf(text, sizeof text,
                  "  <META NAME='description' CONTENT=' %04d/%02d/%02d %02d:%02d:%02d GMT'>",
                  t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

using HtaHeader = htatest::DocumentFixture;

TEST_F(HtaHeader, IsWrittenByteForByteWithOrWithoutKeywords) {
    document.margin = 0.5;
    document.pitch = 10;
    const platform::UtcDateTime date{2024, 3, 7, 9, 5, 1};
    options.keywords = "vendes mensuals";
    std::string with = hta::header_text(document, session, options, date);
    EXPECT_EQ(with, golden());
    // With keywords the header has 123 lines and index 16 is the keywords line. Without them it
    // has 122 lines and the STYLE line moves up into index 16.
    EXPECT_EQ(split_lines(with).size(), 123u);
    EXPECT_EQ(split_lines(with)[16], "  <META NAME='keywords' CONTENT='vendes mensuals'>");

    options.keywords.clear();
    std::string without = hta::header_text(document, session, options, date);
    EXPECT_EQ(without, golden(""));
    EXPECT_EQ(split_lines(without).size(), 122u);
    EXPECT_EQ(split_lines(without)[16], "  <STYLE TYPE='text/css'>");
}

TEST_F(HtaHeader, OpenDocumentWritesItWithTheGreenwichTimeOfOpening) {
    options.keywords = "vendes mensuals";
    const platform::UtcDateTime opening = {2031, 12, 31, 23, 59, 58};
    // The faked local time is an hour after the UTC opening. The description line must carry the
    // UTC value, so reading local time would show up as a mismatch at index 15.
    platform::seam::set_wall_clock({{0, 59, 58, 0}}, opening);  // local time an hour later
    open();
    platform::seam::use_real_clock();
    // Opening sets the margin and pitch that the first test set by hand to get the golden header.
    EXPECT_EQ(document.margin, 0.5);
    EXPECT_EQ(document.pitch, 10);
    hta::document_close_file(document);

    std::vector<std::string> got = split_lines(file_bytes());
    std::vector<std::string> want = split_lines(golden());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Index 15 is the description line, the only one that depends on the time of opening.
        // Every other line must equal the golden one.
        if (i == 15) {
            EXPECT_EQ(got[i], description_line(opening));
        } else {
            EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
        }
    }
}

TEST_F(HtaHeader, SessionAndOptionValuesAreUtf8AndEscaped) {
    // Bytes above 0x7F must come out as multi-byte UTF-8, and <, >, & and ' as entities. The title
    // keeps its leading and trailing blanks.
    session.operator_name = "Jos\x82 <b>";
    options.keywords = "caf\x82&'x'";
    session.title =
        " Pa\xA4"
        "a\xD5> ";
    std::string header = hta::header_text(document, session, options, {});
    EXPECT_NE(header.find("\r\n  <META NAME='author' CONTENT='Jos\xC3\xA9 &lt;b&gt;'>\r\n"),
              std::string::npos);
    EXPECT_NE(header.find("\r\n  <META NAME='keywords' CONTENT='caf\xC3\xA9&amp;&#39;x&#39;'>\r\n"),
              std::string::npos);
    EXPECT_NE(header.find("\r\n  <TITLE> Pa\xC3\xB1"
                          "a\xE2\x82\xAC&gt; </TITLE>\r\n"),
              std::string::npos);

    // An empty operator name still gives an author line, with an empty CONTENT.
    session.operator_name.clear();
    header = hta::header_text(document, session, options, {});
    EXPECT_NE(header.find("\r\n  <META NAME='author' CONTENT=''>\r\n"), std::string::npos);
}

TEST(HtaNumberToText, FifteenDigitsRoundedOnTheSixteenth) {
    struct Case {
        double value;
        const char* text;
    };
    // Non-negative values get a leading blank and negatives a minus sign. A zero integer part is
    // left out (0.5 gives " .5"), and negative zero prints as " 0". Large values keep 15
    // significant digits and are padded with zeros.
    const Case cases[] = {
        {10, " 10"},
        {0.5, " .5"},
        {10.6875, " 10.6875"},
        {8.90625, " 8.90625"},
        {7.5 / 136 * 114, " 6.28676470588235"},
        {0, " 0"},
        {-0.0, " 0"},
        {-3, "-3"},
        {-0.25, "-.25"},
        {0.001, " .001"},
        {2.5e-7, " .00000025"},
        {1e15, " 1000000000000000"},
        {123456789012345678.0, " 123456789012346000"},
        // The 16th digit alone decides; a 5 there goes to the even neighbour.
        {1234567890123454.0, " 1234567890123450"},
        {1234567890123456.0, " 1234567890123460"},
        {1234567890123455.0, " 1234567890123460"},
        {1234567890123445.0, " 1234567890123440"},
        {-1234567890123455.0, "-1234567890123460"},
        {12345678901234452.0, " 12345678901234400"},
        {9999999999999996.0, " 10000000000000000"},
        {0.1, " .1"},
        {1.0 / 3, " .333333333333333"},
        {2.0 / 3, " .666666666666667"},
    };
    // 1234567890123455 has 5 as its 16th digit after an odd 15th digit, so it rounds up to ...460.
    // 1234567890123445 has an even 15th digit, so it stays at ...440. In 12345678901234452 the 2
    // after that 5 is ignored, giving ...400.
    for (const Case& c : cases) EXPECT_EQ(hta::number_to_text(c.value), c.text) << c.value;
}

TEST(HtaNumberToText, PrintFontSizes) {
    // Doubles are compared exactly, so the 136 case uses the same expression it expects. At margin
    // 0.5, each expected size times the second argument gives 855.
    EXPECT_EQ(hta::print_font_size(0.5, 80), 10.6875);
    EXPECT_EQ(hta::print_font_size(0.5, 96), 8.90625);
    EXPECT_EQ(hta::print_font_size(0.5, 136), 7.5 / 136 * 114);
}

TEST_F(HtaHeader, ASecondDeviceLineChangesNothing) {
    open();
    std::string text = "TOTAL";
    hta::start_page(document);
    hta::write_text_line(document, 1, text, 1);
    hta::apply_style_commands(document, "E");
    std::string before(hta::buffered_bytes(document));
    // open_document is called directly because open() would first delete the file. This second
    // DEVICE line must keep the buffer, the page count and the pitch 12 set by E.
    hta::open_document(document, session, options);
    EXPECT_EQ(hta::buffered_bytes(document), before);
    EXPECT_EQ(document.page_count, 1);
    EXPECT_EQ(document.pitch, 12);
    hta::document_close_file(document);
    // The closed file holds exactly what was buffered before, so the second open wrote nothing.
    EXPECT_EQ(file_bytes(), before);
}

TEST_F(HtaHeader, ReachesTheFileInLargeBlocks) {
    open();
    std::string line(100, 'a');
    std::string expected(hta::buffered_bytes(document));
    for (int i = 0; i < 20; ++i) {
        std::string text = line;
        hta::write_text_line(document, 1, text, 1);
        expected += line + "\r\n";
    }
    // Twenty lines of 102 bytes plus the header stay below flush_block.
    EXPECT_EQ(file_bytes(), "") << "small writes stay in the buffer";
    // Writing until the total passes flush_block by 5000 bytes forces at least one block to the
    // file.
    while (expected.size() < hta::flush_block + 5000) {
        std::string text = line;
        hta::write_text_line(document, 1, text, 1);
        expected += line + "\r\n";
    }
    std::string on_disk = file_bytes();
    EXPECT_GE(on_disk.size(), hta::flush_block);
    // Disk bytes followed by buffered bytes must equal everything written, so no byte is lost or
    // doubled at a block edge.
    EXPECT_EQ(on_disk + std::string(hta::buffered_bytes(document)), expected);
    hta::document_close_file(document);
    EXPECT_EQ(file_bytes(), expected);
}

TEST_F(HtaHeader, WithoutAFileNothingIsWrittenAndTheCountersStillMove) {
    // The folder does not exist, so the document cannot be created and open leaves file as
    // no_file.
    document.path = folder.suite_path("missing\\AB12CD34.hta");
    open();
    EXPECT_EQ(document.file, platform::no_file);
    std::string text = "AB";
    hta::start_page(document);
    hta::write_text_line(document, 5, text, 2);
    hta::start_page(document);
    hta::apply_style_commands(document, "QB");
    // Nothing is buffered without a file. The page count, lines in page, pitch (17 from Q) and
    // bold still follow the calls.
    EXPECT_EQ(hta::buffered_bytes(document), "");
    EXPECT_EQ(document.page_count, 2);
    EXPECT_EQ(document.lines_in_page, 0);
    EXPECT_EQ(document.pitch, 17);
    EXPECT_TRUE(document.bold);
    hta::close_document(document);
    // Closing must not create the missing folder.
    EXPECT_FALSE(zaltest::file_present(folder.dir / "missing"));
}

}  // namespace
