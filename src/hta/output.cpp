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

// Writes the buffer out once it holds a whole block.
void flush_when_full(HtaDocument& document) {
    if (document.output.size() >= flush_block) document_flush(document);
}

}  // namespace

void document_write(HtaDocument& document, std::string_view bytes) {
    if (!takes_bytes(document)) return;
    document.output += bytes;
    flush_when_full(document);
}

// Whole blocks are flushed on the way.
void document_write_repeated(HtaDocument& document, std::string_view unit, long long count) {
    if (!takes_bytes(document) || unit.empty()) return;
    while (count > 0) {
        // As many copies as fill the block, at least one.
        const std::size_t room = document.output.size() < flush_block
                                     ? (flush_block - document.output.size()) / unit.size()
                                     : 0;
        const long long copies = std::max<long long>(1, std::min<long long>(count, room));
        if (unit.size() == 1) {
            document.output.append(static_cast<std::size_t>(copies), unit[0]);
        } else {
            for (long long i = 0; i < copies; ++i) document.output += unit;
        }
        count -= copies;
        flush_when_full(document);
    }
}

void document_write_text(HtaDocument& document, std::string_view oem_text) {
    if (!takes_bytes(document)) return;
    append_converted_escaped(document.output, oem_text);
    flush_when_full(document);
}

void document_write_cleaned_text(HtaDocument& document, std::string_view oem_text) {
    if (!takes_bytes(document)) return;
    append_cleaned_converted_escaped(document.output, oem_text);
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
