// Reading the suite's text files line by line: a line ends at CR or CR LF, a
// LF alone is an ordinary character, Ctrl-Z ends the file, lines have no
// length limit. The file is read in large blocks and memory stays bounded by
// the longest line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace fsutil {

// Bytes read from the file at a time.
constexpr std::size_t line_block_size = 64 * 1024;

struct LineReader {
    platform::FileHandle file = platform::no_file;
    std::unique_ptr<char[]> block;  // bytes read ahead of the current line
    std::size_t block_size = 0;     // bytes block holds
    std::size_t start = 0;          // first unread byte in block
    std::size_t end = 0;            // one past the last valid byte in block (a Ctrl-Z ends it)
    bool finished = false;          // nothing more to read: end of file, Ctrl-Z or read error
    bool failed = false;            // a read error ended the file before its end
    bool after_cr = false;          // the last line's CR ended the block: a LF next belongs to it
    std::string carry;              // a line that crosses blocks, gathered here
};

// Opens a file for shared reading; false (and an empty reader) when it cannot.
bool open_line_reader(LineReader& reader, const std::string& path);
// Reads the next line without its line end; false at the end of the file. A
// read error ends the file too, with failed set: the lines before it were
// read, and a line cut by it is given as it stands.
bool read_line(LineReader& reader, std::string& line);
// The same without a copy: line views the reader's own bytes and stays valid
// until the next call on the reader.
bool read_line(LineReader& reader, std::string_view& line);
// Closes the file; harmless when it is not open.
void close_line_reader(LineReader& reader);

}  // namespace fsutil
