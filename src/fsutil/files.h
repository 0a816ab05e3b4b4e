// File-system helpers: unique file names, directory paths, and the existence
// test for ordinary files.
//
// Layer: fsutil, below config. It may include text and platform.
#pragma once

#include <string>

namespace fsutil {

// The full path of a name that no ordinary file holds (in the sense of
// path_exists): dir, prefix (at most 3 characters), random characters up to
// 8, and "." with the extension's first 3.
std::string make_unique_name(const std::string& dir, const std::string& prefix,
                             const std::string& ext);
// Creates every missing directory along path; failures are ignored.
void make_directory_path(const std::string& path);
// True when an ordinary file (not read-only, hidden, system or a directory) is at path.
bool path_exists(const std::string& path);

}  // namespace fsutil
