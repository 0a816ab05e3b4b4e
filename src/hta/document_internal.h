// The document's insides, shared by its own files and reached alone by its
// tests and the benchmarks: the header's pieces and texts, the hand-off
// command line, the buffered writes, and the text line written through the
// text stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/run.h"
#include "config/session.h"
#include "hta/document.h"
#include "platform/platform.h"

namespace hta {

// Last-in first-out stack of byte strings in one buffer. A run writes its
// text lines in place, where the push and pop around each write would leave
// the stack as they found it; write_text_line keeps that round trip.
struct TextStack {
    std::string buffer;
};

// ---- Header and hand-off ------------------------------------------------------

// The generator and rights-holder texts of the header's META lines.
constexpr const char* generator_text = "ZalWin 1.0 (zalprint)";
constexpr const char* copyright_text = "ZalWin";

// A number as the header writes it: " 10", " .5", "-3", at most 15 significant digits.
std::string number_to_text(double value);
// The print font size for a pitch of N characters in 8 inches: (8 - margin) / N * 114.
double print_font_size(double margin, int characters);
// The whole header for the document's current state, every line ended by CR LF.
std::string header_text(const HtaDocument& document, const config::SessionContext& session,
                        const config::RunOptions& options, const platform::UtcDateTime& now);
// The hand-off command line: COMSPEC + " /C RERADA " + path, the path in double quotes
// when it holds a blank or any of & | < > ^ , ; = ( ).
std::string handoff_command_line(const std::string& comspec, const std::string& path);

// ---- Buffered writes -------------------------------------------------------------

// Buffered document bytes are written to the file once they reach this size.
constexpr std::size_t flush_block = 256 * 1024;

// Appends bytes to the document; they reach the file in large blocks. Skipped
// while the document has no file.
void document_write(HtaDocument& document, std::string_view bytes);
// Appends a line of the body: blanks blanks, OEM report text converted to
// UTF-8 with the markup characters escaped (its control bytes 0-31, 127 and
// 255 written as blanks when cleaned), then line_ends CR LF pairs; a count
// below 1 writes none.
void document_write_line(HtaDocument& document, long long blanks, std::string_view oem_text,
                         bool cleaned, long long line_ends);
// Writes out what is buffered.
void document_flush(HtaDocument& document);

// ---- Text lines through the text stack --------------------------------------------

// Writes one text line at a target column with the pending fill and feed
// count; text comes back cleaned of control bytes, the stack as it was.
// write_text_in_place does the same without the stack and the copy.
void write_text_line(HtaDocument& document, TextStack& stack, std::int16_t column,
                     std::string& text, std::int16_t feed_count);
// Pushes a string onto the stack.
void text_stack_push(TextStack& stack, const std::string& text);
// Pops the last pushed string.
std::string text_stack_pop(TextStack& stack);
// Pops the last pushed string into text, reusing its storage.
void text_stack_pop_into(TextStack& stack, std::string& text);

}  // namespace hta
