// File-system helpers: unique file names, directory paths, and the existence
// test for ordinary files.
//
// Layer: fsutil, below config. It may include text and platform.
#pragma once

#include <string>

#include "platform/platform.h"

namespace fsutil {

// The full path of a name that no ordinary file holds (in the sense of
// path_exists): dir, prefix (at most 3 characters), random characters up to
// 8, and "." with the extension's first 3.
std::string make_unique_name(const std::string& dir, const std::string& prefix,
                             const std::string& ext);
// Creates path, a name that make_unique_name drew with dir, prefix and ext,
// as a new file for writing, in one step, so that no two processes ever hold
// one file. When another process has taken the name since it was drawn, the
// name is drawn again in make_unique_name's loop and path follows the file
// made. no_file when a name cannot be created for another reason (a missing
// or read-only folder, an invalid name) or stays taken for a bounded number
// of draws.
platform::FileHandle create_unique_file(std::string& path, const std::string& dir,
                                        const std::string& prefix, const std::string& ext);
// Creates every missing directory along path; failures are ignored.
void make_directory_path(const std::string& path);
// True when an ordinary file (not read-only, hidden, system or a directory) is at path.
bool path_exists(const std::string& path);

}  // namespace fsutil
