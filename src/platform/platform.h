// The operating system behind one narrow interface. Every name, value and
// command line crosses it as a byte string in the OEM code page. UTF-16
// crosses it only where the console needs it: a Cell's character, and the
// conversions between the OEM code page and UTF-16 that the console's text
// goes through. Nothing here holds policy: the suite's rules live in the
// portable subsystems that call these primitives. Each primitive is a plain
// call through its backend's one table of system calls, which test builds
// wrap to plan faults.
//
// Layer: platform, at the bottom beside text; it includes no folder of src/
// and is the only folder that includes the system's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// ---- Files -----------------------------------------------------------------

// An open file; no_file when an open failed.
using FileHandle = std::intptr_t;
constexpr FileHandle no_file = -1;

// Opens an existing file for reading, shared for reading and writing.
FileHandle open_shared_read(const std::string& path);
// Creates a file that does not exist yet, for writing, shared for reading and
// writing, in one step: no other process can take the name in between. no_file
// when it cannot be created; taken then tells whether the name was in use (a
// file or folder of that name exists) rather than unusable (a missing or
// read-only folder, an invalid name).
FileHandle create_new_write(const std::string& path, bool& taken);
// Opens a file for reading and writing, creating it when missing, shared for reading and writing.
FileHandle open_read_write(const std::string& path);
// Opens an existing file for reading and writing, shared for reading and writing.
FileHandle open_existing_read_write(const std::string& path);
// Reads up to size bytes at the file position; the count read, 0 at the end, -1 on error.
std::int64_t read_file(FileHandle file, void* buffer, std::size_t size);
// Writes size bytes at the file position; false when not all of them were written
// (some may have been: the file position is then unknown).
bool write_file(FileHandle file, const void* data, std::size_t size);
// Moves the file position to a 0-based offset from the start.
bool seek_file(FileHandle file, std::int64_t offset);
// The file's length in bytes, -1 on error.
std::int64_t file_size(FileHandle file);
// Closes the file; no_file is ignored.
void close_file(FileHandle file);
// Deletes a file.
bool delete_file(const std::string& path);

// ---- Directories -----------------------------------------------------------

constexpr std::uint32_t attr_read_only = 0x01;
constexpr std::uint32_t attr_hidden = 0x02;
constexpr std::uint32_t attr_system = 0x04;
constexpr std::uint32_t attr_volume_label = 0x08;
constexpr std::uint32_t attr_directory = 0x10;
constexpr std::uint32_t attr_archive = 0x20;
constexpr std::uint32_t attr_normal = 0x80;
constexpr std::uint32_t invalid_attributes = 0xFFFFFFFFu;

// One directory entry found by find_first_entry.
struct DirEntry {
    std::string name;  // the entry's own name, no directory part
    std::uint32_t attributes = 0;
};

// Creates one directory; false when it could not be created (it may exist).
bool create_directory(const std::string& path);
// Finds the first entry other than "." and ".." that matches the pattern:
// "*" and "?" may stand in the last component; a pattern ending in "\" or ":"
// matches every entry of that directory.
bool find_first_entry(const std::string& pattern, DirEntry& entry);
// The attribute bits of a path, invalid_attributes when they cannot be read.
std::uint32_t file_attributes(const std::string& path);

// ---- Environment and clocks ------------------------------------------------

// The value of an environment variable; empty when it is unset.
std::string get_env(const std::string& name);

// A Greenwich (UTC) calendar date and time.
struct UtcDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// The local time of day.
struct LocalTimeOfDay {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The system clock in Greenwich time.
UtcDateTime utc_now();
// The local time of day, with milliseconds.
LocalTimeOfDay local_time_of_day();
// Milliseconds of a monotonic clock from an arbitrary start; it never goes back
// and is cheap enough to read once per handled line.
std::uint64_t monotonic_ms();
// Waits for about ms milliseconds, doing nothing else.
void sleep_ms(std::uint64_t ms);

// ---- OEM code page -------------------------------------------------------
// The process's OEM code page: the system's on Windows, CP858 on POSIX.

// Converts OEM bytes to UTF-16, one unit per byte for a single-byte code
// page; false (and out empty) when the conversion fails.
bool oem_to_utf16(const std::string& text, std::u16string& out);
// Converts UTF-16 to OEM bytes, a character outside the code page becoming
// "?"; false (and out empty) when the conversion fails.
bool utf16_to_oem(const std::u16string& text, std::string& out);

// ---- Processes -------------------------------------------------------------

// Starts a command line (its first word found by the usual program search),
// shown normally, and waits without limit; its exit code, 0 when it cannot
// start (or its end cannot be waited for).
std::int32_t run_process(const std::string& command_line);

// ---- Console ---------------------------------------------------------------
// Coordinates here are 0-based cells of the screen buffer. Every primitive
// works on the console that a ConsoleLink holds; with an empty link it does
// nothing and fails.

// One console cell: a UTF-16 character and its attribute word.
struct Cell {
    char16_t ch = u' ';
    std::uint16_t attribute = 7;
};

// Sizes of the screen buffer and of its visible window, and the cursor.
struct ConsoleInfo {
    int buffer_rows = 0, buffer_columns = 0;
    int window_rows = 0, window_columns = 0;
    int cursor_row = 0, cursor_column = 0;
};

// The console's input mode and the output mode of its screen buffer, as
// Windows numbers their bits. A mode not known is neither read nor set.
struct ConsoleModes {
    std::uint32_t input = 0, output = 0;
    bool input_known = false, output_known = false;
};
// Output modes: control characters acted on, and wrap at the end of a row.
constexpr std::uint32_t output_processed = 0x1;
constexpr std::uint32_t output_wrap = 0x2;

// The process's console as a user of it holds it: its screen buffer and its
// input. Empty (both 0) without a console.
struct ConsoleLink {
    std::intptr_t output = 0;  // the screen buffer
    std::intptr_t input = 0;   // the input buffer; 0 when it could not be reached
};

// Reaches the process's console; false, and the link empty, without one.
bool console_connect(ConsoleLink& link);
// Lets the console go: the link is empty afterwards.
void console_disconnect(ConsoleLink& link);
// Reads the sizes and the cursor.
bool console_info(const ConsoleLink& link, ConsoleInfo& info);
// Reads the input and output modes; each one read is known. False when either could not be.
bool console_get_modes(const ConsoleLink& link, ConsoleModes& modes);
// Sets the known modes; false when one of them could not be set.
bool console_set_modes(const ConsoleLink& link, const ConsoleModes& modes);
// From now on, for the rest of the process, Ctrl+C, Ctrl+Break and the
// console's close are reported as handled: they cannot end the process.
void console_ignore_breaks(const ConsoleLink& link);
// Moves the cursor.
bool console_set_cursor(const ConsoleLink& link, int row, int column);
// Sets the attribute that the console uses for text written after the run.
bool console_set_attribute(const ConsoleLink& link, std::uint16_t attribute);
// Writes count cells on one row, starting at (row, column); the run must fit the row.
bool console_write_cells(const ConsoleLink& link, int row, int column, const Cell* cells,
                         int count);
// Reads count cells of one row, starting at (row, column), into cells; the
// run must fit the row. On failure cells holds blanks in attribute 7.
bool console_read_cells(const ConsoleLink& link, int row, int column, Cell* cells, int count);
// Scrolls the whole buffer up one row; the new last row is blanks in attribute.
bool console_scroll_up(const ConsoleLink& link, std::uint16_t attribute);
// Sounds the console's bell once.
bool console_bell(const ConsoleLink& link);

}  // namespace platform
