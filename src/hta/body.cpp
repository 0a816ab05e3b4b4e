// The document body: text lines at their columns with fill leaders, the "=="
// rule, line feeds and page separators.
#include "hta/charset.h"
#include "hta/document_internal.h"
#include "text/text_rules.h"

namespace hta {
namespace {

// The page separator line.
constexpr const char* page_separator = "<DIV CLASS='salt'>&nbsp;</DIV>\r\n";

// Writes the control bytes as blanks. Every byte is stored back, changed or
// not, so that the loop has no branch that follows the text's bytes.
void clean_text(std::string& text) {
    for (char& c : text) c = is_control_byte(static_cast<unsigned char>(c)) ? ' ' : c;
}

// Appends the pending fill to text so that it ends at the fill column, and clears the request.
void apply_fill(HtaDocument& document, std::string& text) {
    long long gap = static_cast<long long>(document.fill_column) -
                    static_cast<long long>(text.size()) - document.column;
    long long length = static_cast<long long>(document.fill_pattern.size());
    long long copies = gap >= 0 ? gap / length : -((-gap + length - 1) / length);
    long long pad = gap - length * copies;
    text.append(static_cast<std::size_t>(pad), ' ');
    if (length == 1) {
        if (copies > 0) text.append(static_cast<std::size_t>(copies), document.fill_pattern[0]);
    } else {
        if (copies > 0) text.reserve(text.size() + static_cast<std::size_t>(copies * length));
        for (long long i = 0; i < copies; ++i) text += document.fill_pattern;
    }
    document.fill_pattern.clear();
    document.fill_column = 0;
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
        std::string& built = document.line_scratch;
        built.assign(text);
        clean_text(built);
        apply_fill(document, built);
        line = built;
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
