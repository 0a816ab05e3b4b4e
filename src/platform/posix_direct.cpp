// The program's POSIX file, directory, process and clock primitives: straight
// through to the backend's own calls (test builds use posix_seam.cpp instead).
#include "platform/platform.h"
#include "platform/posix_os.h"

namespace platform {

FileHandle open_shared_read(const std::string& path) { return posix_os::open_shared_read(path); }
FileHandle create_shared_write(const std::string& path) {
    return posix_os::create_shared_write(path);
}
FileHandle create_new_write(const std::string& path, bool& taken) {
    return posix_os::create_new_write(path, taken);
}
FileHandle open_read_write(const std::string& path) { return posix_os::open_read_write(path); }
FileHandle open_existing_read_write(const std::string& path) {
    return posix_os::open_existing_read_write(path);
}
std::int64_t read_file(FileHandle file, void* buffer, std::size_t size) {
    return posix_os::read_file(file, buffer, size);
}
bool write_file(FileHandle file, const void* data, std::size_t size) {
    return posix_os::write_file(file, data, size);
}
bool seek_file(FileHandle file, std::int64_t offset) { return posix_os::seek_file(file, offset); }
std::int64_t file_size(FileHandle file) { return posix_os::file_size(file); }
bool set_file_end(FileHandle file) { return posix_os::set_file_end(file); }
void close_file(FileHandle file) { posix_os::close_file(file); }
bool delete_file(const std::string& path) { return posix_os::delete_file(path); }
bool create_directory(const std::string& path) { return posix_os::create_directory(path); }
bool find_first_entry(const std::string& pattern, DirEntry& entry) {
    return posix_os::find_first_entry(pattern, entry);
}
std::uint32_t file_attributes(const std::string& path) { return posix_os::file_attributes(path); }
std::int32_t run_process(const std::string& command_line) {
    return posix_os::run_process(command_line);
}
std::uint64_t monotonic_ms() { return posix_os::monotonic_ms(); }

}  // namespace platform
