// The one HTA document of a run: its state, header and footer, body lines,
// page separators, fill leaders and style tags.
//
// Layer: hta, below printfile and beside console (neither includes the
// other). It may include config, fsutil, text and platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/run_options.h"
#include "config/session.h"
#include "platform/platform.h"

namespace hta {

// Bytes on their way to the document's file. The storage is taken at the
// header, with room for a block and a line beyond it, and kept: body lines
// are converted straight into it.
struct OutputBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;      // bytes held
    std::size_t capacity = 0;  // bytes the storage has room for
};

struct HtaDocument {
    std::string path;                               // set before the first line is read
    platform::FileHandle file = platform::no_file;  // while the document is written
    bool opened = false;                            // a DEVICE line has opened it this run
    bool created = false;                           // this run created the file at path
    bool damaged = false;            // the file cannot hold the whole report: never handed off
    std::int64_t bytes_in_file = 0;  // bytes that have reached the file
    OutputBuffer output;             // bytes not yet written to file
    double margin = 0;               // print margin, inches
    std::int16_t pitch = 0;          // characters per inch
    std::int16_t page_count = 0;
    std::int16_t lines_in_page = 0;
    std::int16_t column = 0;  // characters on the current output line
    bool bold = false, underline = false, italic = false;
    std::int16_t fill_column = 0;
    std::string fill_pattern;  // empty: no fill pending
    std::string line_scratch;  // a text line being filled or rewritten; kept to reuse its storage
};

// ---- Opening and closing ---------------------------------------------------

// Draws the document's name: a free name of eight characters with the
// extension hta in the output directory. The file is made by open_document.
void name_document(HtaDocument& document, const config::RunOptions& options);
// Creates the document at its path, a name no file holds, and writes the
// header; when another process takes that name first, the name is drawn again
// (path follows). A document that cannot be created is damaged and takes no
// writes, while its counters still follow the print file. A second call in
// one run does nothing.
void open_document(HtaDocument& document, const config::SessionContext& session,
                   const config::RunOptions& options);
// Marks the document damaged: the report it holds is not whole (the print
// file could not be read to its end), so nothing more is written to it.
void mark_document_damaged(HtaDocument& document);
// Writes the footer and closes the file: the one place the document is
// closed. A damaged document is deleted instead (when that fails too, it is
// left as it is). Harmless without a file.
void close_document(HtaDocument& document);
// True when this run created the document and wrote it whole: the only
// document that may be handed off.
bool document_is_whole(const HtaDocument& document);

// ---- Body ---------------------------------------------------------------------

// Writes one text line of the print file, as it stands, at a target column
// (never back from the current one) with the pending fill, the "==" rule,
// its control bytes as blanks (hta::is_control_byte), converted to UTF-8
// with the markup characters escaped, then feed_count line ends (none when
// it is 0 or less). The counters column and lines_in_page follow the OEM
// text and saturate at the 16-bit range; a text of any length is written
// whole.
void write_text_line(HtaDocument& document, std::int16_t column, std::string_view text,
                     std::int16_t feed_count);
// Starts a page: a separator when the page had line ends, then counts it.
void start_page(HtaDocument& document);
// Stores a fill request for the next text line, replacing an earlier one; an
// empty pattern requests nothing.
void request_fill(HtaDocument& document, std::int16_t fill_column, std::string_view pattern);

// Turns a style command string into pitch spans and bold, underline, italic
// tags. Every pitch letter compares against the pitch at the start of the
// call; the last pitch letter decides the pitch afterwards.
void apply_style_commands(HtaDocument& document, std::string_view commands);

}  // namespace hta
