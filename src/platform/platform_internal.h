// What only the tests, the console probe and the fuzzers use of the platform
// layer; the program links none of it. Files laid out as a test needs them
// (created or truncated, held with no sharing, cut short), the console as a
// calling program or a person handles it (its size, a Ctrl+C), and the seam
// of the test builds (seam.cpp, with the backend's own part in
// posix_seam.cpp or win32_seam.cpp): it wraps the backend's table of system
// calls, so that the N-th call of a kind can fail the way that call fails on
// Windows, once or from then on; it counts the calls, notes the files open,
// records the programs a run would start instead of starting them, and runs
// test clocks. In the POSIX build it can keep every file in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Opens an existing file for reading and writing, shared with no other open,
// as another program may hold a file (POSIX has no share modes: there it is
// an ordinary open).
FileHandle open_unshared(const std::string& path);
// Creates a file or truncates it to length 0, for writing, shared for reading
// and writing, as the tests lay out their files.
FileHandle create_shared_write(const std::string& path);
// Makes the file end at the current file position, as another program may
// cut a file short.
bool set_file_end(FileHandle file);

// Makes the process's console one of rows x columns cells, each a blank in
// attribute 7, its window as large as its buffer, the cursor at (0, 0) and
// the modes of a fresh console; 0 x 0 takes the console away from the process
// (console_connect finds none) until the next call. The POSIX build's
// console is in memory; on Windows it is the real one.
void console_reset(int rows, int columns);
// Sends Ctrl+C to every process on the console, as the key does.
bool console_send_ctrl_c(const ConsoleLink& link);

}  // namespace platform

namespace platform::seam {

// The kinds of calls that can fail, counted separately. Each kind stands for
// the system calls that do its work: "open" for every call that opens a file
// or one of the console's buffers, "process" for starting a program, waiting
// for it and reading its exit code, "convert" for each step of a conversion
// between the OEM code page and UTF-16 (Windows only: the POSIX build
// converts by its own table). close_file never fails.
enum class Call : int {
    open,               // no file
    file_type,          // an opened file's kind cannot be told: it is refused
    read,               // -1 (ERROR_NETNAME_DELETED), or fewer bytes than asked (short)
    write,              // false (ERROR_DISK_FULL), nothing written or the first half (short)
    seek,               // false, the position unchanged
    size,               // -1
    set_end,            // false
    remove,             // delete_file gives false
    make_dir,           // create_directory gives false
    find,               // find_first_entry finds nothing
    attributes,         // invalid_attributes
    process,            // the program cannot start, or cannot be waited for
    convert,            // the conversion fails
    console_info,       // the sizes and the cursor cannot be read
    console_mode,       // a mode cannot be read or set
    console_read,       // cells cannot be read
    console_write,      // cells cannot be written
    console_cursor,     // the cursor cannot be moved
    console_attribute,  // the attribute cannot be set
    console_scroll,     // the buffer cannot be scrolled
    console_bell,       // the bell cannot be sounded
};
constexpr int call_kinds = 21;
// The kind's name, for reports.
const char* call_name(Call call);

enum class Failure {
    fail,      // the call fails
    short_io,  // reads and writes: part of the bytes moves first
    taken,     // opens: the name is in use (a file or folder of that name exists)
};

// One planned fault: the at-th call (1-based) of call fails, and with
// from_then_on every later call of it too (a full disk, a lost share).
struct Fault {
    Call call = Call::open;
    long long at = 0;  // 0: no fault
    bool from_then_on = false;
    Failure failure = Failure::fail;
};

// Plans a fault and counts calls afresh from 0.
void set_fault(const Fault& fault);
// Plans one more fault beside those planned, the counts going on: a call
// fails when any planned fault says so (the first one planned decides how).
void add_fault(const Fault& fault);
// No fault from now on; the counts go on.
void clear_fault();
// Calls of a kind since the last set_fault.
long long call_count(Call call);
// The paths (as the run named them) of the files and folders that faulted
// calls concerned, each once, in order; empty when no call failed.
std::vector<std::string> fault_paths();
// The paths of the files opened through the primitives and not closed yet
// (the console's buffers are not files).
std::vector<std::string> open_paths();

// Records each command line a run would start, instead of starting it,
// into log (nullptr: start programs again). A recorded program ends at once
// with exit code 0.
void record_processes(std::vector<std::string>* log);

// The monotonic clock of test builds: monotonic_ms gives ms from now on and
// moves only by advance_clock and by sleep_ms, which waits no real time, until
// use_real_clock.
void set_clock(std::uint64_t ms);
// Moves the test clock on by ms.
void advance_clock(std::uint64_t ms);
// The reads of the test clock since set_clock.
long long clock_reads();
// The wall clock of test builds: local_time_of_day gives the readings in
// turn, the last one from then on, and utc_now gives utc; both until
// use_real_clock.
void set_wall_clock(const std::vector<LocalTimeOfDay>& readings, const UtcDateTime& utc = {});
// The reads of the local time of day since set_wall_clock.
long long wall_clock_reads();
// The clocks are the system's again.
void use_real_clock();

// ---- The files in memory (POSIX test builds only) ----------------------------

// Keeps every file and folder in memory, starting from none (on), or goes
// back to the real file system (off). Names are matched without regard to
// ASCII letter case; "\" and "/" both separate; a name ending in ":" is a
// drive and always exists. A file in memory may grow to the process's
// file-size limit (RLIMIT_FSIZE, as it is when they go into memory) and a
// write past it raises SIGXFSZ and fails, as on a real file. With the files
// in memory, programs are never started: with a log they are recorded,
// without one run_process gives 0 and nothing is kept.
void use_memory_files(bool on);
// Puts a file with these bytes into memory, with its folders.
void memory_put_file(const std::string& path, const std::string& bytes);
// The bytes of a file in memory; false when there is none.
bool memory_get_file(const std::string& path, std::string& bytes);
// Every file and folder in memory, as named when made; folders end in "\".
std::vector<std::string> memory_entries();

}  // namespace platform::seam
