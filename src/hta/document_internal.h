// The document's insides, shared by its own files and reached alone by its
// tests and the benchmarks: the header's pieces and texts and the buffered
// writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/run_options.h"
#include "config/session.h"
#include "hta/document.h"
#include "platform/platform.h"

namespace hta {

// ---- Header ------------------------------------------------------------------

// The generator and rights-holder texts of the header's META lines.
constexpr const char* generator_text = "ZalWin 1.0 (zalprint)";
constexpr const char* copyright_text = "ZalWin";

// A number as the header writes it (" 10", " .5", "-3"): a blank or "-", then
// at most 15 significant digits, rounded on the 16th digit alone (a 5 there
// goes to the even neighbour), without trailing fraction zeros and without a
// zero before the point. A value that is not finite cannot occur in the
// header and gives " 0".
std::string number_to_text(double value);
// The print font size for a pitch of N characters in 8 inches: (8 - margin) / N * 114.
double print_font_size(double margin, int characters);
// The whole header for the document's current state, every line ended by CR LF.
std::string header_text(const HtaDocument& document, const config::SessionContext& session,
                        const config::RunOptions& options, const platform::UtcDateTime& now);

// ---- Buffered writes -------------------------------------------------------------

// Buffered document bytes are written to the file once they reach this size.
constexpr std::size_t flush_block = 256 * 1024;

// Appends bytes to the document; they reach the file in large blocks. Skipped
// while the document has no file or is damaged.
void document_write(HtaDocument& document, std::string_view bytes);
// Appends a line of the body: blanks blanks, OEM report text as put_body_line
// puts it (charset.h: the rule, and the control bytes as blanks when
// cleaned), then line_ends CR LF pairs; a count below 1 writes none.
void document_write_line(HtaDocument& document, long long blanks, std::string_view oem_text,
                         bool cleaned, long long line_ends);
// The bytes buffered and not written to the file yet.
std::string_view buffered_bytes(const HtaDocument& document);
// Writes what is buffered to the file. A block whose write fails or falls
// short is written once more, whole, from where it starts; when that fails
// too the document is damaged.
void document_flush(HtaDocument& document);
// Flushes and closes the file if it is open.
void document_close_file(HtaDocument& document);

}  // namespace hta
