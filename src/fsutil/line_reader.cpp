// The line rules of the suite's text files, over block reads of the platform.
// A Ctrl-Z is looked for once per block: the block is cut there and nothing
// more is read, so the line search only has to find CRs.
#include "fsutil/line_reader.h"

#include <algorithm>
#include <cstring>

#include "fsutil/line_reader_internal.h"

namespace fsutil {

namespace {

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char end_of_file_mark = '\x1A';

// Reads the next block when the current one is used up; false once nothing
// more can be read.
bool read_block(LineReader& reader) {
    while (reader.start >= reader.end) {
        if (reader.finished || reader.file == platform::no_file) return false;
        std::int64_t count =
            platform::read_file(reader.file, reader.block.get(), reader.block_size);
        reader.start = 0;
        reader.end = count > 0 ? static_cast<std::size_t>(count) : 0;
        if (count <= 0) reader.finished = true;
        if (count < 0) reader.failed = true;
        const void* mark = std::memchr(reader.block.get(), end_of_file_mark, reader.end);
        if (mark != nullptr) {
            reader.end =
                static_cast<std::size_t>(static_cast<const char*>(mark) - reader.block.get());
            reader.finished = true;
        }
    }
    return true;
}

// Makes unread bytes available; false once nothing more can be read.
bool fill_block(LineReader& reader) { return reader.start < reader.end || read_block(reader); }

// Moves past the line end at cr, a CR in the block, and past the LF after it
// when the block holds that too; otherwise the next read looks for it.
void pass_line_end(LineReader& reader, const char* cr) {
    const char* const next = cr + 1;
    const char* const end = reader.block.get() + reader.end;
    const bool line_feed_here = next < end && *next == line_feed;
    reader.start = static_cast<std::size_t>(next - reader.block.get()) + (line_feed_here ? 1 : 0);
    reader.after_cr = next == end;
}

// The next line when no CR ends it in the block: it is gathered in carry
// from the rest of the block and the blocks after it; false once the file, a
// Ctrl-Z or a read error ends it.
bool read_line_across(LineReader& reader, std::string_view& line) {
    line = {};
    bool gathering = false;  // the line began in an earlier block: its bytes are in carry
    while (fill_block(reader)) {
        const char* first = reader.block.get() + reader.start;
        const std::size_t size = reader.end - reader.start;
        const char* cr = static_cast<const char*>(std::memchr(first, carriage_return, size));
        if (cr == nullptr) {
            if (!gathering) reader.carry.clear();
            reader.carry.append(first, size);
            gathering = true;
            reader.start = reader.end;
            continue;
        }
        pass_line_end(reader, cr);
        if (!gathering) {
            line = std::string_view(first, static_cast<std::size_t>(cr - first));
            return true;
        }
        reader.carry.append(first, cr);
        line = reader.carry;
        return true;
    }
    // The file ended without a line end: a last line when it holds bytes.
    if (gathering && !reader.carry.empty()) line = reader.carry;
    return !line.empty();
}

}  // namespace

bool open_line_reader_blocks(LineReader& reader, const std::string& path, std::size_t block_size) {
    close_line_reader(reader);
    reader.file = platform::open_shared_read(path);
    if (reader.file == platform::no_file) {
        reader.finished = true;
        return false;
    }
    // Left unset: only the bytes read are ever looked at.
    reader.block_size = std::max<std::size_t>(block_size, 1);
    reader.block.reset(new char[reader.block_size]);
    return true;
}

bool open_line_reader(LineReader& reader, const std::string& path) {
    return open_line_reader_blocks(reader, path, line_block_size);
}

// The next line without its line end, viewed in the block when a CR ends it
// there (most lines: the rest is read_line_across); false once the file, a
// Ctrl-Z or a read error ends it.
bool read_line(LineReader& reader, std::string_view& line) {
    if (reader.after_cr) {  // the last line's CR ended a block
        reader.after_cr = false;
        if (fill_block(reader) && reader.block[reader.start] == line_feed) ++reader.start;
    }
    const char* const first = reader.block.get() + reader.start;
    const std::size_t size = reader.end - reader.start;
    const char* const cr =
        size == 0 ? nullptr : static_cast<const char*>(std::memchr(first, carriage_return, size));
    if (cr == nullptr) return read_line_across(reader, line);
    pass_line_end(reader, cr);
    line = std::string_view(first, static_cast<std::size_t>(cr - first));
    return true;
}

bool read_line(LineReader& reader, std::string& line) {
    std::string_view view;
    const bool any = read_line(reader, view);
    line.assign(view);
    return any;
}

void close_line_reader(LineReader& reader) {
    platform::close_file(reader.file);
    reader = LineReader{};
}

}  // namespace fsutil
