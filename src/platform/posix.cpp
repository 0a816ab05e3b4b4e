// POSIX backend: behaves as the suite expects of Windows, so that the native
// program and its tests mean something. The OEM code page is CP858; names and
// environment values are UTF-8 on this side. "\" in a path is "/"; a file
// whose exact name is missing is looked up case-insensitively in its
// directory; a file without the owner's write permission is read-only. POSIX
// has no hidden or system attributes: they are never reported as set. The
// console is an in-memory screen of 80 x 25 cells. The file, directory,
// process and clock primitives, and the start of a helper thread, call the
// system through the table of posix_calls.h, which test builds may replace.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/cp858.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/posix_calls.h"
#include "platform/write_helper.h"

extern char** environ;

namespace platform {
namespace {

// The CP858 byte of a UTF-16 unit, "?" when the code page lacks it.
char oem_byte(char16_t unit) {
    if (unit < 0x80) return static_cast<char>(unit);
    for (int i = 0; i < 128; ++i)
        if (cp858_upper_half[i] == unit) return static_cast<char>(0x80 + i);
    return '?';
}

// Appends the UTF-8 form of one UTF-16 unit (a BMP character).
void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// OEM bytes as UTF-8 for the POSIX side.
std::string oem_to_utf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text) append_utf8(out, b < 0x80 ? b : cp858_upper_half[b - 0x80]);
    return out;
}

// UTF-8 from the POSIX side as OEM bytes; what CP858 lacks becomes "?".
std::string utf8_to_oem(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t u = extra == 0 ? b : b & (0x3F >> extra);
        std::size_t j = i + 1;
        for (int k = 0; k < extra && j < text.size(); ++k, ++j) u = (u << 6) | (text[j] & 0x3F);
        out += (b >= 0x80 && b < 0xC0) || u > 0xFFFF ? '?' : oem_byte(static_cast<char16_t>(u));
        i = j;
    }
    return out;
}

