// The document body: text lines at their columns with fill leaders, the "=="
// rule, line feeds and page separators.
#include <cstring>

#include "hta/charset.h"
#include "hta/document_internal.h"
#include "text/text_rules.h"

namespace hta {
namespace {

// The page separator line.
constexpr const char* page_separator = "<DIV CLASS='salt'>&nbsp;</DIV>\r\n";

// Builds the text line with the pending fill in line_scratch and clears the
// request: the text with its control bytes as blanks, then blanks and copies
// of the pattern (not cleaned) so that it ends at the fill column. The line
// is laid out in blanks in one step and the rest copied into it.
std::string_view filled_line(HtaDocument& document, std::string_view text) {
    const std::string& pattern = document.fill_pattern;
    const long long gap = static_cast<long long>(document.fill_column) -
                          static_cast<long long>(text.size()) - document.column;
    const long long length = static_cast<long long>(pattern.size());
    const long long copies = gap >= 0 ? gap / length : -((-gap + length - 1) / length);
    const long long pad = gap - length * copies;  // 0 up to length - 1
    const std::size_t fill = static_cast<std::size_t>(copies > 0 ? copies * length : 0);
    std::string& built = document.line_scratch;
    built.assign(text.size() + static_cast<std::size_t>(pad) + fill, ' ');
    char* out = built.data();
    // Every byte is stored, changed or not: no branch follows the text's bytes.
    for (char c : text) *out++ = is_control_byte(static_cast<unsigned char>(c)) ? ' ' : c;
    out += pad;
    if (length == 1) {
        std::memset(out, pattern[0], fill);
    } else {
        for (std::size_t done = 0; done < fill; done += pattern.size())
            std::memcpy(out + done, pattern.data(), pattern.size());
    }
    document.fill_pattern.clear();
    document.fill_column = 0;
    return built;
}

}  // namespace

// A line without a fill goes straight from the print file's bytes to the
// document, its control bytes cleaned by the conversion table; a line with
// a fill is first built in line_scratch, cleaned there (the fill pattern is
// not). The document's writer applies the rule to the whole line, fill
// included. Nothing here keeps the text in a 16-bit length, so a line over
// 32,767 bytes is written whole; only the counters stop at 32,767
// (add_int16).
void write_text_line(HtaDocument& document, std::int16_t column, std::string_view text,
                     std::int16_t feed_count) {
    long long blanks = 0;
    if (column > document.column + 1) {
        blanks = column - document.column - 1;
        document.column = static_cast<std::int16_t>(column - 1);
    }
    std::string_view line = text;  // the OEM text that goes out
    if (!document.fill_pattern.empty()) {
        line = filled_line(document, text);
        document_write_line(document, blanks, line, false, feed_count);
    } else {
        document_write_line(document, blanks, line, true, feed_count);
    }
    if (feed_count != 0) {
        document.lines_in_page = text::add_int16(document.lines_in_page, feed_count);
        document.column = 0;
    } else {
        document.column = text::add_int16(document.column, static_cast<long long>(line.size()));
    }
}

void start_page(HtaDocument& document) {
    if (document.lines_in_page > 0) document_write(document, page_separator);
    document.page_count = text::add_int16(document.page_count, 1);
    document.lines_in_page = 0;
    document.column = 0;
}

void request_fill(HtaDocument& document, std::int16_t fill_column, std::string_view pattern) {
    document.fill_column = fill_column;
    document.fill_pattern.assign(pattern);
}

}  // namespace hta
