// The document's byte output: every write appends to the document's buffer,
// which reaches the file in blocks of at least flush_block bytes and at close.
#include <algorithm>

#include "hta/charset.h"
#include "hta/document_internal.h"

namespace hta {

namespace {

// What the body's buffer holds beyond a block before it is written out, for
// the lines that make it reach a block.
constexpr std::size_t line_room = 64 * 1024;

// Writes the buffer out once it holds a whole block.
void flush_when_full(HtaDocument& document) {
    if (document.output.size() >= flush_block) document_flush(document);
}

}  // namespace

// Appends bytes to the document; skipped while the document has no file.
void document_write(HtaDocument& document, std::string_view bytes) {
    if (document.file == platform::no_file) return;
    // The header comes first: from then on the buffer has room for a whole
    // block and a line beyond it, and is not regrown (its pages touched
    // again) on the way to its first block.
    if (document.output.capacity() < flush_block + line_room)
        document.output.reserve(flush_block + line_room);
    document.output += bytes;
    flush_when_full(document);
}

// Appends a body line in one piece.
void document_write_line(HtaDocument& document, long long blanks, std::string_view oem_text,
                         bool cleaned, long long line_ends) {
    if (document.file == platform::no_file) return;
    append_body_line(document.output, static_cast<std::size_t>(std::max(blanks, 0LL)), oem_text,
                     cleaned, static_cast<std::size_t>(std::max(line_ends, 0LL)));
    flush_when_full(document);
}

// Writes out what is buffered; a failed write is ignored and its bytes dropped.
void document_flush(HtaDocument& document) {
    if (document.file != platform::no_file && !document.output.empty())
        platform::write_file(document.file, document.output.data(), document.output.size());
    document.output.clear();
}

// Flushes and closes the file if it is open.
void document_close_file(HtaDocument& document) {
    document_flush(document);
    if (document.file != platform::no_file) platform::close_file(document.file);
    document.file = platform::no_file;
}

}  // namespace hta
