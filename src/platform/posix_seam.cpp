// The seam of the POSIX test builds (think of a test VFS), linked in place of
// posix_direct.cpp: a table whose every entry counts its call by kind, fails
// the planned ones as Windows fails them, and otherwise makes the call it
// stands for: the system's, or the files in memory, with programs recorded
// instead of started and test clocks when the tests ask for them.
#include <signal.h>

#include "platform/posix_calls.h"
#include "platform/seam.h"

namespace platform {
namespace {

using backend::ConsoleBuffer;
using seam::Call;
using seam_core::fault_for;
using seam_core::fault_for_file;

bool memory_files_on = false;  // the tests' choice: the files in memory

// What a faulted console call concerns, in the seam's reports.
const std::string console_name = "console";

const backend::Calls& direct() { return backend::direct_calls; }

const backend::FileCalls& files() {
    return memory_files_on ? backend::memory_file_calls : direct().files;
}

FileHandle opened(FileHandle file, const std::string& path) {
    if (file != no_file) seam_core::file_opened(file, path);
    return file;
}

// The path being opened: what the question of the opened file's kind concerns.
std::string opening;

// ---- Files ---------------------------------------------------------------------

// One of the opening calls of FileCalls.
template <FileHandle (*backend::FileCalls::*open)(const std::string&)>
FileHandle open_file(const std::string& path) {
    if (fault_for(Call::open, path)) return no_file;
    opening = path;
    return opened((files().*open)(path), path);
}

// A creation that fails says, as Windows does, whether the name is taken:
// "taken" when planned so, else when something holds the name (Windows
// answers "access denied" both for a folder of that name and for a folder
// that cannot be written, and the attributes tell them apart).
FileHandle create_new_write(const std::string& path, bool& taken) {
    taken = false;
    if (const seam::Fault* fault = fault_for(Call::open, path)) {
        taken = fault->failure == seam::Failure::taken ||
                files().file_attributes(path) != invalid_attributes;
        return no_file;
    }
    opening = path;
    return opened(files().create_new_write(path, taken), path);
}

bool is_disk_file(FileHandle file) {
    return !fault_for(Call::file_type, opening) && files().is_disk_file(file);
}

std::int64_t read_file(FileHandle file, void* buffer, std::size_t size) {
    const seam::Fault* fault = fault_for_file(Call::read, file);
    if (!fault) return files().read_file(file, buffer, size);
    const std::size_t part = seam_core::part_moved(*fault, size);
    return part == 0 ? -1 : files().read_file(file, buffer, part);
}

bool write_file(FileHandle file, const void* data, std::size_t size) {
    const seam::Fault* fault = fault_for_file(Call::write, file);
    if (!fault) return files().write_file(file, data, size);
    const std::size_t part = seam_core::part_moved(*fault, size);
    if (part > 0) files().write_file(file, data, part);
    return false;
}

bool seek_file(FileHandle file, std::int64_t offset) {
    return !fault_for_file(Call::seek, file) && files().seek_file(file, offset);
}

std::int64_t file_size(FileHandle file) {
    return fault_for_file(Call::size, file) ? -1 : files().file_size(file);
}

bool set_file_end(FileHandle file) {
    return !fault_for_file(Call::set_end, file) && files().set_file_end(file);
}

void close_file(FileHandle file) {
    seam_core::file_closed(file);
    files().close_file(file);
}

bool delete_file(const std::string& path) {
    return !fault_for(Call::remove, path) && files().delete_file(path);
}

bool create_directory(const std::string& path) {
    return !fault_for(Call::make_dir, path) && files().create_directory(path);
}

bool find_first_entry(const std::string& pattern, DirEntry& entry) {
    return !fault_for(Call::find, pattern) && files().find_first_entry(pattern, entry);
}

std::uint32_t file_attributes(const std::string& path) {
    return fault_for(Call::attributes, path) ? invalid_attributes : files().file_attributes(path);
}

// ---- Environment, clocks and processes -------------------------------------------

UtcDateTime utc_now() {
    UtcDateTime time;
    return seam_core::test_utc(time) ? time : direct().utc_now();
}

LocalTimeOfDay local_time_of_day() {
    LocalTimeOfDay time;
    return seam_core::test_local_time(time) ? time : direct().local_time_of_day();
}

std::uint64_t monotonic_ms() {
    std::uint64_t ms = 0;
    return seam_core::test_monotonic_ms(ms) ? ms : direct().monotonic_ms();
}

void sleep_ms(std::uint64_t ms) {
    if (!seam_core::test_sleep(ms)) direct().sleep_ms(ms);
}

std::int32_t run_process(const std::string& command_line) {
    if (fault_for(Call::process, command_line)) return 0;
    if (std::vector<std::string>* log = seam_core::process_log()) {
        log->push_back(command_line);
        return 0;
    }
    return memory_files_on ? 0 : direct().run_process(command_line);
}

// ---- The console ---------------------------------------------------------------

bool console_info(ConsoleInfo& info) {
    return !fault_for(Call::console_info, console_name) && direct().console.info(info);
}

bool console_get_mode(ConsoleBuffer buffer, std::uint32_t& mode) {
    return !fault_for(Call::console_mode, console_name) && direct().console.get_mode(buffer, mode);
}

bool console_set_mode(ConsoleBuffer buffer, std::uint32_t mode) {
    return !fault_for(Call::console_mode, console_name) && direct().console.set_mode(buffer, mode);
}

bool console_set_cursor(int row, int column) {
    return !fault_for(Call::console_cursor, console_name) &&
           direct().console.set_cursor(row, column);
}

bool console_set_attribute(std::uint16_t attribute) {
    return !fault_for(Call::console_attribute, console_name) &&
           direct().console.set_attribute(attribute);
}

bool console_write_cells(int row, int column, const Cell* cells, int count) {
    return !fault_for(Call::console_write, console_name) &&
           direct().console.write_cells(row, column, cells, count);
}

bool console_read_cells(int row, int column, Cell* cells, int count) {
    return !fault_for(Call::console_read, console_name) &&
           direct().console.read_cells(row, column, cells, count);
}

bool console_scroll_up(std::uint16_t attribute) {
    return !fault_for(Call::console_scroll, console_name) && direct().console.scroll_up(attribute);
}

bool console_bell() {
    return !fault_for(Call::console_bell, console_name) && direct().console.bell();
}

// In the order of backend::Calls.
const backend::Calls seam_calls = {
    {
        open_file<&backend::FileCalls::open_shared_read>,
        open_file<&backend::FileCalls::create_shared_write>,
        create_new_write,
        open_file<&backend::FileCalls::open_read_write>,
        open_file<&backend::FileCalls::open_existing_read_write>,
        is_disk_file,
        read_file,
        write_file,
        seek_file,
        file_size,
        set_file_end,
        close_file,
        delete_file,
        create_directory,
        find_first_entry,
        file_attributes,
    },
    backend::direct_calls.get_env,
    utc_now,
    local_time_of_day,
    monotonic_ms,
    sleep_ms,
    run_process,
    {
        console_info,
        console_get_mode,
        console_set_mode,
        backend::direct_calls.console.ignore_breaks,
        console_set_cursor,
        console_set_attribute,
        console_write_cells,
        console_read_cells,
        console_scroll_up,
        console_bell,
    },
};

}  // namespace

const backend::Calls& backend::calls_in_use() { return seam_calls; }

// ---- What only tests use ---------------------------------------------------------

FileHandle open_unshared(const std::string& path) {
    // The system's own open: not a call of the run, never failed or kept in memory.
    return direct().files.open_existing_read_write(path);
}

FileHandle create_shared_write(const std::string& path) {
    return seam_calls.files.create_shared_write(path);
}

bool set_file_end(FileHandle file) { return seam_calls.files.set_file_end(file); }

void console_reset(int rows, int columns) { backend::memory_console_reset(rows, columns); }

bool console_send_ctrl_c(const ConsoleLink& link) { return link.output != 0 && raise(SIGINT) == 0; }

namespace seam {

void use_memory_files(bool on) {
    memory_files_on = on;
    backend::memory_files_clear();
    seam_core::forget_open_files();
}

}  // namespace seam
}  // namespace platform
