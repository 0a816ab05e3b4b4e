// Body lines and pages: positioning, fills, the "==" rule, cleaning, feeds,
// separators, escaping, and 16-bit counters that saturate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "hta/document_internal.h"
#include "hta_test_support.h"

namespace {

// Written when a page after the first starts and the page before it ended at least one line. A
// page whose text never ended a line gets none, as the cases below show.
const std::string separator = "<DIV CLASS='salt'>&nbsp;</DIV>\r\n";

// One operation of the interpreter on the document.
struct Step {
    // A write puts text at a column. A page starts a page. A fill sets the pattern that the next
    // write extends to a column. A style sends markup that takes no columns.
    enum Kind { write, page, fill, style } kind;
    int column = 0;    // target column of a text, fill column of a fill
    std::string text;  // text, fill pattern or style commands
    // Line ends written after the text. Any nonzero feed, even a negative one, puts the column
    // back to 0 and is added to lines_in_page, but only a positive feed writes "\r\n".
    int feed = 0;
};

// Short builders, so that each case reads as a list of steps. Fields a kind does not use stay 0 or
// empty.
Step T(int column, const std::string& text, int feed) { return {Step::write, column, text, feed}; }
Step P() { return {Step::page, 0, "", 0}; }
Step F(int column, const std::string& pattern) { return {Step::fill, column, pattern, 0}; }
Step S(const std::string& commands) { return {Step::style, 0, commands, 0}; }

// A case gives the exact body bytes, then the document's column, lines_in_page and page_count
// after the last step.
struct BodyCase {
    const char* name;
    std::vector<Step> steps;
    std::string body;
    int column, lines_in_page, page_count;
};

using HtaBody = htatest::DocumentFixture;

// Runs the steps of a case on a document.
void run_steps(hta::HtaDocument& document, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        // A copy of the step's text, so that whatever a call does with the string it is given
        // leaves the case as written.
        std::string text = s.text;
        switch (s.kind) {
            case Step::write:
                // Columns and feeds go in as 16-bit values, the width of the document's counters.
                hta::write_text_line(document, static_cast<std::int16_t>(s.column), text,
                                     static_cast<std::int16_t>(s.feed));
                break;
            case Step::page:
                hta::start_page(document);
                break;
            case Step::fill:
                hta::request_fill(document, static_cast<std::int16_t>(s.column), text);
                break;
            case Step::style:
                hta::apply_style_commands(document, text);
                break;
        }
    }
}

