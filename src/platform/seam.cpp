// The part of the test builds' seam that does not depend on the backend: the
// planned faults and the counts, the files open, the recorded programs and
// the test clocks, and the seam's controls over them.
#include "platform/seam.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {

using seam::Call;

// The seam's state for the test process.
struct SeamState {
    std::vector<seam::Fault> faults;  // the planned faults: set_fault's, then add_fault's
    // Calls made of each kind, faulted or not, indexed by Call; only set_fault sets them back to
    // zero, so a fault's "at" counts from the last set_fault.
    long long counts[seam::call_kinds] = {};
    // Each distinct path a fault has hit, in the order of its first fault.
    std::vector<std::string> fault_paths;
    std::map<FileHandle, std::string> open;  // every open file and its path
    // When not null, run_process appends each command line here instead of starting it.
    std::vector<std::string>* process_log = nullptr;
    bool test_clock = false;  // monotonic_ms gives clock_ms instead of the real clock
    std::uint64_t clock_ms = 0;
    long long clock_reads = 0;  // of the test clock since set_clock
    bool wall_clock = false;    // the wall clock gives the readings below
    // Given out in order by test_local_time, the last one repeated once they run out.
    std::vector<LocalTimeOfDay> local_readings;
    long long local_reads = 0;
    UtcDateTime utc;
};

// A function-local static, so every caller shares one state that exists from its first use.
SeamState& state() {
    static SeamState s;
    return s;
}

}  // namespace

// ---- What the backends' seams ask ----------------------------------------------

const seam::Fault* seam_core::fault_for(Call call, const std::string& path) {
    SeamState& s = state();
    // The count goes up before the faults are checked, so the first call of a kind is number 1.
    const long long n = ++s.counts[static_cast<int>(call)];
    for (const seam::Fault& f : s.faults) {
        // A fault with at 0 never fires; otherwise it fires on exactly the at-th call, or on every
        // call from then on when from_then_on is set. With at 3 and no from_then_on, calls 1 and 2
        // pass, 3 fails and 4 passes. The first match in list order wins, so set_fault's fault
        // comes before any of add_fault's.
        if (f.at == 0 || f.call != call || n < f.at || (n > f.at && !f.from_then_on)) continue;
        if (std::find(s.fault_paths.begin(), s.fault_paths.end(), path) == s.fault_paths.end())
            s.fault_paths.push_back(path);
        return &f;
    }
    return nullptr;
}

const seam::Fault* seam_core::fault_for_file(Call call, FileHandle file) {
    const auto it = state().open.find(file);
    // A handle not recorded as open is checked against the empty path.
    return fault_for(call, it == state().open.end() ? std::string() : it->second);
}

std::size_t seam_core::part_moved(const seam::Fault& fault, std::size_t size) {
    // Only short_io moves part of the data, half of it rounded down (7 bytes give 3); every other
    // failure moves none.
    return fault.failure == seam::Failure::short_io ? size / 2 : 0;
}

void seam_core::file_opened(FileHandle file, const std::string& path) { state().open[file] = path; }

void seam_core::file_closed(FileHandle file) { state().open.erase(file); }

void seam_core::forget_open_files() { state().open.clear(); }

std::vector<std::string>* seam_core::process_log() { return state().process_log; }

bool seam_core::test_monotonic_ms(std::uint64_t& ms) {
    SeamState& s = state();
    if (!s.test_clock) return false;
    // Every reading of the test clock is counted, for clock_reads.
    ++s.clock_reads;
    ms = s.clock_ms;
    return true;
}

bool seam_core::test_sleep(std::uint64_t ms) {
    if (!state().test_clock) return false;
    // A test sleep returns at once and moves the test clock forward by the time asked.
    state().clock_ms += ms;
    return true;
}

bool seam_core::test_local_time(LocalTimeOfDay& time) {
    SeamState& s = state();
    if (!s.wall_clock) return false;
    // With two readings, reads 0, 1 and 2 give the first, the second and the second again; with
    // none, each read gives a default LocalTimeOfDay.
    const std::size_t next = static_cast<std::size_t>(s.local_reads++);
    time = s.local_readings.empty() ? LocalTimeOfDay{}
                                    : s.local_readings[std::min(next, s.local_readings.size() - 1)];
    return true;
}

bool seam_core::test_utc(UtcDateTime& time) {
    if (!state().wall_clock) return false;
    time = state().utc;
    return true;
}

// ---- The seam's controls -------------------------------------------------------

namespace seam {

const char* call_name(Call call) {
    // Indexed by the numeric value of Call, so these names must stay in the order of its kinds.
    static const char* const names[call_kinds] = {"open",
                                                  "file_type",
                                                  "read",
                                                  "write",
                                                  "seek",
                                                  "size",
                                                  "set_end",
                                                  "delete",
                                                  "mkdir",
                                                  "find_first",
                                                  "attributes",
                                                  "process",
                                                  "convert",
                                                  "console_info",
                                                  "console_mode",
                                                  "console_read",
                                                  "console_write",
                                                  "console_cursor",
                                                  "console_attribute",
                                                  "console_scroll",
                                                  "console_bell"};
    return names[static_cast<int>(call)];
}

void set_fault(const Fault& fault) {
    SeamState& s = state();
    // Replaces the whole plan and zeroes the counts, unlike add_fault, which appends and keeps
    // them.
    s.faults.assign(1, fault);
    std::fill(std::begin(s.counts), std::end(s.counts), 0);
    s.fault_paths.clear();
}

void add_fault(const Fault& fault) { state().faults.push_back(fault); }

void clear_fault() { state().faults.clear(); }

long long call_count(Call call) { return state().counts[static_cast<int>(call)]; }

std::vector<std::string> fault_paths() { return state().fault_paths; }

std::vector<std::string> open_paths() {
    std::vector<std::string> paths;
    // In the order of the map's handles, not of opening.
    for (const auto& [handle, path] : state().open) paths.push_back(path);
    return paths;
}

void record_processes(std::vector<std::string>* log) { state().process_log = log; }

void set_clock(std::uint64_t ms) {
    state().test_clock = true;
    state().clock_ms = ms;
    // The read count starts over with each set_clock; advance_clock keeps it.
    state().clock_reads = 0;
}

void advance_clock(std::uint64_t ms) { state().clock_ms += ms; }

long long clock_reads() { return state().clock_reads; }

void set_wall_clock(const std::vector<LocalTimeOfDay>& readings, const UtcDateTime& utc) {
    SeamState& s = state();
    s.wall_clock = true;
    s.local_readings = readings;
    s.local_reads = 0;
    s.utc = utc;
}

long long wall_clock_reads() { return state().local_reads; }

void use_real_clock() {
    state().test_clock = false;
    // Leaves the test readings and counts in place; a later set_clock or set_wall_clock sets them
    // again.
    state().wall_clock = false;
}

}  // namespace seam

}  // namespace platform
