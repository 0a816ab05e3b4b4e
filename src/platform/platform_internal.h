// What only the tests, the console probe and the fuzzers use of the platform
// layer. In both backends: reading and setting the console's modes as a
// calling program does, a file held open without sharing, a file created or
// truncated, and a file cut short at its position. In the POSIX build: the
// in-memory console's reset and write count, and a seam in front of the
// file, directory, process and clock primitives, linked into test builds only
// (posix_seam.cpp, with the files in memory of memory_files.cpp): it can fail
// the N-th call of a chosen primitive the way that call fails on Windows,
// once or from then on, keep every file in memory, record the programs a run
// would start instead of starting them, run a test clock, and start helper
// threads for writing behind only when asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// The console's modes; none known without a console.
ConsoleModes console_modes();
// Sets the console's modes, as the program that calls ours does.
void console_set_modes(ConsoleModes modes);
// Opens an existing file for reading and writing, shared with no other open,
// as another program may hold a file (POSIX has no share modes: there it is
// an ordinary open). Not used by the run itself.
FileHandle open_unshared(const std::string& path);
// Creates a file or truncates it to length 0, for writing, shared for reading
// and writing, as the tests lay out their files. The run itself makes its
// document only where no file is (create_new_write).
FileHandle create_shared_write(const std::string& path);
// Makes the file end at the current file position, as another program may
// cut a file short. Not used by the run itself.
bool set_file_end(FileHandle file);
#ifndef _WIN32
// The in-memory console of the POSIX build: replaces it by a fresh one of
// rows x columns blank cells in attribute 7, cursor at (0, 0); 0 x 0 means
// the process has no console. Its input and output modes become 0.
void memory_console_reset(int rows, int columns);
// The calls of console_write_cells since the last reset, for the tests.
long memory_console_write_count();
#endif

}  // namespace platform

namespace platform::seam {

// The primitives that can fail, counted separately. Each opening call counts
// as "open"; close_file never fails.
enum class Call : int {
    open,        // no file
    read,        // -1, or fewer bytes than asked (short)
    write,       // false, nothing written, or the first half written (short)
    seek,        // false, the position unchanged
    size,        // -1
    set_end,     // false
    remove,      // delete_file gives false
    make_dir,    // create_directory gives false
    find,        // find_first_entry finds nothing
    attributes,  // invalid_attributes
    process,     // the program cannot start: 0
};
constexpr int call_kinds = 11;
// The primitive's name, for reports.
const char* call_name(Call call);

enum class Failure { fail, short_io };  // short_io: reads and writes only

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
// Calls of a primitive since the last set_fault.
long long call_count(Call call);
// The paths (as the run named them) of the files and folders that faulted
// calls concerned, each once, in order; empty when no call failed.
std::vector<std::string> fault_paths();
// The paths of the files opened through the primitives and not closed yet.
std::vector<std::string> open_paths();

// Keeps every file and folder in memory, starting from none (on), or goes
// back to the real file system (off). Names are matched without regard to
// ASCII letter case; "\" and "/" both separate; a name ending in ":" is a
// drive and always exists. A file in memory may grow to the process's
// file-size limit (RLIMIT_FSIZE, as it is when they go into memory) and a
// write past it raises SIGXFSZ and fails, as on a real file.
void use_memory_files(bool on);
// Puts a file with these bytes into memory, with its folders.
void memory_put_file(const std::string& path, const std::string& bytes);
// The bytes of a file in memory; false when there is none.
bool memory_get_file(const std::string& path, std::string& bytes);
// Every file and folder in memory, as named when made; folders end in "\".
std::vector<std::string> memory_entries();

// Records each command line a run would start, instead of starting it,
// into log (nullptr: start programs again). With the files in memory,
// programs are never started: with a log they are recorded, without one
// run_process gives 0 and nothing is kept.
void record_processes(std::vector<std::string>* log);

// The monotonic clock of test builds: monotonic_ms gives ms from now on and
// moves only by advance_clock, until use_real_clock.
void set_clock(std::uint64_t ms);
// Moves the test clock on by ms.
void advance_clock(std::uint64_t ms);
// The reads of the test clock since set_clock.
long long clock_reads();
// monotonic_ms reads the real clock again.
void use_real_clock();

// Writing behind starts a helper thread for each WriteBehind (on), or makes
// every write at once on the caller's thread (off, as test builds start).
// The seam is not shared between threads: while a helper's write is in
// flight, the test makes no call that the seam sees.
void use_write_helpers(bool on);

}  // namespace platform::seam
