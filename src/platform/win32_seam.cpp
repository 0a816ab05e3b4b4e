// The seam of the Windows test builds, linked in place of win32_direct.cpp:
// a table of Windows functions, each of which counts its call by kind, fails
// the planned ones as Windows fails them (the result, and the error code that
// GetLastError gives the caller) and otherwise calls the system's function;
// programs are recorded instead of started, and the clocks are the tests',
// when the tests ask for it. Also what only tests do on Windows: files laid
// out, the console resized or taken away, a Ctrl+C sent.
#include <set>

#include "platform/seam.h"
#include "platform/win32_calls.h"

namespace platform {
namespace {

using seam::Call;
using seam_core::fault_for;

// Every real call and every conversion the seam makes for itself goes through the system's own
// table, so none of them is counted or faulted a second time.
const win32::Calls& direct() { return win32::direct_calls; }

std::intptr_t value_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// What a call concerns, as the run named it: OEM bytes.
std::string name_of(const wchar_t* name) {
    const int bytes = direct().WideCharToMultiByte(CP_OEMCP, 0, name, -1, nullptr, 0, "?", nullptr);
    // With length -1 the count includes the terminating NUL, so L"a.txt" gives 6 bytes. The buffer
    // holds at least one byte, so the resize below never goes under zero.
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
    direct().WideCharToMultiByte(CP_OEMCP, 0, name, -1, out.data(), bytes, "?", nullptr);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// What a faulted console call concerns, in the seam's reports.
const std::string console_name = "CONOUT$";

// Gives a failure as Windows does: the result, with the error for GetLastError.
template <typename Result>
Result failing(DWORD error, Result result) {
    // SetLastError is the last thing done before returning, so the caller's GetLastError reads
    // this error.
    SetLastError(error);
    return result;
}

// True for the names of the console's buffers, which are not files.
bool is_console_buffer(const wchar_t* name) {
    // Used so that opening a console buffer is neither noted as an open file nor allowed while the
    // console is hidden.
    return std::wstring(name) == L"CONOUT$" || std::wstring(name) == L"CONIN$";
}

// The seam's state of the Windows build.
struct Win32Seam {
    // Set by console_reset and read by create_file on each open of a console buffer.
    bool console_hidden = false;  // console_reset(0, 0): the process has no console
    // Only process handles go in, never thread handles. get_exit_code looks a handle up here to
    // tell a recorded program from a started one.
    std::set<HANDLE> recorded;    // the process handles of recorded programs
};

// A function-local static, made on first use and shared by every wrapper and test helper below.
Win32Seam& seam_state() {
    static Win32Seam s;
    return s;
}

// ---- Files and directories ---------------------------------------------------------

HANDLE WINAPI create_file(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE model) {
    const std::string path = name_of(name);
    const bool console = is_console_buffer(name);
    // The fault is checked before anything else, so a console buffer can also be failed by a
    // planned open fault with its name. A "taken" failure gives ERROR_FILE_EXISTS, which
    // create_new_write turns into taken. Any other failure gives ERROR_ACCESS_DENIED, for which
    // create_new_write asks file_attributes, itself a counted call, whether the name is held.
    if (const seam::Fault* fault = fault_for(Call::open, path))
        return failing(
            fault->failure == seam::Failure::taken ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED,
            INVALID_HANDLE_VALUE);
    // After console_reset(0, 0) every open of CONOUT$ fails here, so console_connect returns
    // false.
    if (console && seam_state().console_hidden)
        return failing(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    HANDLE h = direct().CreateFileW(name, access, share, security, disposition, flags, model);
    // Only successful opens of files are noted, under the name they were opened by, so later
    // faults of fault_for_file match that path.
    if (h != INVALID_HANDLE_VALUE && !console) seam_core::file_opened(value_of(h), path);
    return h;
}

DWORD WINAPI get_file_type(HANDLE file) {
    // open_with calls GetFileType right after opening. FILE_TYPE_UNKNOWN makes it close the handle
    // and delete a file the open made.
    if (seam_core::fault_for_file(Call::file_type, value_of(file)))
        return failing(ERROR_INVALID_HANDLE, FILE_TYPE_UNKNOWN);
    return direct().GetFileType(file);
}

BOOL WINAPI read_file(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED at) {
    const seam::Fault* fault = seam_core::fault_for_file(Call::read, value_of(file));
    if (!fault) return direct().ReadFile(file, buffer, size, got, at);
    // A short fault on a 10-byte read passes 5 to the real ReadFile, which succeeds with *got at
    // most 5. For a 1-byte read, or for any other fault, part is 0 and the call fails with nothing
    // read.
    const DWORD part = static_cast<DWORD>(seam_core::part_moved(*fault, size));
    if (part > 0) return direct().ReadFile(file, buffer, part, got, at);  // a short read
    *got = 0;
    return failing(ERROR_NETNAME_DELETED, FALSE);
}

BOOL WINAPI write_file(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
    const seam::Fault* fault = seam_core::fault_for_file(Call::write, value_of(file));
    if (!fault) return direct().WriteFile(file, data, size, written, at);
    const DWORD part = static_cast<DWORD>(seam_core::part_moved(*fault, size));
    DWORD done = 0;
    // The first part really is written and its count is reported before the call fails as a full
    // disk does. write_file in win32.cpp then returns false.
    if (part > 0) direct().WriteFile(file, data, part, &done, at);
    *written = done;
    return failing(ERROR_DISK_FULL, FALSE);
}

BOOL WINAPI set_file_pointer(HANDLE file, LARGE_INTEGER to, PLARGE_INTEGER now, DWORD method) {
    if (seam_core::fault_for_file(Call::seek, value_of(file)))
        return failing(ERROR_NETNAME_DELETED, FALSE);
    return direct().SetFilePointerEx(file, to, now, method);
}

BOOL WINAPI get_file_size(HANDLE file, PLARGE_INTEGER size) {
    if (seam_core::fault_for_file(Call::size, value_of(file)))
        return failing(ERROR_NETNAME_DELETED, FALSE);
    return direct().GetFileSizeEx(file, size);
}

BOOL WINAPI set_end_of_file(HANDLE file) {
    if (seam_core::fault_for_file(Call::set_end, value_of(file)))
        return failing(ERROR_DISK_FULL, FALSE);
    return direct().SetEndOfFile(file);
}

BOOL WINAPI close_handle(HANDLE handle) {
    // file_closed runs before the real close, as seam.h asks, while the handle still names the
    // file.
    seam_core::file_closed(value_of(handle));
    // Closing a recorded program's process handle drops it from the set. Erasing a handle that is
    // not in the set does nothing.
    seam_state().recorded.erase(handle);
    return direct().CloseHandle(handle);
}

BOOL WINAPI delete_file(LPCWSTR name) {
    // The call fails as it does for a file held open by another opening.
    if (fault_for(Call::remove, name_of(name))) return failing(ERROR_SHARING_VIOLATION, FALSE);
    return direct().DeleteFileW(name);
}

BOOL WINAPI create_directory(LPCWSTR name, LPSECURITY_ATTRIBUTES security) {
    if (fault_for(Call::make_dir, name_of(name))) return failing(ERROR_ACCESS_DENIED, FALSE);
    return direct().CreateDirectoryW(name, security);
}

HANDLE WINAPI find_first_file(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (fault_for(Call::find, name_of(pattern)))
        return failing(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    return direct().FindFirstFileW(pattern, data);
}

DWORD WINAPI get_file_attributes(LPCWSTR name) {
    if (fault_for(Call::attributes, name_of(name)))
        return failing(ERROR_ACCESS_DENIED, INVALID_FILE_ATTRIBUTES);
    return direct().GetFileAttributesW(name);
}

// ---- Clocks ------------------------------------------------------------------------

// A test clock's reading as the system gives its time.
SYSTEMTIME system_time(int year, int month, int day, int hour, int minute, int second,
                       int millisecond) {
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(millisecond);
    return t;
}

void WINAPI get_system_time(LPSYSTEMTIME time) {
    UtcDateTime t;
    // The test clock has no milliseconds, so they are given as 0.
    if (!seam_core::test_utc(t)) return direct().GetSystemTime(time);
    *time = system_time(t.year, t.month, t.day, t.hour, t.minute, t.second, 0);
}

void WINAPI get_local_time(LPSYSTEMTIME time) {
    LocalTimeOfDay t;
    // The test clock gives only a time of day. The date fields get a fixed 2000-01-01, which
    // local_time_of_day never reads.
    if (!seam_core::test_local_time(t)) return direct().GetLocalTime(time);
    *time = system_time(2000, 1, 1, t.hour, t.minute, t.second, t.millisecond);
}

ULONGLONG WINAPI get_tick_count() {
    std::uint64_t ms = 0;
    // ms is filled only when the test clock is in use.
    return seam_core::test_monotonic_ms(ms) ? ms : direct().GetTickCount64();
}

void WINAPI sleep(DWORD ms) {
    // With the test clock in use, that clock moves on by ms and the thread does not wait.
    if (!seam_core::test_sleep(ms)) direct().Sleep(ms);
}

// ---- The OEM code page -------------------------------------------------------------

int WINAPI multi_byte_to_wide(UINT page, DWORD flags, LPCCH text, int length, LPWSTR out,
                              int units) {
    // A NUL-ended string (length -1) is reported as an empty path rather than read. to_wide always
    // passes an explicit size, so a planned convert fault can name the text it converts.
    if (fault_for(Call::convert, std::string(text, length > 0 ? length : 0)))
        return failing(ERROR_NO_UNICODE_TRANSLATION, 0);
    return direct().MultiByteToWideChar(page, flags, text, length, out, units);
}

int WINAPI wide_to_multi_byte(UINT page, DWORD flags, LPCWCH text, int length, LPSTR out, int bytes,
                              LPCCH fallback, LPBOOL used) {
    // The wide text is not decoded for the report, so this direction reports an empty path.
    if (fault_for(Call::convert, {})) return failing(ERROR_NO_UNICODE_TRANSLATION, 0);
    return direct().WideCharToMultiByte(page, flags, text, length, out, bytes, fallback, used);
}

// ---- Processes ---------------------------------------------------------------------

BOOL WINAPI create_process(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process,
                           LPSECURITY_ATTRIBUTES thread, BOOL inherit, DWORD flags,
                           LPVOID environment, LPCWSTR folder, LPSTARTUPINFOW startup,
                           LPPROCESS_INFORMATION started) {
    // The command line is converted without the seam, so recording it neither counts a conversion
    // nor can fail one.
    const std::string line = name_of(command_line);
    if (fault_for(Call::process, line)) return failing(ERROR_FILE_NOT_FOUND, FALSE);
    std::vector<std::string>* log = seam_core::process_log();
    // With no log the program is really started.
    if (log == nullptr)
        return direct().CreateProcessW(application, command_line, process, thread, inherit, flags,
                                       environment, folder, startup, started);
    // A recorded program has ended already: its handles are events that are set.
    log->push_back(line);
    *started = PROCESS_INFORMATION{};
    // These events are manual-reset and start set, so WaitForSingleObject returns WAIT_OBJECT_0 at
    // once. close_handle closes them like any other handle. CreateEventW is called straight, not
    // through the table.
    started->hProcess = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    started->hThread = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The thread event is not noted, because only get_exit_code needs to recognise a recorded
    // program.
    seam_state().recorded.insert(started->hProcess);
    return TRUE;
}

DWORD WINAPI wait_for(HANDLE object, DWORD ms) {
    // Creating, waiting and reading the exit code each count one process call, so a run_process
    // that succeeds counts three.
    if (fault_for(Call::process, {})) return failing(ERROR_INVALID_HANDLE, WAIT_FAILED);
    return direct().WaitForSingleObject(object, ms);
}

BOOL WINAPI get_exit_code(HANDLE process, LPDWORD code) {
    if (fault_for(Call::process, {})) return failing(ERROR_INVALID_HANDLE, FALSE);
    // A recorded program always ends with exit code 0.
    if (seam_state().recorded.count(process) == 0)
        return direct().GetExitCodeProcess(process, code);
    *code = 0;
    return TRUE;
}

// ---- The console -------------------------------------------------------------------

// True when a console call of this kind is planned to fail; the error is set.
bool console_fails(Call call) {
    // Every console call reports the name CONOUT$, whichever buffer handle it is given, so one
    // planned fault of a kind covers both buffers.
    if (!fault_for(call, console_name)) return false;
    SetLastError(ERROR_INVALID_HANDLE);
    return true;
}

BOOL WINAPI get_buffer_info(HANDLE console, PCONSOLE_SCREEN_BUFFER_INFO info) {
    // When the fault fires, the && stops before the real call, so info is left as it was.
    return !console_fails(Call::console_info) && direct().GetConsoleScreenBufferInfo(console, info);
}

BOOL WINAPI get_mode(HANDLE console, LPDWORD mode) {
    // get_mode and set_mode share the console_mode kind, so reading and setting modes count alike.
    return !console_fails(Call::console_mode) && direct().GetConsoleMode(console, mode);
}

BOOL WINAPI set_mode(HANDLE console, DWORD mode) {
    return !console_fails(Call::console_mode) && direct().SetConsoleMode(console, mode);
}

BOOL WINAPI set_cursor(HANDLE console, COORD at) {
    return !console_fails(Call::console_cursor) && direct().SetConsoleCursorPosition(console, at);
}

BOOL WINAPI set_attribute(HANDLE console, WORD attribute) {
    return !console_fails(Call::console_attribute) &&
           direct().SetConsoleTextAttribute(console, attribute);
}

BOOL WINAPI write_cells(HANDLE console, const CHAR_INFO* cells, COORD size, COORD from,
                        PSMALL_RECT region) {
    return !console_fails(Call::console_write) &&
           direct().WriteConsoleOutputW(console, cells, size, from, region);
}

BOOL WINAPI read_cells(HANDLE console, PCHAR_INFO cells, COORD size, COORD from,
                       PSMALL_RECT region) {
    return !console_fails(Call::console_read) &&
           direct().ReadConsoleOutputW(console, cells, size, from, region);
}

BOOL WINAPI scroll(HANDLE console, const SMALL_RECT* moved, const SMALL_RECT* clip, COORD to,
                   const CHAR_INFO* fill) {
    return !console_fails(Call::console_scroll) &&
           direct().ScrollConsoleScreenBufferW(console, moved, clip, to, fill);
}

BOOL WINAPI write_text(HANDLE console, const VOID* text, DWORD length, LPDWORD written,
                       LPVOID reserved) {
    // console_bell is the only caller of WriteConsoleW, hence its kind.
    return !console_fails(Call::console_bell) &&
           direct().WriteConsoleW(console, text, length, written, reserved);
}

// In the order of win32::Calls.
const win32::Calls seam_calls = {
    create_file,
    get_file_type,
    read_file,
    write_file,
    set_file_pointer,
    get_file_size,
    set_end_of_file,
    close_handle,
    delete_file,
    create_directory,
    find_first_file,
    win32::direct_calls.FindNextFileW,
    win32::direct_calls.FindClose,
    get_file_attributes,
    win32::direct_calls.GetEnvironmentVariableW,
    get_system_time,
    get_local_time,
    get_tick_count,
    sleep,
    multi_byte_to_wide,
    wide_to_multi_byte,
    create_process,
    wait_for,
    get_exit_code,
    get_buffer_info,
    get_mode,
    set_mode,
    win32::direct_calls.SetConsoleCtrlHandler,
    set_cursor,
    set_attribute,
    write_cells,
    read_cells,
    scroll,
    write_text,
};

// A suite path as UTF-16, converted without the seam.
std::wstring wide_of(const std::string& path) {
    // Tests lay out files with this without the seam, so setup is neither counted nor faulted. A
    // failed conversion gives an empty name.
    const int length = static_cast<int>(path.size());
    const int units = direct().MultiByteToWideChar(CP_OEMCP, 0, path.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    direct().MultiByteToWideChar(CP_OEMCP, 0, path.data(), length, out.data(), units);
    return out;
}

// Turns a CreateFileW result into the backend's FileHandle, with INVALID_HANDLE_VALUE becoming
// no_file.
FileHandle handle_or_none(HANDLE h) { return h == INVALID_HANDLE_VALUE ? no_file : value_of(h); }

}  // namespace

// In test builds the backend's os() gets this table, so every Windows call in win32.cpp passes
// through the wrappers above.
const win32::Calls& win32::calls_in_use() { return seam_calls; }

// ---- What only tests use ---------------------------------------------------------

FileHandle open_unshared(const std::string& path) {
    // The open bypasses the seam, so it is not counted, faulted or noted. With share mode 0, later
    // opens of the file fail with a sharing violation until this handle is closed.
    if (path.empty()) return no_file;
    return handle_or_none(direct().CreateFileW(wide_of(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                               0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                               nullptr));
}

FileHandle create_shared_write(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return no_file;
    // The open goes through the seam table, so it is counted, can be faulted and is noted open
    // under path. CREATE_ALWAYS empties an existing file.
    return handle_or_none(seam_calls.CreateFileW(wide_of(path).c_str(), GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool set_file_end(FileHandle file) {
    // The call goes through the seam, so a planned set_end fault fails it with ERROR_DISK_FULL.
    return file != no_file && seam_calls.SetEndOfFile(reinterpret_cast<HANDLE>(file));
}

// The window first shrinks to one cell, so that the buffer may take any size
// from one row, then takes the whole buffer.
void console_reset(int rows, int columns) {
    // A zero or negative size hides the console and leaves the real one untouched.
    seam_state().console_hidden = rows <= 0 || columns <= 0;
    if (seam_state().console_hidden) return;
    HANDLE out = direct().CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    const SMALL_RECT one_cell = {0, 0, 0, 0};
    // The window must fit inside the buffer. Shrinking it first lets the buffer become smaller
    // than the current window, down to a single row.
    SetConsoleWindowInfo(out, TRUE, &one_cell);
    SetConsoleScreenBufferSize(out, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
    const SMALL_RECT whole = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(out, TRUE, &whole);
    // For 25 rows of 80 columns this fills 2000 cells from the top left with spaces in attribute
    // 7, the attribute console_read_cells uses for its blanks.
    const DWORD cells = static_cast<DWORD>(rows) * static_cast<DWORD>(columns);
    DWORD done = 0;
    FillConsoleOutputCharacterW(out, L' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(out, 7, cells, COORD{0, 0}, &done);
    // These calls are made directly, so a reset counts no console calls and no planned fault
    // touches it.
    direct().SetConsoleCursorPosition(out, COORD{0, 0});
    direct().SetConsoleTextAttribute(out, 7);
    direct().CloseHandle(out);
}

bool console_send_ctrl_c(const ConsoleLink& link) {
    // With process group 0, every process on the console gets the Ctrl+C, this one included.
    // ignore_break reports it handled once console_ignore_breaks has run.
    return link.output != 0 && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

}  // namespace platform