// A path of the suite (OEM bytes, "\" separators) as a POSIX path.
std::string native_path(const std::string& path) {
    // A NUL byte would cut the name short and name another file: such a
    // path names nothing, as on Windows.
    if (path.find('\0') != std::string::npos) return std::string();
    std::string out = oem_to_utf8(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// The path itself when it exists, else the entry of its directory whose
// name matches the last component without regard to ASCII letter case.
std::string resolve_case(const std::string& path) {
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) == 0) return path;
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = opendir(dir.c_str());
    if (!d) return path;
    std::string found = path;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = (slash == std::string::npos ? "" : dir) + e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// Opens a regular file only: a named pipe would block the run forever and a
// device such as /dev/zero would read as one endless line, as Windows files
// never do. The open itself never waits (O_NONBLOCK), then blocks as usual.
FileHandle open_with(const std::string& path, int flags) {
    int fd = open(resolve_case(native_path(path)).c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return no_file;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return no_file;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::uint32_t attributes_of(const struct stat& st) {
    std::uint32_t attributes = S_ISDIR(st.st_mode) ? attr_directory : attr_archive;
    if (!(st.st_mode & S_IWUSR)) attributes |= attr_read_only;
    return attributes;
}

// ---- The system's calls, reached through the table -----------------------

namespace os {

// ---- Files -----------------------------------------------------------------

FileHandle open_shared_read(const std::string& path) { return open_with(path, O_RDONLY); }

FileHandle create_shared_write(const std::string& path) {
    return open_with(path, O_WRONLY | O_CREAT | O_TRUNC);
}

FileHandle create_new_write(const std::string& path, bool& taken) {
    // A name taken in another letter case is taken here too: resolve_case
    // gives that name, which O_EXCL then refuses.
    const FileHandle file = open_with(path, O_WRONLY | O_CREAT | O_EXCL);
    taken = file == no_file && errno == EEXIST;
    return file;
}

FileHandle open_read_write(const std::string& path) { return open_with(path, O_RDWR | O_CREAT); }

FileHandle open_existing_read_write(const std::string& path) { return open_with(path, O_RDWR); }

std::int64_t read_file(FileHandle file, void* buffer, std::size_t size) {
    if (file == no_file) return -1;
    for (;;) {
        ssize_t n = read(static_cast<int>(file), buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool write_file(FileHandle file, const void* data, std::size_t size) {
    if (file == no_file) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(static_cast<int>(file), p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool seek_file(FileHandle file, std::int64_t offset) {
    return file != no_file && offset >= 0 && lseek(static_cast<int>(file), offset, SEEK_SET) >= 0;
}

std::int64_t file_size(FileHandle file) {
    struct stat st;
    if (file == no_file || fstat(static_cast<int>(file), &st) != 0) return -1;
    return st.st_size;
}

bool set_file_end(FileHandle file) {
    if (file == no_file) return false;
    off_t here = lseek(static_cast<int>(file), 0, SEEK_CUR);
    return here >= 0 && ftruncate(static_cast<int>(file), here) == 0;
}

void close_file(FileHandle file) {
    if (file != no_file) close(static_cast<int>(file));
}

bool delete_file(const std::string& path) {
    return unlink(resolve_case(native_path(path)).c_str()) == 0;
}

// ---- Directories -----------------------------------------------------------

bool create_directory(const std::string& path) {
    return mkdir(native_path(path).c_str(), 0777) == 0;
}

bool find_first_entry(const std::string& pattern, DirEntry& entry) {
    std::string native = native_path(pattern);
    if (native.empty()) return false;
    std::size_t slash = native.rfind('/');
    std::string dir, name;
    if (!native.empty() && native.back() == ':') {
        dir = native;
        name = "*";
    } else {
        dir = slash == std::string::npos ? "." : native.substr(0, slash + 1);
        name = slash == std::string::npos ? native : native.substr(slash + 1);
        if (name.empty()) name = "*";
    }
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == ".." || fnmatch(name.c_str(), n.c_str(), FNM_CASEFOLD) != 0) continue;
        struct stat st;
        std::string full = dir + (dir.back() == '/' ? "" : "/") + n;
        entry.name = utf8_to_oem(n);
        entry.attributes = stat(full.c_str(), &st) == 0 ? attributes_of(st) : attr_archive;
        found = true;
        break;
    }
    closedir(d);
    return found;
}

std::uint32_t file_attributes(const std::string& path) {
    struct stat st;
    if (stat(resolve_case(native_path(path)).c_str(), &st) != 0) return invalid_attributes;
    return attributes_of(st);
}

std::uint64_t monotonic_ms() {
    // The coarse clock is read without a system call and is as fine as a
    // refresh at a human rate needs.
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace os
}  // namespace

// ---- Environment and clocks ------------------------------------------------

std::string get_env(const std::string& name) {
    const char* value = getenv(oem_to_utf8(name).c_str());
    return value ? utf8_to_oem(value) : std::string();
}

UtcDateTime utc_now() {
    time_t now = time(nullptr);
    struct tm t;
    gmtime_r(&now, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

LocalTimeOfDay local_time_of_day() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    struct tm t;
    localtime_r(&seconds, &t);
    return {t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(tv.tv_usec / 1000)};
}

// ---- OEM code page -------------------------------------------------------

void select_oem_code_page() {}  // CP858 is the only code page of this backend.

std::u16string oem_to_utf16(const std::string& text) {
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        out[i] = b < 0x80 ? b : cp858_upper_half[b - 0x80];
    }
    return out;
}

std::string utf16_to_oem(const std::u16string& text) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = oem_byte(text[i]);
    return out;
}

// ---- Processes -------------------------------------------------------------

namespace {

// Splits a command line into words as Windows programs split their
// arguments: blanks and tabs separate words, double quotes group them, 2n
// backslashes before a quote give n and the quote groups, 2n+1 give n and a
// literal quote, other backslashes are literal.
std::vector<std::string> split_command_line(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') ++slashes, ++i;
            if (i < line.size() && line[i] == '"') {
                word.append(slashes / 2, '\\');
                if (slashes % 2) {
                    word += '"';
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                word.append(slashes, '\\');
                if (slashes == 0) word += line[i++];
            }
        }
        words.push_back(word);
    }
    return words;
}

namespace os {

std::int32_t run_process(const std::string& command_line) {
    if (command_line.find('\0') != std::string::npos) return 0;
    std::vector<std::string> words = split_command_line(command_line);
    if (words.empty()) return 0;
    words[0] = native_path(words[0]);
    for (std::size_t i = 1; i < words.size(); ++i) words[i] = oem_to_utf8(words[i]);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 0;
    // A program that could not be executed ends with 127 from the spawn child.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 0;
}

}  // namespace os
}  // namespace

// ---- The table of the system's calls ----------------------------------------

// In the order of backend::Calls.
const backend::Calls backend::direct_calls = {
    {
        os::open_shared_read,
        os::create_shared_write,
        os::create_new_write,
        os::open_read_write,
        os::open_existing_read_write,
        os::read_file,
        os::write_file,
        os::seek_file,
        os::file_size,
        os::set_file_end,
        os::close_file,
        os::delete_file,
        os::create_directory,
        os::find_first_entry,
        os::file_attributes,
    },
    os::run_process,
    os::monotonic_ms,
    start_write_helper,
};

// ---- The primitives: asked first, then called through the table in use ------

namespace {

using backend::call_fails;
using backend::calls_in_use;
using seam::Call;

FileHandle opened(FileHandle file, const std::string& path) {
    if (file != no_file) backend::file_opened(file, path);
    return file;
}

// Asks about a call on an open file that moves no bytes.
bool file_call_fails(Call call, FileHandle file) {
    std::size_t none = 0;
    return backend::file_call_fails(call, file, none);
}

}  // namespace

FileHandle open_shared_read(const std::string& path) {
    if (call_fails(Call::open, path)) return no_file;
    return opened(calls_in_use().files.open_shared_read(path), path);
}

FileHandle create_shared_write(const std::string& path) {
    if (call_fails(Call::open, path)) return no_file;
    return opened(calls_in_use().files.create_shared_write(path), path);
}

FileHandle create_new_write(const std::string& path, bool& taken) {
    taken = false;
    if (call_fails(Call::open, path)) return no_file;
    return opened(calls_in_use().files.create_new_write(path, taken), path);
}

FileHandle open_read_write(const std::string& path) {
    if (call_fails(Call::open, path)) return no_file;
    return opened(calls_in_use().files.open_read_write(path), path);
}

FileHandle open_existing_read_write(const std::string& path) {
    if (call_fails(Call::open, path)) return no_file;
    return opened(calls_in_use().files.open_existing_read_write(path), path);
}

std::int64_t read_file(FileHandle file, void* buffer, std::size_t size) {
    std::size_t part = size;
    if (backend::file_call_fails(Call::read, file, part) && part == 0) return -1;
    return calls_in_use().files.read_file(file, buffer, part);
}

bool write_file(FileHandle file, const void* data, std::size_t size) {
    std::size_t part = size;
    if (!backend::file_call_fails(Call::write, file, part))
        return calls_in_use().files.write_file(file, data, size);
    if (part > 0) calls_in_use().files.write_file(file, data, part);
    return false;
}

bool seek_file(FileHandle file, std::int64_t offset) {
    if (file_call_fails(Call::seek, file)) return false;
    return calls_in_use().files.seek_file(file, offset);
}

std::int64_t file_size(FileHandle file) {
    if (file_call_fails(Call::size, file)) return -1;
    return calls_in_use().files.file_size(file);
}

bool set_file_end(FileHandle file) {
    if (file_call_fails(Call::set_end, file)) return false;
    return calls_in_use().files.set_file_end(file);
}

void close_file(FileHandle file) {
    backend::file_closed(file);
    calls_in_use().files.close_file(file);
}

bool delete_file(const std::string& path) {
    if (call_fails(Call::remove, path)) return false;
    return calls_in_use().files.delete_file(path);
}

bool create_directory(const std::string& path) {
    if (call_fails(Call::make_dir, path)) return false;
    return calls_in_use().files.create_directory(path);
}

bool find_first_entry(const std::string& pattern, DirEntry& entry) {
    if (call_fails(Call::find, pattern)) return false;
    return calls_in_use().files.find_first_entry(pattern, entry);
}

std::uint32_t file_attributes(const std::string& path) {
    if (call_fails(Call::attributes, path)) return invalid_attributes;
    return calls_in_use().files.file_attributes(path);
}

std::int32_t run_process(const std::string& command_line) {
    if (call_fails(Call::process, command_line)) return 0;
    return calls_in_use().run_process(command_line);
}

std::uint64_t monotonic_ms() { return calls_in_use().monotonic_ms(); }

WriteHelper* backend_write_helper() { return calls_in_use().start_write_helper(); }

// ---- Console ---------------------------------------------------------------

namespace {

// The in-memory console: the system's console on this platform.
struct MemoryConsole {
    int rows = 25, columns = 80;
    std::vector<Cell> cells = std::vector<Cell>(25 * 80);
    int cursor_row = 0, cursor_column = 0;
    std::uint16_t attribute = 7;
    long write_count = 0;  // calls of console_write_cells
    ConsoleModes modes;    // the console's modes, both known while it has cells
};

// Processed output and wrap at the end of a row: the modes of a run.
constexpr std::uint32_t run_output_modes = 0x1 | 0x2;

MemoryConsole& screen() {
    static MemoryConsole console;
    return console;
}

bool inside(const MemoryConsole& s, int row, int column) {
    return row >= 0 && row < s.rows && column >= 0 && column < s.columns;
}

}  // namespace

void memory_console_reset(int rows, int columns) {
    MemoryConsole& s = screen();
    s = MemoryConsole{};
    s.rows = rows;
    s.columns = columns;
    s.cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), Cell{});
}

long memory_console_write_count() { return screen().write_count; }

ConsoleModes console_modes() {
    if (screen().rows <= 0) return {};
    ConsoleModes modes = screen().modes;
    modes.input_known = modes.output_known = true;
    return modes;
}

void console_set_modes(ConsoleModes modes) {
    if (screen().rows > 0) screen().modes = modes;
}

FileHandle open_unshared(const std::string& path) {
    // The system's own open: not a call of the run, never failed or kept in memory.
    return os::open_existing_read_write(path);
}

bool console_attach(ConsoleModes& found) {
    // Ctrl+C and Ctrl+\ cannot interrupt a run half-way with the box shown.
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    found = ConsoleModes{};
    MemoryConsole& s = screen();
    if (s.rows <= 0 || s.columns <= 0) return false;
    found = console_modes();
    s.modes.output |= run_output_modes;
    s.modes.input = 0;
    return true;
}

void console_release(const ConsoleModes& found) {
    MemoryConsole& s = screen();
    if (s.rows <= 0) return;
    if (found.input_known) s.modes.input = found.input;
    if (found.output_known) s.modes.output = found.output;
}

ConsoleInfo console_info() {
    const MemoryConsole& s = screen();
    return {s.rows, s.columns, s.rows, s.columns, s.cursor_row, s.cursor_column};
}

void console_set_cursor(int row, int column) {
    MemoryConsole& s = screen();
    if (!inside(s, row, column)) return;
    s.cursor_row = row;
    s.cursor_column = column;
}

void console_set_attribute(std::uint16_t attribute) { screen().attribute = attribute; }

namespace {

// The part [first, first + count) of a run of count cells from (row, column)
// that lies on the screen; false when none does.
bool clip_run(const MemoryConsole& s, int row, int column, int count, int& first, int& length) {
    if (row < 0 || row >= s.rows || count <= 0) return false;
    first = column < 0 ? -column : 0;
    const long long last = std::min<long long>(static_cast<long long>(column) + count, s.columns);
    length = static_cast<int>(last - column - first);
    return length > 0;
}

}  // namespace

void console_write_cells(int row, int column, const Cell* cells, int count) {
    MemoryConsole& s = screen();
    ++s.write_count;
    int first = 0, length = 0;
    if (!clip_run(s, row, column, count, first, length)) return;
    std::copy(cells + first, cells + first + length,
              s.cells.begin() + static_cast<std::ptrdiff_t>(row * s.columns + column + first));
}

void console_read_cells(int row, int column, Cell* cells, int count) {
    MemoryConsole& s = screen();
    if (count > 0) std::fill(cells, cells + count, Cell{});
    int first = 0, length = 0;
    if (!clip_run(s, row, column, count, first, length)) return;
    const auto from =
        s.cells.begin() + static_cast<std::ptrdiff_t>(row * s.columns + column + first);
    std::copy(from, from + length, cells + first);
}

void console_scroll_up(std::uint16_t attribute) {
    MemoryConsole& s = screen();
    if (s.rows <= 0) return;
    s.cells.erase(s.cells.begin(), s.cells.begin() + s.columns);
    s.cells.insert(s.cells.end(), static_cast<std::size_t>(s.columns), Cell{u' ', attribute});
}

}  // namespace platform
