// What only the tests of the line reader need: a reader with small blocks, so
// that the line rules meet a block boundary at every place of a short file.
#pragma once

#include <cstddef>
#include <string>

#include "fsutil/line_reader.h"

namespace fsutil {

// open_line_reader reading block_size bytes at a time (at least 1).
bool open_line_reader_blocks(LineReader& reader, const std::string& path, std::size_t block_size);

}  // namespace fsutil