TEST_F(HtaBody, LinesAndPages) {
    // Worked example, one-byte fill: TOTAL takes columns 1 to 5, so the fill to 20 adds 15 dots,
    // and feed 1 then puts the column at 0 with one line counted. For markup, "<a href='x'>&"
    // counts as 13 columns, not as its escaped bytes, so B at 16 needs two blanks.
    const BodyCase cases[] = {
        {"positions on a fresh line", {T(5, "AB", 0)}, "    AB", 6, 0, 0},
        {"never moves back",
         {T(5, "AB", 0), T(7, "CD", 0), T(1, "EF", 0), T(12, "G", 0)},
         "    ABCDEF G",
         12,
         0,
         0},
        {"one-byte fill", {F(20, "."), T(1, "TOTAL", 1)}, "TOTAL...............\r\n", 0, 1, 0},
        {"two-byte fill", {F(20, ". "), T(1, "TOTAL", 0)}, "TOTAL . . . . . . . ", 20, 0, 0},
        {"fill after positioning", {F(10, "-"), T(3, "AB", 0)}, "  AB------", 10, 0, 0},
        {"fill after text on the line",
         {T(1, "AB", 0), F(8, "*"), T(1, "C", 0)},
         "ABC*****",
         8,
         0,
         0},
        {"negative gap adds only the remainder",
         {F(3, "..."), T(1, "TOTAL", 0)},
         "TOTAL ",
         6,
         0,
         0},
        {"negative gap of whole patterns", {F(1, ".."), T(1, "TOTAL", 0)}, "TOTAL", 5, 0, 0},
        {"a fill is used once", {F(5, "."), T(1, "A", 1), T(1, "B", 1)}, "A....\r\nB\r\n", 0, 2, 0},
        {"a later request replaces an earlier one",
         {F(9, "."), F(4, "-"), T(1, "A", 0)},
         "A---",
         4,
         0,
         0},
        {"an empty pattern requests nothing", {F(9, ""), T(1, "A", 0)}, "A", 1, 0, 0},
        {"double rule", {T(1, "A == B", 1)}, "A -- B\r\n", 0, 1, 0},
        {"single equal signs stay", {T(1, "a=b", 1)}, "a=b\r\n", 0, 1, 0},
        {"every equal sign of a double rule", {T(1, "x==y=z", 1)}, "x--y-z\r\n", 0, 1, 0},
        {"a fill of equal signs is a rule", {F(5, "="), T(1, "AB", 0)}, "AB---", 5, 0, 0},
        {"control bytes become blanks",
         {T(1,
            "\t\f\x1b\x7f\xff"
            "A\x82\xFE",
            0)},
         "     A\xC3\xA9\xE2\x96\xA0",
         8,
         0,
         0},
        {"tab, DEL and 0xFF between letters",
         {T(1,
            "a\tb\x7f"
            "c\xff"
            "d",
            1)},
         "a b c d\r\n",
         0,
         1,
         0},
        {"a fill pattern is not cleaned", {F(3, "\t"), T(1, "A", 0)}, "A\t\t", 3, 0, 0},
        {"two feeds", {T(1, "AB", 2), T(3, "C", 0)}, "AB\r\n\r\n  C", 3, 2, 0},
        {"a negative feed writes no line end", {T(1, "AB", -1), T(2, "C", 0)}, "AB C", 2, -1, 0},
        {"feed 0 builds one line",
         {T(1, "AB", 0), T(4, "C", 0), T(1, "D", 1)},
         "AB CD\r\n",
         0,
         1,
         0},
        {"first page writes no separator", {P()}, "", 0, 0, 1},
        {"separator between pages with line ends",
         {P(), T(1, "A", 1), P(), T(1, "B", 1)},
         "A\r\n" + separator + "B\r\n",
         0,
         1,
         2},
        {"no separator after a page without line ends", {P(), T(1, "A", 0), P()}, "A", 0, 0, 2},
        {"separator after text without line end",
         {P(), T(1, "A", 1), T(1, "B", 0), P()},
         "A\r\nB" + separator,
         0,
         0,
         2},
        {"markup is escaped, columns count the report text",
         {T(1, "<a href='x'>&", 0), T(16, "B", 0)},
         "&lt;a href=&#39;x&#39;&gt;&amp;  B",
         16,
         0,
         0},
        {"fill after escaped text", {F(6, "."), T(1, "<&>", 0)}, "&lt;&amp;&gt;...", 6, 0, 0},
        {"an escaped fill pattern", {F(4, "<"), T(1, "A", 0)}, "A&lt;&lt;&lt;", 4, 0, 0},
        {"style tags take no columns", {T(1, "A", 0), S("B"), T(3, "C", 0)}, "A<B> C", 3, 0, 0},
    };
    for (const BodyCase& c : cases) {
        // Each case starts from a new document that keeps only the path. Moving it in also drops
        // the column, the counters and any pending fill, so open() writes the same file anew.
        hta::HtaDocument fresh;
        fresh.path = document.path;
        document = std::move(fresh);
        open();
        run_steps(document, c.steps);
        EXPECT_EQ(body(), c.body) << c.name;
        EXPECT_EQ(document.column, c.column) << c.name;
        EXPECT_EQ(document.lines_in_page, c.lines_in_page) << c.name;
        EXPECT_EQ(document.page_count, c.page_count) << c.name;
        // Closed before the next case reopens the same path.
        hta::document_close_file(document);
    }
}

