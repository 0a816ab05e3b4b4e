// The document's byte output: every write appends to the document's buffer,
// which reaches the file in blocks of at least flush_block bytes and at close.
// A damaged document takes no more bytes: what it holds is deleted at close.
#include <algorithm>

#include "hta/charset.h"
#include "hta/document_internal.h"

namespace hta {

namespace {

// True while bytes for the document are kept: it has a file and is whole.
inline bool takes_bytes(const HtaDocument& document) {
    return document.file != platform::no_file && !document.damaged;
}

// What the body's buffer holds beyond a block before it is written out, for
// the lines that make it reach a block.
constexpr std::size_t line_room = 64 * 1024;

// Writes the buffer out once it holds a whole block.
void flush_when_full(HtaDocument& document) {
    if (document.output.size() >= flush_block) document_flush(document);
}

}  // namespace

void document_write(HtaDocument& document, std::string_view bytes) {
    if (!takes_bytes(document)) return;
    // The header comes first: from then on the buffer has room for a whole
    // block and a line beyond it, and is not regrown (its pages touched
    // again) on the way to its first block.
    if (document.output.capacity() < flush_block + line_room)
        document.output.reserve(flush_block + line_room);
    document.output += bytes;
    flush_when_full(document);
}

void document_write_line(HtaDocument& document, long long blanks, std::string_view oem_text,
                         bool cleaned, long long line_ends) {
    if (!takes_bytes(document)) return;
    append_body_line(document.output, static_cast<std::size_t>(std::max(blanks, 0LL)), oem_text,
                     cleaned, static_cast<std::size_t>(std::max(line_ends, 0LL)));
    flush_when_full(document);
}

// A write that failed or fell short may have put part of the block into the
// file: the second attempt goes back to where the block starts, so that the
// block lands whole and in place, or the document is damaged. A document
// with a hole in it would look complete and print without the missing part.
void document_flush(HtaDocument& document) {
    if (takes_bytes(document) && !document.output.empty()) {
        const char* const data = document.output.data();
        const std::size_t size = document.output.size();
        if (platform::write_file(document.file, data, size) ||
            (platform::seek_file(document.file, document.written) &&
             platform::write_file(document.file, data, size))) {
            document.written += static_cast<std::int64_t>(size);
        } else {
            document.damaged = true;
        }
    }
    document.output.clear();
}

void document_close_file(HtaDocument& document) {
    document_flush(document);
    if (document.file != platform::no_file) platform::close_file(document.file);
    document.file = platform::no_file;
}

}  // namespace hta
