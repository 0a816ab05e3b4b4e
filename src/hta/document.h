// The one HTA document of a run: its state, header and footer, body lines,
// page separators, fill leaders and style tags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/run.h"
#include "config/session.h"
#include "platform/platform.h"

namespace hta {

struct HtaDocument {
    std::string path;                               // set before the first line is read
    platform::FileHandle file = platform::no_file;  // while the document is written
    bool opened = false;                            // a DEVICE line has opened it this run
    bool created = false;                           // this run created the file at path
    bool damaged = false;      // the file cannot hold the whole report: never handed off
    std::int64_t written = 0;  // bytes that have reached the file
    std::string output;        // bytes not yet written to file
    double margin = 0;         // print margin, inches
    std::int16_t pitch = 0;    // characters per inch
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
// (path follows). A document that cannot be created is damaged. A second call
// in one run does nothing.
void open_document(HtaDocument& document, const config::SessionContext& session,
                   const config::RunOptions& options, const std::string& device_letter);
// Marks the document damaged: the report it holds is not whole (the print
// file could not be read to its end), so nothing more is written to it.
void mark_document_damaged(HtaDocument& document);
// Writes the footer, closes the file, and hands the document to RERADA when it
// is to be shown, a page was started and the document is whole. A damaged
// document is deleted instead and never handed off.
void close_document(HtaDocument& document, const config::RunOptions& options);
// Flushes and closes the file if it is open.
void document_close_file(HtaDocument& document);

// ---- Body ---------------------------------------------------------------------

// Writes one text line of the print file, as it stands, at a target column
// with the pending fill and feed count (the counterpart of write_text_line in
// document_internal.h, which changes the document and its counters exactly so).
void write_text_in_place(HtaDocument& document, std::int16_t column, std::string_view text,
                         std::int16_t feed_count);
// Starts a page: a separator when the page had line ends, then counts it.
void start_page(HtaDocument& document);
// Stores a fill request for the next text line.
void request_fill(HtaDocument& document, std::int16_t fill_column, const std::string& pattern);

// Turns a style command string into pitch spans and bold, underline, italic tags.
void apply_style_commands(HtaDocument& document, const std::string& commands);

}  // namespace hta
