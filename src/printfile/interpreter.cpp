// The interpreter loop: reads zalprint.tmp, applies the SEND switch and hands
// every other line to the document writer, keeping the status box up to date.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/status_box.h"
#include "fsutil/line_reader.h"
#include "printfile/interpreter_internal.h"

namespace printfile {
namespace {

// The output stays on unless mail delivery without printing is configured
// and the SEND line names a destination.
bool send_enables_output(const config::RunOptions& options, std::string_view line) {
    return options.print_also != 0 || options.by_mail == 0 || send_first_field(line).empty();
}

// Hands one line of a kind other than SEND to the document writer.
void handle_line(LineKind kind, std::string_view line, const config::SessionContext& session,
                 const config::RunOptions& options, hta::HtaDocument& document,
                 std::int16_t& last_column) {
    switch (kind) {
        case LineKind::device:
            hta::open_document(document, session, options);
            break;
        case LineKind::page:
            hta::start_page(document);
            break;
        case LineKind::style:
            hta::apply_style_commands(document, style_command(line));
            break;
        case LineKind::jus: {
            std::int16_t fill_column = 0;
            std::string_view pattern;
            if (parse_jus_line(line, fill_column, pattern))
                hta::request_fill(document, fill_column, pattern);
            break;
        }
        case LineKind::text: {
            std::string_view text;
            std::int16_t feed_count = 0;
            parse_text_line(line, last_column, text, feed_count);
            hta::write_text_line(document, last_column, text, feed_count);
            break;
        }
        case LineKind::blank:
        case LineKind::send:
            break;
    }
}

}  // namespace

// The name is drawn before the first line is read; the DEVICE line creates the file.
void interpret_print_file(const config::SessionContext& session, const config::RunOptions& options,
                          hta::HtaDocument& document, console::Console& console) {
    hta::name_document(document, options);
    console::open_status_box(console, session);

    // A print file that cannot be opened reads as an empty one.
    fsutil::LineReader reader;
    fsutil::open_line_reader(reader, session.temp_dir + "zalprint.tmp");
    bool output_enabled = true;
    std::int16_t last_column = 0;
    std::string_view line;  // the reader's own bytes, valid until the next read
    while (fsutil::read_line(reader, line)) {
        LineKind kind = classify_line(line);
        if (kind == LineKind::send) {
            output_enabled = send_enables_output(options, line);
            continue;
        }
        if (!output_enabled) continue;
        handle_line(kind, line, session, options, document, last_column);
        console::show_progress(console, document.page_count, document.lines_in_page);
    }
    // A read error is not the end of the report: the document lacks its rest.
    const bool read_error = reader.failed;
    if (read_error) hta::mark_document_damaged(document);
    fsutil::close_line_reader(reader);

    // The document is whole, or not, once it is closed: the person at the
    // console is told before the box goes when a report was asked for (a
    // page was started, or the print file could not be read to its end) and
    // cannot be printed.
    hta::close_document(document);
    if ((document.page_count > 0 || read_error) && !hta::document_is_whole(document))
        console::show_notice(console, session);
    console::close_status_box(console, session);
}

}  // namespace printfile
