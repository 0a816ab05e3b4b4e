// The window stack on an arbitrary WinPush.tmp that lies above one valid
// record of another program: [header][the other program's record][fuzzed
// bytes]. A pop without a push of this run must change nothing; a push and
// pop pair must never change a byte of the other program's record, and
// neither may touch another file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/window_stack.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "support/files.h"
#include "support/screen.h"
#include "support/suite.h"

namespace fuzz {

// One window-stack file and the open count that the run believes in.
//   Input: byte 0 bit 0: the header is bytes 1-4 as they are, else it points into the fuzzed
//   part at the offset that bytes 1-2 give; bit 1: no push of this run (open count 0);
//   bytes 5 on: the fuzzed part.
struct WinpushCase {
    std::string header;  // 4 bytes
    std::string fuzzed;
    std::int16_t open_count = 1;
};

// The record of another program at the bottom of the stack: window (5, 10, 7, 20), cursor (3, 4).
inline std::string other_program_record() {
    std::string cells;
    for (int i = 0; i < 3 * 11; ++i) cells += std::string{static_cast<char>('A' + i % 26), '\x1E'};
    return zaltest::window_record(3, 4, 5, 10, 7, 20, cells);
}

// The end position just behind the other program's record.
inline std::uint32_t other_record_end() {
    return 5 + static_cast<std::uint32_t>(other_program_record().size());
}

// The 32-bit little-endian number at the start of bytes (which hold at least 4).
inline std::int64_t header_value(const std::string& bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(value);
}

// Splits an input into the header, the fuzzed part and the open count.
inline WinpushCase split_winpush_input(const std::uint8_t* data, std::size_t size) {
    WinpushCase c;
    std::uint8_t head[5] = {0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 5 && i < size; ++i) head[i] = data[i];
    if (size > 5) c.fuzzed.assign(reinterpret_cast<const char*>(data + 5), size - 5);
    if (head[0] & 1) {
        c.header.assign(reinterpret_cast<const char*>(head + 1), 4);
    } else {
        std::uint32_t offset = (head[1] | (head[2] << 8)) % (c.fuzzed.size() + 1);
        c.header = zaltest::window_stack_header(other_record_end() + offset);
    }
    c.open_count = (head[0] & 2) ? 0 : 1;
    return c;
}

// True when two active windows are the same.
inline bool same_window(const console::ActiveWindow& a, const console::ActiveWindow& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right &&
           a.open_count == b.open_count;
}

// The first offset at or after from where two byte strings differ, as text.
inline std::string first_difference(const std::string& a, const std::string& b, std::size_t from) {
    std::size_t i = from;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "offset " + std::to_string(i);
}

// Checks one pop on the prepared file, then a push and pop pair on what it leaves.
inline std::string check_winpush_steps(const std::string& folder, const WinpushCase& c) {
    const std::string temp_dir = folder + "\\";
    const std::string file = temp_dir + "WinPush.tmp";
    // The stack file in memory: present, and its bytes.
    auto file_present = [&](const std::string& path) {
        std::string bytes;
        return platform::seam::memory_get_file(path, bytes);
    };
    auto read_bytes = [&](const std::string& path) {
        std::string bytes;
        platform::seam::memory_get_file(path, bytes);
        return bytes;
    };
    const std::string record = other_program_record();
    const std::string before = c.header + record + c.fuzzed;
    platform::seam::memory_put_file(file, before);

    platform::console_reset(25, 80);
    zaltest::paint_screen();
    zaltest::set_screen_cursor(9, 0);
    console::Console con;
    console::console_open(con);
    con.window = {23, 34, 25, 48, c.open_count};
    const console::ActiveWindow window_before = con.window;
    const std::vector<platform::Cell> screen_before = zaltest::whole_screen();

    // 1. One pop.
    console::pop_window(con, temp_dir);
    console::console_flush(con);
    const bool present = file_present(file);
    const std::string after = present ? read_bytes(file) : std::string();
    // The run holds no saved window of its own, whatever its open count says:
    // the pop has nothing to restore and must leave every byte of the file.
    if (!present) return "a pop without a saved window of this run deleted the stack";
    if (after != before)
        return "a pop without a saved window of this run changed the file at " +
               first_difference(before, after, 0);
    if (!same_window(con.window, window_before))
        return "a pop without a saved window of this run changed the active window";
    const std::string moved =
        zaltest::screen_difference(screen_before, zaltest::whole_screen(), 80);
    if (!moved.empty())
        return "a pop without a saved window of this run changed the screen at " + moved;

    // 2. A push and pop pair on what the pop left.
    const bool present2 = file_present(file);
    const std::string before2 = present2 ? read_bytes(file) : std::string();
    const console::ActiveWindow window2 = con.window;
    const std::vector<platform::Cell> screen2 = zaltest::whole_screen();
    const platform::ConsoleInfo cursor2 = zaltest::screen_info();
    console::push_window(con, temp_dir, 23, 34, 25, 48);
    console::pop_window(con, temp_dir);
    console::console_flush(con);
    const bool present3 = file_present(file);
    const std::string after2 = present3 ? read_bytes(file) : std::string();
    if (present2 && before2.size() < 4) return "the pop shortened the file to its header";
    if (!present2 || header_value(before2) == 5) {
        // An empty stack: the pair's pop empties it again and deletes the file.
        if (present3) return "a push and pop pair on an empty stack left the file behind";
    } else if (!present3) {
        return "a push and pop pair deleted a stack that held records";
    } else if (after2 == before2) {
        // The stack was not trusted: nothing written, and still the region comes back.
    } else {
        const std::int64_t end2 = header_value(before2);
        if (after2.size() < before2.size()) return "a push and pop pair shortened the file";
        if (after2.compare(0, 4, before2, 0, 4) != 0)
            return "a push and pop pair left another end position";
        if (end2 < 5 || end2 - 1 > static_cast<std::int64_t>(before2.size()))
            return "a push wrote to a stack whose end position " + std::to_string(end2) +
                   " lies outside the file";
        if (after2.compare(4, static_cast<std::size_t>(end2 - 5), before2, 4,
                           static_cast<std::size_t>(end2 - 5)) != 0)
            return "a push and pop pair changed the records below the end position at " +
                   first_difference(before2, after2, 4);
        if (end2 != 5 && after2.compare(4, record.size(), record) != 0)
            return "a push and pop pair changed the other program's record";
    }
    if (!same_window(con.window, window2))
        return "a push and pop pair did not bring back the active window";
    std::string cell = zaltest::screen_difference(screen2, zaltest::whole_screen(), 80);
    if (!cell.empty()) return "a push and pop pair did not restore the screen at " + cell;
    platform::ConsoleInfo info = zaltest::screen_info();
    if (info.cursor_row != cursor2.cursor_row || info.cursor_column != cursor2.cursor_column)
        return "a push and pop pair did not bring the cursor back";

    for (const std::string& name : platform::seam::memory_entries())
        if (name.back() != '\\' && name != file)
            return "the window stack wrote another file: " + zaltest::printable(name);
    return {};
}

// Runs the steps in dir (empty before and after) and returns the first rule broken (empty: none).
// The files are kept in memory: dir is only the folder's name there.
inline std::string check_winpush_case(const std::filesystem::path& dir, const WinpushCase& c) {
    std::string folder = dir.string();
    std::replace(folder.begin(), folder.end(), '/', '\\');
    platform::seam::use_memory_files(true);
    std::string problem = check_winpush_steps(folder, c);
    platform::seam::use_memory_files(false);
    return problem;
}

}  // namespace fuzz
