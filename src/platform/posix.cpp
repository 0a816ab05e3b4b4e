// POSIX backend: behaves as the suite expects of Windows, so that the native
// program and its tests mean something. The OEM code page is CP858; names and
// environment values are UTF-8 on this side. "\" in a path is "/"; a file
// whose exact name is missing is looked up case-insensitively in its
// directory; a file without the owner's write permission is read-only. POSIX
// has no hidden or system attributes: they are never reported as set. The
// console is an in-memory screen of 80 x 25 cells. Every primitive is a plain
// call through the table of posix_calls.h, which test builds wrap.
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
// A file this call made (O_EXCL: nobody else held the name) and then refused,
// because its kind could not be told, is removed again. open_error is the
// open's errno, 0 when the open itself succeeded.
FileHandle open_with(const std::string& path, int flags, int& open_error) {
    const std::string native = resolve_case(native_path(path));
    const int fd = open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    open_error = fd < 0 ? errno : 0;
    if (fd < 0) return no_file;
    if (!backend::calls_in_use().files.is_disk_file(fd)) {
        close(fd);
        if (flags & O_EXCL) unlink(native.c_str());
        return no_file;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileHandle open_with(const std::string& path, int flags) {
    int ignored = 0;
    return open_with(path, flags, ignored);
}

std::uint32_t attributes_of(const struct stat& st) {
    std::uint32_t attributes = S_ISDIR(st.st_mode) ? attr_directory : attr_archive;
    if (!(st.st_mode & S_IWUSR)) attributes |= attr_read_only;
    return attributes;
}

// ---- The system's calls, reached through the table -------------------------

namespace os {

// ---- Files -----------------------------------------------------------------

FileHandle open_shared_read(const std::string& path) { return open_with(path, O_RDONLY); }

FileHandle create_shared_write(const std::string& path) {
    return open_with(path, O_WRONLY | O_CREAT | O_TRUNC);
}

FileHandle create_new_write(const std::string& path, bool& taken) {
    // A name taken in another letter case is taken here too: resolve_case
    // gives that name, which O_EXCL then refuses.
    int error = 0;
    const FileHandle file = open_with(path, O_WRONLY | O_CREAT | O_EXCL, error);
    taken = error == EEXIST;
    return file;
}

// An existing file, else one this call makes with O_EXCL, so that a file it
// made and then refused goes again; a file another process makes meanwhile is
// opened as it stands.
FileHandle open_read_write(const std::string& path) {
    int error = 0;
    FileHandle file = open_with(path, O_RDWR, error);
    if (file == no_file && error == ENOENT)
        file = open_with(path, O_RDWR | O_CREAT | O_EXCL, error);
    if (file == no_file && error == EEXIST) file = open_with(path, O_RDWR, error);
    return file;
}

FileHandle open_existing_read_write(const std::string& path) { return open_with(path, O_RDWR); }

bool is_disk_file(FileHandle file) {
    struct stat st;
    return fstat(static_cast<int>(file), &st) == 0 && S_ISREG(st.st_mode);
}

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

void sleep_ms(std::uint64_t ms) {
    struct timespec left = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace os

// ---- Processes -------------------------------------------------------------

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

// ---- The in-memory console -----------------------------------------------------

// The console of this platform: a screen of cells in memory.
struct MemoryConsole {
    int rows = 25, columns = 80;
    std::vector<Cell> cells = std::vector<Cell>(25 * 80);
    int cursor_row = 0, cursor_column = 0;
    std::uint16_t attribute = 7;
    std::uint32_t input_mode = 0, output_mode = 0;
};

MemoryConsole& screen() {
    static MemoryConsole console;
    return console;
}

// The length of the part of a run of count cells from (row, column) that lies
// on the screen, as Windows clips one that runs past the row's end; false for
// a run that starts off the screen, which Windows refuses.
bool clip_run(const MemoryConsole& s, int row, int column, int count, int& length) {
    if (row < 0 || row >= s.rows || column < 0 || column >= s.columns || count <= 0) return false;
    length = std::min(count, s.columns - column);
    return true;
}

namespace os {

bool console_info(ConsoleInfo& info) {
    const MemoryConsole& s = screen();
    info = {s.rows, s.columns, s.rows, s.columns, s.cursor_row, s.cursor_column};
    return true;
}

bool console_get_mode(backend::ConsoleBuffer buffer, std::uint32_t& mode) {
    mode = buffer == backend::ConsoleBuffer::input ? screen().input_mode : screen().output_mode;
    return true;
}

bool console_set_mode(backend::ConsoleBuffer buffer, std::uint32_t mode) {
    (buffer == backend::ConsoleBuffer::input ? screen().input_mode : screen().output_mode) = mode;
    return true;
}

// Ctrl+C and Ctrl+\ cannot interrupt a run half-way with the box shown.
void console_ignore_breaks() {
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
}

bool console_set_cursor(int row, int column) {
    MemoryConsole& s = screen();
    if (row < 0 || row >= s.rows || column < 0 || column >= s.columns) return false;
    s.cursor_row = row;
    s.cursor_column = column;
    return true;
}

bool console_set_attribute(std::uint16_t attribute) {
    screen().attribute = attribute;
    return true;
}

bool console_write_cells(int row, int column, const Cell* cells, int count) {
    MemoryConsole& s = screen();
    int length = 0;
    if (!clip_run(s, row, column, count, length)) return false;
    std::copy(cells, cells + length,
              s.cells.begin() + static_cast<std::ptrdiff_t>(row * s.columns + column));
    return true;
}

bool console_read_cells(int row, int column, Cell* cells, int count) {
    MemoryConsole& s = screen();
    int length = 0;
    if (!clip_run(s, row, column, count, length)) return false;
    const auto from = s.cells.begin() + static_cast<std::ptrdiff_t>(row * s.columns + column);
    std::copy(from, from + length, cells);
    return true;
}

bool console_scroll_up(std::uint16_t attribute) {
    MemoryConsole& s = screen();
    s.cells.erase(s.cells.begin(), s.cells.begin() + s.columns);
    s.cells.insert(s.cells.end(), static_cast<std::size_t>(s.columns), Cell{u' ', attribute});
    return true;
}

bool console_bell() { return true; }  // an in-memory console has no sound

}  // namespace os
}  // namespace

void backend::memory_console_reset(int rows, int columns) {
    MemoryConsole& s = screen();
    s = MemoryConsole{};
    s.rows = rows;
    s.columns = columns;
    s.cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), Cell{});
}

// ---- The table of the system's calls ----------------------------------------

// In the order of backend::Calls.
const backend::Calls backend::direct_calls = {
    {
        os::open_shared_read,
        os::create_shared_write,
        os::create_new_write,
        os::open_read_write,
        os::open_existing_read_write,
        os::is_disk_file,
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
    os::get_env,
    os::utc_now,
    os::local_time_of_day,
    os::monotonic_ms,
    os::sleep_ms,
    os::run_process,
    {
        os::console_info,
        os::console_get_mode,
        os::console_set_mode,
        os::console_ignore_breaks,
        os::console_set_cursor,
        os::console_set_attribute,
        os::console_write_cells,
        os::console_read_cells,
        os::console_scroll_up,
        os::console_bell,
    },
};

// ---- The primitives: plain calls through the table in use ---------------------

namespace {

const backend::Calls& calls() { return backend::calls_in_use(); }

// The handles of a link to the in-memory console: one for each buffer.
constexpr std::intptr_t output_buffer = 1, input_buffer = 2;

}  // namespace

FileHandle open_shared_read(const std::string& path) {
    return calls().files.open_shared_read(path);
}

FileHandle create_new_write(const std::string& path, bool& taken) {
    return calls().files.create_new_write(path, taken);
}

FileHandle open_read_write(const std::string& path) { return calls().files.open_read_write(path); }

FileHandle open_existing_read_write(const std::string& path) {
    return calls().files.open_existing_read_write(path);
}

std::int64_t read_file(FileHandle file, void* buffer, std::size_t size) {
    return calls().files.read_file(file, buffer, size);
}

bool write_file(FileHandle file, const void* data, std::size_t size) {
    return calls().files.write_file(file, data, size);
}

bool seek_file(FileHandle file, std::int64_t offset) {
    return calls().files.seek_file(file, offset);
}

std::int64_t file_size(FileHandle file) { return calls().files.file_size(file); }

void close_file(FileHandle file) { calls().files.close_file(file); }

bool delete_file(const std::string& path) { return calls().files.delete_file(path); }

bool create_directory(const std::string& path) { return calls().files.create_directory(path); }

bool find_first_entry(const std::string& pattern, DirEntry& entry) {
    return calls().files.find_first_entry(pattern, entry);
}

std::uint32_t file_attributes(const std::string& path) {
    return calls().files.file_attributes(path);
}

std::string get_env(const std::string& name) { return calls().get_env(name); }

UtcDateTime utc_now() { return calls().utc_now(); }

LocalTimeOfDay local_time_of_day() { return calls().local_time_of_day(); }

std::uint64_t monotonic_ms() { return calls().monotonic_ms(); }

void sleep_ms(std::uint64_t ms) { calls().sleep_ms(ms); }

std::int32_t run_process(const std::string& command_line) {
    return calls().run_process(command_line);
}

// CP858 is this backend's OEM code page: its table converts every byte and
// every unit, so a conversion never fails.
bool oem_to_utf16(const std::string& text, std::u16string& out) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        out[i] = b < 0x80 ? b : cp858_upper_half[b - 0x80];
    }
    return true;
}

