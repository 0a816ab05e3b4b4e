// The document's byte output: every write appends to the document's buffer,
// which reaches the file in blocks of at least flush_block bytes and at close.
// A damaged document takes no more bytes: what it holds is deleted at close.
#include <algorithm>
#include <cstring>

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

// The most text bytes of a body line converted in one go: a longer line goes
// in pieces, so that the buffer does not grow with it.
constexpr std::size_t line_piece = 4096;

// Room for count more bytes at the end of the buffer; where they go. The
// first call (the header's) takes room for a whole block and a line beyond
// it, so that the buffer is not regrown (its pages touched again) on the way
// to its first block; only a line of many thousand blanks or line ends takes
// more.
char* output_room(HtaDocument& document, std::size_t count) {
    OutputBuffer& out = document.output;
    if (out.bytes == nullptr || out.capacity - out.size < count) {
        const std::size_t capacity = std::max(out.size + count, flush_block + line_room);
        std::unique_ptr<char[]> bytes(new char[capacity]);
        if (out.size != 0) std::memcpy(bytes.get(), out.bytes.get(), out.size);
        out.bytes = std::move(bytes);
        out.capacity = capacity;
    }
    return out.bytes.get() + out.size;
}

// Writes the buffer out once it holds a whole block.
void flush_when_full(HtaDocument& document) {
    if (document.output.size >= flush_block) document_flush(document);
}

}  // namespace

void document_write(HtaDocument& document, std::string_view bytes) {
    if (!takes_bytes(document)) return;
    std::memcpy(output_room(document, bytes.size()), bytes.data(), bytes.size());
    document.output.size += bytes.size();
    flush_when_full(document);
}

// The rule holds for the whole text: a text in pieces is searched for it at
// once.
void document_write_line(HtaDocument& document, long long blanks, std::string_view oem_text,
                         bool cleaned, long long line_ends) {
    std::size_t blank_count = static_cast<std::size_t>(std::max(blanks, 0LL));
    const std::size_t end_count = static_cast<std::size_t>(std::max(line_ends, 0LL));
    const bool ruled = oem_text.size() > line_piece && holds_rule(oem_text);
    while (takes_bytes(document)) {
        const std::string_view piece = oem_text.substr(0, line_piece);
        oem_text.remove_prefix(piece.size());
        const std::size_t ends = oem_text.empty() ? end_count : 0;
        char* const at = output_room(document, body_line_room(blank_count, piece.size(), ends));
        document.output.size += static_cast<std::size_t>(
            put_body_line(at, blank_count, piece, cleaned, ruled, ends) - at);
        flush_when_full(document);
        if (oem_text.empty()) return;
        blank_count = 0;
    }
}

std::string_view buffered_bytes(const HtaDocument& document) {
    return std::string_view(document.output.bytes.get(), document.output.size);
}

// A write that failed or fell short may have put part of the block into the
// file: the second attempt goes back to where the block starts, so that the
// block lands whole and in place, or the document is damaged. A document
// with a hole in it would look complete and print without the missing part.
void document_flush(HtaDocument& document) {
    if (takes_bytes(document) && document.output.size != 0) {
        const char* const data = document.output.bytes.get();
        const std::size_t size = document.output.size;
        if (platform::write_file(document.file, data, size) ||
            (platform::seek_file(document.file, document.bytes_in_file) &&
             platform::write_file(document.file, data, size))) {
            document.bytes_in_file += static_cast<std::int64_t>(size);
        } else {
            document.damaged = true;
        }
    }
    document.output.size = 0;
}

void document_close_file(HtaDocument& document) {
    document_flush(document);
    if (document.file != platform::no_file) platform::close_file(document.file);
    document.file = platform::no_file;
}

}  // namespace hta
