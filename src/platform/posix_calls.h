// The POSIX backend's file, directory, process, clock and thread calls as one
// table, as SQLite keeps its system calls. posix.cpp holds the real calls,
// the table of them (direct_calls) and the primitives of platform.h, which
// ask before each call whether it fails and then call through the table in
// use. Which table that is, and who answers the question, is chosen at link
// time: the program links posix_direct.cpp (the real table, no call ever
// fails); test builds link posix_seam.cpp, which plans faults and can put the
// files in memory (memory_files.cpp), record the programs a run would start or
// run a test clock, and starts no helper thread for writing behind unless a
// test asks for one. Only the POSIX backend's files include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform::backend {

// The file and directory calls: what the files in memory replace. Each has
// the contract of the primitive of platform.h of the same name.
struct FileCalls {
    FileHandle (*open_shared_read)(const std::string& path);
    FileHandle (*create_shared_write)(const std::string& path);
    FileHandle (*create_new_write)(const std::string& path, bool& taken);
    FileHandle (*open_read_write)(const std::string& path);
    FileHandle (*open_existing_read_write)(const std::string& path);
    std::int64_t (*read_file)(FileHandle file, void* buffer, std::size_t size);
    bool (*write_file)(FileHandle file, const void* data, std::size_t size);
    bool (*seek_file)(FileHandle file, std::int64_t offset);
    std::int64_t (*file_size)(FileHandle file);
    bool (*set_file_end)(FileHandle file);
    void (*close_file)(FileHandle file);
    bool (*delete_file)(const std::string& path);
    bool (*create_directory)(const std::string& path);
    bool (*find_first_entry)(const std::string& pattern, DirEntry& entry);
    std::uint32_t (*file_attributes)(const std::string& path);
};

// Every call that a test build may replace.
struct Calls {
    FileCalls files;
    std::int32_t (*run_process)(const std::string& command_line);
    std::uint64_t (*monotonic_ms)();
    WriteHelper* (*start_write_helper)();  // of write_helper.h
};

// The system's own calls (posix.cpp).
extern const Calls direct_calls;

// The files in memory (memory_files.cpp, test builds only): one folder tree
// for the process, names matched without regard to ASCII letter case.
extern const FileCalls memory_file_calls;
// Empties the folder tree and forgets every file opened in it.
void memory_files_clear();

// ---- Provided by posix_direct.cpp, or by posix_seam.cpp in test builds -------

// The table that the primitives call through.
const Calls& calls_in_use();
// Asked before each call that concerns a path (a file, folder, pattern or
// command line): true when the call must fail instead of being made.
bool call_fails(seam::Call call, const std::string& path);
// Asked before each call on an open file, part being the bytes it would move
// (0 for a call that moves none): true when the call must fail, part then
// being how many of the bytes still move before it does (a short read or
// write; 0: none).
bool file_call_fails(seam::Call call, FileHandle file, std::size_t& part);
// Told of each file that an opening call opened, with the path it was opened by.
void file_opened(FileHandle file, const std::string& path);
// Told of each close_file, before the file is closed.
void file_closed(FileHandle file);

}  // namespace platform::backend