bool utf16_to_oem(const std::u16string& text, std::string& out) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = oem_byte(text[i]);
    return true;
}

bool console_connect(ConsoleLink& link) {
    link = ConsoleLink{};
    if (screen().rows <= 0 || screen().columns <= 0) return false;  // the process has none
    link.output = output_buffer;
    link.input = input_buffer;
    return true;
}

void console_disconnect(ConsoleLink& link) { link = ConsoleLink{}; }

bool console_info(const ConsoleLink& link, ConsoleInfo& info) {
    info = ConsoleInfo{};
    return link.output != 0 && calls().console.info(info);
}

bool console_get_modes(const ConsoleLink& link, ConsoleModes& modes) {
    modes = ConsoleModes{};
    if (link.output != 0)
        modes.output_known = calls().console.get_mode(backend::ConsoleBuffer::output, modes.output);
    if (link.input != 0)
        modes.input_known = calls().console.get_mode(backend::ConsoleBuffer::input, modes.input);
    return modes.output_known && modes.input_known;
}

bool console_set_modes(const ConsoleLink& link, const ConsoleModes& modes) {
    bool set = true;
    if (modes.output_known)
        set = link.output != 0 &&
              calls().console.set_mode(backend::ConsoleBuffer::output, modes.output);
    if (modes.input_known)
        set = link.input != 0 &&
              calls().console.set_mode(backend::ConsoleBuffer::input, modes.input) && set;
    return set;
}

void console_ignore_breaks(const ConsoleLink& link) {
    if (link.output != 0) calls().console.ignore_breaks();
}

bool console_set_cursor(const ConsoleLink& link, int row, int column) {
    return link.output != 0 && calls().console.set_cursor(row, column);
}

bool console_set_attribute(const ConsoleLink& link, std::uint16_t attribute) {
    return link.output != 0 && calls().console.set_attribute(attribute);
}

bool console_write_cells(const ConsoleLink& link, int row, int column, const Cell* cells,
                         int count) {
    return link.output != 0 && calls().console.write_cells(row, column, cells, count);
}

bool console_read_cells(const ConsoleLink& link, int row, int column, Cell* cells, int count) {
    for (int i = 0; i < count; ++i) cells[i] = Cell{};
    return link.output != 0 && calls().console.read_cells(row, column, cells, count);
}

bool console_scroll_up(const ConsoleLink& link, std::uint16_t attribute) {
    return link.output != 0 && calls().console.scroll_up(attribute);
}

bool console_bell(const ConsoleLink& link) { return link.output != 0 && calls().console.bell(); }

}  // namespace platform