// Cleaning, the rule and the fill apply to one write. The text lands at column 3 after 2 blanks,
// and its 7 bytes take it to column 9. That leaves 11 dots to reach 20.
TEST_F(HtaBody, CleansTheTextThenFillsAndRulesIt) {
    open();
    hta::request_fill(document, 20, ".");
    hta::write_text_line(document, 3, "a==b\tc\xff", 0);
    EXPECT_EQ(body(), "  a--b c " + std::string(11, '.'));
}

TEST_F(HtaBody, TheRuleTakesALongLineWhole) {
    // A long line, which the writer converts in pieces, with a single "="
    // far from the "==" that rules it (at the start, across the first 4 KiB,
    // near the end), or with single ones alone, which stay.
    const std::size_t none = std::string::npos;
    // Places of the "==" pair and of a lone "=", chosen around the 4096-byte mark and near the end
    // of the 20,000 bytes. With no pair, the lone one must stay.
    const struct {
        std::size_t pair, single;
    } cases[] = {{100, 19000}, {4095, 19000}, {4096, 10},  {12000, 10},
                 {19998, 10},  {none, 10},    {none, 4096}};
    for (const auto& c : cases) {
        std::string text(20000, 'a');
        text[c.single] = '=';
        if (c.pair != none) text[c.pair] = text[c.pair + 1] = '=';
        std::string expected = text;
        // A pair anywhere rules the whole line, so the lone "=" far from it turns to "-" too.
        if (c.pair != none) std::replace(expected.begin(), expected.end(), '=', '-');
        hta::HtaDocument fresh;
        fresh.path = document.path;
        document = std::move(fresh);
        open();
        hta::write_text_line(document, 1, text, 1);
        const std::string written = body();
        // The failure message reports the first differing offset instead of printing both
        // 20,000-byte strings.
        EXPECT_TRUE(written == expected + "\r\n")
            << "the pair at " << c.pair << ", the single one at " << c.single
            << ": first difference at "
            << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end())
                       .first -
                   written.begin();
        hta::document_close_file(document);
    }
}

// The column, lines_in_page and page_count stop at 32767 instead of wrapping negative.
TEST_F(HtaBody, LongLinesAreWholeAndTheCountersSaturate) {
    open();
    std::string long_text(40000, 'a');
    std::string text = long_text;
    hta::write_text_line(document, 1, text, 0);
    EXPECT_EQ(document.column, 32767);
    text = "b";
    // Column 10 is behind the current one, so no blanks are written and the column stays at its
    // limit.
    hta::write_text_line(document, 10, text, 0);  // no wrap to a negative column
    EXPECT_EQ(body(), long_text + "b");
    EXPECT_EQ(document.column, 32767);

    // At column 32767, a fill to 32767 adds nothing. Two feeds of 32767 each leave lines_in_page
    // at 32767, not past it.
    hta::request_fill(document, 32767, ".");
    text = "c";
    hta::write_text_line(document, 32767, text, 32767);
    text = "d";
    hta::write_text_line(document, 32767, text, 32767);
    EXPECT_EQ(document.lines_in_page, 32767);
    EXPECT_EQ(document.column, 0);

    // Positioning at the last column from the start of a line, then a fill to it.
    std::size_t mark = hta::buffered_bytes(document).size();
    hta::request_fill(document, 32767, "-");
    text = "e";
    // From column 0, column 32766 needs 32765 blanks. "e" then sits at 32766, and the fill adds
    // one "-" to reach 32767.
    hta::write_text_line(document, 32766, text, 0);
    EXPECT_EQ(hta::buffered_bytes(document).substr(mark), std::string(32765, ' ') + "e-");
    EXPECT_EQ(document.column, 32767);

    // 32770 page starts still leave page_count at 32767.
    for (int i = 0; i < 32770; ++i) hta::start_page(document);
    EXPECT_EQ(document.page_count, 32767);
}

}  // namespace
