// The POSIX backend's own file, directory and process calls, behind the
// primitives of platform.h of the same names. The program reaches them
// straight through posix_direct.cpp; test builds reach them through
// posix_seam.cpp, which can fail any call or keep the files in memory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::posix_os {

FileHandle open_shared_read(const std::string& path);
FileHandle create_shared_write(const std::string& path);
FileHandle create_new_write(const std::string& path, bool& taken);
FileHandle open_read_write(const std::string& path);
FileHandle open_existing_read_write(const std::string& path);
std::int64_t read_file(FileHandle file, void* buffer, std::size_t size);
bool write_file(FileHandle file, const void* data, std::size_t size);
bool seek_file(FileHandle file, std::int64_t offset);
std::int64_t file_size(FileHandle file);
bool set_file_end(FileHandle file);
void close_file(FileHandle file);
bool delete_file(const std::string& path);
bool create_directory(const std::string& path);
bool find_first_entry(const std::string& pattern, DirEntry& entry);
std::uint32_t file_attributes(const std::string& path);
std::int32_t run_process(const std::string& command_line);
std::uint64_t monotonic_ms();

}  // namespace platform::posix_os
