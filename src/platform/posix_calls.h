// The POSIX backend's calls as one table, as SQLite keeps its system calls:
// the file and directory calls, the environment, the clocks, starting a
// program and the in-memory console. posix.cpp holds the real calls, the
// table of them (direct_calls) and the primitives of platform.h, each a plain
// call through the table in use. Which table that is, is chosen at link time:
// the program links posix_direct.cpp (the real table); test builds link
// posix_seam.cpp, whose entries count the calls, fail the planned ones as
// Windows fails them, and can put the files in memory (memory_files.cpp),
// record the programs a run would start or run test clocks. Only the POSIX
// backend's files include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::backend {

// The file and directory calls: what the files in memory replace. Each has
// the contract of the primitive of platform.h (or platform_internal.h) of the
// same name.
struct FileCalls {
    FileHandle (*open_shared_read)(const std::string& path);
    FileHandle (*create_shared_write)(const std::string& path);
    FileHandle (*create_new_write)(const std::string& path, bool& taken);
    FileHandle (*open_read_write)(const std::string& path);
    FileHandle (*open_existing_read_write)(const std::string& path);
    // Whether an open file is an ordinary disk file (the openings ask it).
    bool (*is_disk_file)(FileHandle file);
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

// Which of the console's buffers a mode belongs to.
enum class ConsoleBuffer { input, output };

// The in-memory console: the system's console on this platform. Each has the
// contract of the console primitive of platform.h of the same name.
struct ConsoleCalls {
    bool (*info)(ConsoleInfo& info);
    bool (*get_mode)(ConsoleBuffer buffer, std::uint32_t& mode);
    bool (*set_mode)(ConsoleBuffer buffer, std::uint32_t mode);
    void (*ignore_breaks)();
    bool (*set_cursor)(int row, int column);
    bool (*set_attribute)(std::uint16_t attribute);
    bool (*write_cells)(int row, int column, const Cell* cells, int count);
    bool (*read_cells)(int row, int column, Cell* cells, int count);
    bool (*scroll_up)(std::uint16_t attribute);
    bool (*bell)();
};

// Every call of the backend.
struct Calls {
    FileCalls files;
    std::string (*get_env)(const std::string& name);
    UtcDateTime (*utc_now)();
    LocalTimeOfDay (*local_time_of_day)();
    std::uint64_t (*monotonic_ms)();
    void (*sleep_ms)(std::uint64_t ms);
    std::int32_t (*run_process)(const std::string& command_line);
    ConsoleCalls console;
};

// The system's own calls (posix.cpp).
extern const Calls direct_calls;

// The table that the primitives call through: direct_calls in the program
// (posix_direct.cpp), the seam's in test builds (posix_seam.cpp).
const Calls& calls_in_use();

// Replaces the in-memory console by a fresh one of rows x columns blank cells
// in attribute 7, cursor at (0, 0), both modes 0; 0 x 0: no console.
void memory_console_reset(int rows, int columns);

// The files in memory (memory_files.cpp, test builds only): one folder tree
// for the process, names matched without regard to ASCII letter case.
extern const FileCalls memory_file_calls;
// Empties the folder tree and forgets every file opened in it.
void memory_files_clear();

}  // namespace platform::backend
