// The test toolkit's reading of a file open through the platform layer:
// everything from the file position to its end.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace zaltest {

// The bytes from the file position to the end (or to a read that fails).
inline std::string read_to_end(platform::FileHandle file) {
    std::string text;
    char buffer[64];
    for (std::int64_t n; (n = platform::read_file(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

}  // namespace zaltest
