// The seam of the POSIX test builds (think of a test VFS), linked in place of
// posix_direct.cpp. It counts every call by kind, fails the N-th call of one
// kind as Windows fails it, notes the files open and the paths of faulted
// calls, and makes up the table the primitives call through: the system's
// calls, or the files in memory, with programs recorded instead of started
// and a test clock when the tests ask for them.
#include <algorithm>
#include <map>

#include "platform/posix_calls.h"

namespace platform {
namespace {

using seam::Call;

WriteHelper* start_no_write_helper() { return nullptr; }

// The table before the tests make a choice: the system's calls, and writes
// made at once.
backend::Calls choices_of_none() {
    backend::Calls calls = backend::direct_calls;
    calls.start_write_helper = start_no_write_helper;
    return calls;
}

// The seam's state for the test process.
struct SeamState {
    std::vector<seam::Fault> faults;  // the planned faults: set_fault's, then add_fault's
    long long counts[seam::call_kinds] = {};
    std::vector<std::string> fault_paths;
    std::map<FileHandle, std::string> open;  // every open file and its path
    bool memory = false;
    std::vector<std::string>* process_log = nullptr;
    bool test_clock = false;  // monotonic_ms gives clock_ms instead of the real clock
    std::uint64_t clock_ms = 0;
    long long clock_reads = 0;                 // of the test clock since set_clock
    bool write_helpers = false;                // writing behind starts helper threads
    backend::Calls calls = choices_of_none();  // made up by use_choices
};

SeamState& state() {
    static SeamState s;
    return s;
}

// Counts a call; the planned fault that makes it fail, or none. The path it
// concerns is noted for the report.
const seam::Fault* faulted(Call call, const std::string& path) {
    SeamState& s = state();
    const long long n = ++s.counts[static_cast<int>(call)];
    for (const seam::Fault& f : s.faults) {
        if (f.at == 0 || f.call != call || n < f.at || (n > f.at && !f.from_then_on)) continue;
        if (std::find(s.fault_paths.begin(), s.fault_paths.end(), path) == s.fault_paths.end())
            s.fault_paths.push_back(path);
        return &f;
    }
    return nullptr;
}

std::int32_t record_process(const std::string& command_line) {
    state().process_log->push_back(command_line);
    return 0;
}

std::int32_t start_no_process(const std::string&) { return 0; }

std::uint64_t test_clock_ms() {
    ++state().clock_reads;
    return state().clock_ms;
}

// Makes up the table from the tests' choices.
void use_choices() {
    SeamState& s = state();
    const backend::Calls& direct = backend::direct_calls;
    s.calls.files = s.memory ? backend::memory_file_calls : direct.files;
    s.calls.run_process = s.process_log ? record_process
                          : s.memory    ? start_no_process
                                        : direct.run_process;
    s.calls.monotonic_ms = s.test_clock ? test_clock_ms : direct.monotonic_ms;
    s.calls.start_write_helper =
        s.write_helpers ? direct.start_write_helper : start_no_write_helper;
}

}  // namespace

// ---- What the primitives ask ---------------------------------------------------

const backend::Calls& backend::calls_in_use() { return state().calls; }

bool backend::call_fails(Call call, const std::string& path) {
    return faulted(call, path) != nullptr;
}

bool backend::file_call_fails(Call call, FileHandle file, std::size_t& part) {
    const auto it = state().open.find(file);
    const seam::Fault* fault = faulted(call, it == state().open.end() ? std::string() : it->second);
    if (fault == nullptr) return false;
    // A short read or write moves the first half; of a single byte, none.
    part = fault->failure == seam::Failure::short_io ? part / 2 : 0;
    return true;
}

void backend::file_opened(FileHandle file, const std::string& path) { state().open[file] = path; }

void backend::file_closed(FileHandle file) { state().open.erase(file); }

// ---- The seam's controls -------------------------------------------------------

namespace seam {

const char* call_name(Call call) {
    static const char* const names[call_kinds] = {"open",       "read",       "write",  "seek",
                                                  "size",       "set_end",    "delete", "mkdir",
                                                  "find_first", "attributes", "process"};
    return names[static_cast<int>(call)];
}

void set_fault(const Fault& fault) {
    SeamState& s = state();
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
    for (const auto& [handle, path] : state().open) paths.push_back(path);
    return paths;
}

void use_memory_files(bool on) {
    SeamState& s = state();
    s.memory = on;
    backend::memory_files_clear();
    s.open.clear();
    use_choices();
}

void record_processes(std::vector<std::string>* log) {
    state().process_log = log;
    use_choices();
}

void set_clock(std::uint64_t ms) {
    state().test_clock = true;
    state().clock_ms = ms;
    state().clock_reads = 0;
    use_choices();
}

void advance_clock(std::uint64_t ms) { state().clock_ms += ms; }

long long clock_reads() { return state().clock_reads; }

void use_real_clock() {
    state().test_clock = false;
    use_choices();
}

void use_write_helpers(bool on) {
    state().write_helpers = on;
    use_choices();
}

}  // namespace seam
}  // namespace platform
