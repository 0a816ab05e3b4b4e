// Win32 backend: the real Windows calls behind platform.h, each made through
// the table of win32_calls.h. Names, values and command lines cross as OEM
// bytes and become UTF-16 here with the process's OEM code page. A name that
// holds a NUL byte, or that cannot be converted, is refused rather than cut
// short or emptied, so that no call ever reaches a file other than the one
// named, and only disk files are opened.
#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_calls.h"

namespace platform {
namespace {

const win32::Calls& os() { return win32::calls_in_use(); }

// The largest run handed to one ReadFile or WriteFile call.
constexpr std::size_t io_chunk = 1u << 30;

// OEM bytes as UTF-16 with the process's OEM code page; false when the
// conversion fails.
bool to_wide(const std::string& text, std::wstring& out) {
    out.clear();
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    const int units = os().MultiByteToWideChar(CP_OEMCP, 0, text.data(), length, nullptr, 0);
    if (units <= 0) return false;
    out.assign(static_cast<std::size_t>(units), L'\0');
    if (os().MultiByteToWideChar(CP_OEMCP, 0, text.data(), length, out.data(), units) == units)
        return true;
    out.clear();
    return false;
}

// UTF-16 as OEM bytes, a character the code page lacks becoming "?"; false
// when the conversion fails.
bool to_oem(const wchar_t* text, std::size_t size, std::string& out) {
    out.clear();
    if (size == 0) return true;
    const int length = static_cast<int>(size);
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    const int bytes =
        os().WideCharToMultiByte(CP_OEMCP, flags, text, length, nullptr, 0, "?", nullptr);
    if (bytes <= 0) return false;
    out.assign(static_cast<std::size_t>(bytes), '\0');
    if (os().WideCharToMultiByte(CP_OEMCP, flags, text, length, out.data(), bytes, "?", nullptr) ==
        bytes)
        return true;
    out.clear();
    return false;
}

// A name for a call into Windows; false when it is empty, holds a NUL byte
// (which Windows would take as its end) or cannot be converted.
bool to_wide_name(const std::string& name, std::wstring& wide) {
    return !name.empty() && name.find('\0') == std::string::npos && to_wide(name, wide);
}

HANDLE handle_of(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

std::intptr_t value_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Opens a disk file with the given access and disposition, shared for
// reading and writing. A device (CON, a pipe, a port) is refused: reading
// the console or a pipe could wait for ever. A file that this call made
// (CREATE_NEW, or OPEN_ALWAYS where no file was) and then refused, because
// its kind could not be told, is deleted again.
FileHandle open_with(const std::string& path, DWORD access, DWORD disposition) {
    std::wstring wide;
    if (!to_wide_name(path, wide)) return no_file;
    HANDLE h = os().CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return no_file;
    const bool made = disposition == CREATE_NEW ||
                      (disposition == OPEN_ALWAYS && GetLastError() != ERROR_ALREADY_EXISTS);
    if (os().GetFileType(h) != FILE_TYPE_DISK) {
        os().CloseHandle(h);
        if (made) os().DeleteFileW(wide.c_str());
        return no_file;
    }
    return value_of(h);
}

}  // namespace

// ---- Files -----------------------------------------------------------------

FileHandle open_shared_read(const std::string& path) {
    return open_with(path, GENERIC_READ, OPEN_EXISTING);
}

FileHandle create_new_write(const std::string& path, bool& taken) {
    taken = false;
    SetLastError(ERROR_SUCCESS);  // a name refused before any call is unusable
    const FileHandle file = open_with(path, GENERIC_WRITE, CREATE_NEW);
    if (file != no_file) return file;
    const DWORD error = GetLastError();
    // Windows answers "access denied" for a folder of that name as for a
    // folder the user may not write: only the first holds the name.
    taken = error == ERROR_FILE_EXISTS ||
            (error == ERROR_ACCESS_DENIED && file_attributes(path) != invalid_attributes);
    return no_file;
}

FileHandle open_read_write(const std::string& path) {
    return open_with(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
}

FileHandle open_existing_read_write(const std::string& path) {
    return open_with(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
}

std::int64_t read_file(FileHandle file, void* buffer, std::size_t size) {
    if (file == no_file) return -1;
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(size, io_chunk));
    if (!os().ReadFile(handle_of(file), buffer, want, &got, nullptr)) return -1;
    return got;
}

bool write_file(FileHandle file, const void* data, std::size_t size) {
    if (file == no_file) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD part = static_cast<DWORD>(std::min(size, io_chunk));
        DWORD written = 0;
        if (!os().WriteFile(handle_of(file), p, part, &written, nullptr) || written != part)
            return false;
        p += part;
        size -= part;
    }
    return true;
}

bool seek_file(FileHandle file, std::int64_t offset) {
    if (file == no_file || offset < 0) return false;
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return os().SetFilePointerEx(handle_of(file), to, nullptr, FILE_BEGIN) != 0;
}

std::int64_t file_size(FileHandle file) {
    LARGE_INTEGER size;
    if (file == no_file || !os().GetFileSizeEx(handle_of(file), &size)) return -1;
    return size.QuadPart;
}

void close_file(FileHandle file) {
    if (file != no_file) os().CloseHandle(handle_of(file));
}

bool delete_file(const std::string& path) {
    std::wstring wide;
    return to_wide_name(path, wide) && os().DeleteFileW(wide.c_str()) != 0;
}

// ---- Directories -----------------------------------------------------------

bool create_directory(const std::string& path) {
    std::wstring wide;
    return to_wide_name(path, wide) && os().CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

bool find_first_entry(const std::string& pattern, DirEntry& entry) {
    std::wstring wide;
    if (!to_wide_name(pattern, wide)) return false;
    if (wide.back() == L'\\' || wide.back() == L':') wide += L'*';
    WIN32_FIND_DATAW data;
    HANDLE find = os().FindFirstFileW(wide.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        // A name that cannot be told in the code page names no entry the suite can reach.
        found = to_oem(name.data(), name.size(), entry.name);
        entry.attributes = data.dwFileAttributes;
    } while (!found && os().FindNextFileW(find, &data));
    os().FindClose(find);
    return found;
}

std::uint32_t file_attributes(const std::string& path) {
    std::wstring wide;
    if (!to_wide_name(path, wide)) return invalid_attributes;
    return os().GetFileAttributesW(wide.c_str());
}

// ---- Environment and clocks ------------------------------------------------

std::string get_env(const std::string& name) {
    std::wstring wide;
    std::string value;
    if (!to_wide_name(name, wide)) return value;
    std::vector<wchar_t> units(256);
    for (;;) {
        const DWORD size = static_cast<DWORD>(units.size());
        const DWORD n = os().GetEnvironmentVariableW(wide.c_str(), units.data(), size);
        if (n == 0) return value;
        // A value that cannot be told in the code page is not given at all.
        if (n < size) return to_oem(units.data(), n, value) ? value : std::string();
        units.resize(n);  // n is the size needed, its terminating NUL included
    }
}

UtcDateTime utc_now() {
    SYSTEMTIME t;
    os().GetSystemTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

LocalTimeOfDay local_time_of_day() {
    SYSTEMTIME t;
    os().GetLocalTime(&t);
    return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::uint64_t monotonic_ms() { return os().GetTickCount64(); }

void sleep_ms(std::uint64_t ms) {
    os().Sleep(static_cast<DWORD>(std::min<std::uint64_t>(ms, INFINITE - 1)));
}

// ---- OEM code page -------------------------------------------------------

bool oem_to_utf16(const std::string& text, std::u16string& out) {
    std::wstring wide;
    const bool converted = to_wide(text, wide);
    out.assign(wide.begin(), wide.end());
    return converted;
}

bool utf16_to_oem(const std::u16string& text, std::string& out) {
    const std::wstring wide(text.begin(), text.end());
    return to_oem(wide.data(), wide.size(), out);
}

// ---- Processes -------------------------------------------------------------

std::int32_t run_process(const std::string& command_line) {
    std::wstring wide;
    if (!to_wide_name(command_line, wide)) return 0;
    // CreateProcessW may write into the command line: it gets a copy of its own.
    std::vector<wchar_t> line(wide.begin(), wide.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    if (!os().CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                             nullptr, nullptr, &startup, &process))
        return 0;
    DWORD code = 0;
    // A program whose end cannot be waited for gives no exit code.
    if (os().WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !os().GetExitCodeProcess(process.hProcess, &code))
        code = 0;
    os().CloseHandle(process.hThread);
    os().CloseHandle(process.hProcess);
    return static_cast<std::int32_t>(code);
}

// ---- Console ---------------------------------------------------------------

namespace {

// Opens one of the console's buffers (CONOUT$, CONIN$); 0 without a console.
std::intptr_t open_console_buffer(const wchar_t* name) {
    HANDLE h =
        os().CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
    return h == INVALID_HANDLE_VALUE ? 0 : value_of(h);
}

// Reports Ctrl+C, Ctrl+Break and the console's close as handled.
BOOL WINAPI ignore_break(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT;
}

// A cell coordinate as a console COORD; false when it cannot be one (a
// negative one included, as an unsigned value it is beyond the largest).
bool to_coord(int row, int column, COORD& at) {
    if (static_cast<unsigned>(row) > 0x7FFF || static_cast<unsigned>(column) > 0x7FFF) return false;
    at.X = static_cast<SHORT>(column);
    at.Y = static_cast<SHORT>(row);
    return true;
}

// The rectangle of count cells on one row, from (row, column); false when
// it lies outside every console buffer.
bool row_run(int row, int column, int count, SMALL_RECT& region) {
    COORD at;
    if (count <= 0 || !to_coord(row, column, at) || count > 0x8000 - column) return false;
    region.Left = at.X;
    region.Top = at.Y;
    region.Right = static_cast<SHORT>(column + count - 1);
    region.Bottom = at.Y;
    return true;
}

}  // namespace

bool console_connect(ConsoleLink& link) {
    link = ConsoleLink{};
    link.output = open_console_buffer(L"CONOUT$");
    if (link.output == 0) return false;
    link.input = open_console_buffer(L"CONIN$");
    return true;
}

void console_disconnect(ConsoleLink& link) {
    for (std::intptr_t buffer : {link.input, link.output})
        if (buffer != 0) os().CloseHandle(handle_of(buffer));
    link = ConsoleLink{};
}

bool console_info(const ConsoleLink& link, ConsoleInfo& info) {
    info = ConsoleInfo{};
    CONSOLE_SCREEN_BUFFER_INFO found;
    if (link.output == 0 || !os().GetConsoleScreenBufferInfo(handle_of(link.output), &found))
        return false;
    info.buffer_rows = found.dwSize.Y;
    info.buffer_columns = found.dwSize.X;
    info.window_rows = found.srWindow.Bottom - found.srWindow.Top + 1;
    info.window_columns = found.srWindow.Right - found.srWindow.Left + 1;
    info.cursor_row = found.dwCursorPosition.Y;
    info.cursor_column = found.dwCursorPosition.X;
    return true;
}

bool console_get_modes(const ConsoleLink& link, ConsoleModes& modes) {
    modes = ConsoleModes{};
    DWORD mode = 0;
    if (link.output != 0 && os().GetConsoleMode(handle_of(link.output), &mode)) {
        modes.output = mode;
        modes.output_known = true;
    }
    if (link.input != 0 && os().GetConsoleMode(handle_of(link.input), &mode)) {
        modes.input = mode;
        modes.input_known = true;
    }
    return modes.output_known && modes.input_known;
}

bool console_set_modes(const ConsoleLink& link, const ConsoleModes& modes) {
    bool set = true;
    if (modes.output_known)
        set = link.output != 0 && os().SetConsoleMode(handle_of(link.output), modes.output);
    if (modes.input_known)
        set = link.input != 0 && os().SetConsoleMode(handle_of(link.input), modes.input) && set;
    return set;
}

void console_ignore_breaks(const ConsoleLink& link) {
    if (link.output != 0) os().SetConsoleCtrlHandler(ignore_break, TRUE);
}

bool console_set_cursor(const ConsoleLink& link, int row, int column) {
    COORD at;
    return link.output != 0 && to_coord(row, column, at) &&
           os().SetConsoleCursorPosition(handle_of(link.output), at) != 0;
}

bool console_set_attribute(const ConsoleLink& link, std::uint16_t attribute) {
    return link.output != 0 && os().SetConsoleTextAttribute(handle_of(link.output), attribute);
}

bool console_write_cells(const ConsoleLink& link, int row, int column, const Cell* cells,
                         int count) {
    SMALL_RECT region;
    if (link.output == 0 || !row_run(row, column, count, region)) return false;
    std::vector<CHAR_INFO> run(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < run.size(); ++i) {
        run[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].ch);
        run[i].Attributes = cells[i].attribute;
    }
    return os().WriteConsoleOutputW(handle_of(link.output), run.data(),
                                    COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &region);
}

bool console_read_cells(const ConsoleLink& link, int row, int column, Cell* cells, int count) {
    for (int i = 0; i < count; ++i) cells[i] = Cell{};
    SMALL_RECT region;
    if (link.output == 0 || !row_run(row, column, count, region)) return false;
    CHAR_INFO blank;
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = 7;
    std::vector<CHAR_INFO> run(static_cast<std::size_t>(count), blank);
    if (!os().ReadConsoleOutputW(handle_of(link.output), run.data(),
                                 COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &region))
        return false;
    for (std::size_t i = 0; i < run.size(); ++i) {
        cells[i].ch = static_cast<char16_t>(run[i].Char.UnicodeChar);
        cells[i].attribute = run[i].Attributes;
    }
    return true;
}

bool console_scroll_up(const ConsoleLink& link, std::uint16_t attribute) {
    ConsoleInfo info;
    if (!console_info(link, info)) return false;
    if (info.buffer_rows < 2) {  // the only row is the last one: blank it
        std::vector<Cell> blanks(static_cast<std::size_t>(info.buffer_columns),
                                 Cell{u' ', attribute});
        return console_write_cells(link, 0, 0, blanks.data(), info.buffer_columns);
    }
    // Rows 2 to the last move to row 1 and the last row, which they leave, is
    // filled. (A destination above the buffer, row -1, is ignored by wine.)
    const SMALL_RECT below_first = {0, 1, static_cast<SHORT>(info.buffer_columns - 1),
                                    static_cast<SHORT>(info.buffer_rows - 1)};
    CHAR_INFO fill;
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = attribute;
    return os().ScrollConsoleScreenBufferW(handle_of(link.output), &below_first, nullptr,
                                           COORD{0, 0}, &fill);
}

bool console_bell(const ConsoleLink& link) {
    DWORD written = 0;
    return link.output != 0 &&
           os().WriteConsoleW(handle_of(link.output), L"\a", 1, &written, nullptr);
}

// ---- The table of the system's calls ----------------------------------------

// In the order of win32::Calls.
const win32::Calls win32::direct_calls = {
    ::CreateFileW,
    ::GetFileType,
    ::ReadFile,
    ::WriteFile,
    ::SetFilePointerEx,
    ::GetFileSizeEx,
    ::SetEndOfFile,
    ::CloseHandle,
    ::DeleteFileW,
    ::CreateDirectoryW,
    ::FindFirstFileW,
    ::FindNextFileW,
    ::FindClose,
    ::GetFileAttributesW,
    ::GetEnvironmentVariableW,
    ::GetSystemTime,
    ::GetLocalTime,
    ::GetTickCount64,
    ::Sleep,
    ::MultiByteToWideChar,
    ::WideCharToMultiByte,
    ::CreateProcessW,
    ::WaitForSingleObject,
    ::GetExitCodeProcess,
    ::GetConsoleScreenBufferInfo,
    ::GetConsoleMode,
    ::SetConsoleMode,
    ::SetConsoleCtrlHandler,
    ::SetConsoleCursorPosition,
    ::SetConsoleTextAttribute,
    ::WriteConsoleOutputW,
    ::ReadConsoleOutputW,
    ::ScrollConsoleScreenBufferW,
    ::WriteConsoleW,
};

}  // namespace platform
