// The test toolkit's view of the console: the in-memory one of the POSIX
// build, the real one on Windows (the Windows tests run on a console of
// their own, tests/on-console.sh). A fresh console opened by the system,
// painted with characters and colours that a restore must bring back, its
// cells read back as cells, OEM text or attributes, and the test clock that
// decides when the status box writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace zaltest {

// The toolkit's own hold on the process's console, made at its first use
// while the process has one; empty while it has none.
inline const platform::ConsoleLink& screen_link() {
    static platform::ConsoleLink link;
    if (link.output == 0) platform::console_connect(link);
    return link;
}

// The console's sizes and cursor.
inline platform::ConsoleInfo screen_info() {
    platform::ConsoleInfo info;
    platform::console_info(screen_link(), info);
    return info;
}

// The console's modes.
inline platform::ConsoleModes screen_modes() {
    platform::ConsoleModes modes;
    platform::console_get_modes(screen_link(), modes);
    return modes;
}

// Sets the console's modes, as the program that calls ours does.
inline void set_screen_modes(std::uint32_t input, std::uint32_t output) {
    platform::console_set_modes(screen_link(), {input, output, true, true});
}

// Moves the console's cursor (0-based).
inline void set_screen_cursor(int row, int column) {
    platform::console_set_cursor(screen_link(), row, column);
}

// A fresh console of rows x columns (0 x 0: none), cursor at (row, column)
// 1-based, opened; the seam counts calls afresh from here, with no fault planned.
inline console::Console open_screen(int rows = 25, int columns = 80, int row = 1, int column = 1) {
    platform::seam::set_fault({});
    platform::console_reset(rows, columns);
    if (rows > 0 && columns > 0) set_screen_cursor(row - 1, column - 1);
    console::Console c;
    console::console_open(c);
    return c;
}

// The cells of count columns of a row (1-based), straight from the platform.
inline std::vector<platform::Cell> cells(int row, int column, int count) {
    std::vector<platform::Cell> out(static_cast<std::size_t>(count));
    platform::console_read_cells(screen_link(), row - 1, column - 1, out.data(), count);
    return out;
}

// The characters of count cells of a row as OEM bytes.
inline std::string text(int row, int column, int count) {
    std::u16string units;
    for (const platform::Cell& cell : cells(row, column, count)) units += cell.ch;
    std::string bytes;
    platform::utf16_to_oem(units, bytes);
    return bytes;
}

// The attributes of count cells of a row, one per cell.
inline std::vector<std::uint16_t> attributes(int row, int column, int count) {
    std::vector<std::uint16_t> out;
    for (const platform::Cell& cell : cells(row, column, count)) out.push_back(cell.attribute);
    return out;
}

// Every cell of the console, row by row.
inline std::vector<platform::Cell> whole_screen() {
    const platform::ConsoleInfo info = screen_info();
    const int rows = std::max(info.buffer_rows, 0), columns = std::max(info.buffer_columns, 0);
    std::vector<platform::Cell> out(static_cast<std::size_t>(rows) * columns);
    for (int row = 0; row < rows; ++row)
        platform::console_read_cells(screen_link(), row, 0,
                                     out.data() + static_cast<std::size_t>(row) * columns, columns);
    return out;
}

// Fills the whole console with varied characters, some beyond ASCII, and colours; gives
// the cells it painted, row by row (what whole_screen reads back from a sound console).
inline std::vector<platform::Cell> paint_screen() {
    static const char16_t sample[] = u"Factura 0123 \u00E9\u2500\u2593\u00C7-+|";
    const int kinds = static_cast<int>(sizeof sample / sizeof sample[0]) - 1;
    const platform::ConsoleInfo info = screen_info();
    const int rows = std::max(info.buffer_rows, 0), columns = std::max(info.buffer_columns, 0);
    std::vector<platform::Cell> painted(static_cast<std::size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r) {
        // Cell c of row r: character (r * 7 + c) % kinds, attribute (r * 16 + c) % 256.
        platform::Cell* const line = painted.data() + static_cast<std::size_t>(r) * columns;
        int kind = r * 7 % kinds, attribute = r * 16 % 256;
        for (int c = 0; c < columns; ++c) {
            line[c] = {sample[kind], static_cast<std::uint16_t>(attribute)};
            if (++kind == kinds) kind = 0;
            if (++attribute == 256) attribute = 0;
        }
        platform::console_write_cells(screen_link(), r, 0, line, columns);
    }
    return painted;
}

// The cell runs written to the console since the seam last counted afresh.
inline long long console_writes() {
    return platform::seam::call_count(platform::seam::Call::console_write);
}

// The seam's test clock while this record lives: platform::monotonic_ms gives
// start and moves only by advance; the real clock comes back at its end.
struct TestClock {
    explicit TestClock(std::uint64_t start = 0) { platform::seam::set_clock(start); }
    ~TestClock() { platform::seam::use_real_clock(); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
    void advance(std::uint64_t ms) const { platform::seam::advance_clock(ms); }
    long long reads() const { return platform::seam::clock_reads(); }
};

// The first cell (1-based "row R, column C") where two screens of that width
// differ, "the sizes" when their sizes do, empty when they are alike; the cells
// of skip_row from skip_first to skip_last (0-based) are not compared.
inline std::string screen_difference(const std::vector<platform::Cell>& a,
                                     const std::vector<platform::Cell>& b, int columns,
                                     int skip_row = -1, int skip_first = 0, int skip_last = -1) {
    if (a.size() != b.size()) return "the sizes";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].ch == b[i].ch && a[i].attribute == b[i].attribute) continue;
        const int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
        if (row == skip_row && column >= skip_first && column <= skip_last) continue;
        return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
    }
    return {};
}

// True when two screens hold the same characters and attributes.
inline bool same_cells(const std::vector<platform::Cell>& a, const std::vector<platform::Cell>& b) {
    return screen_difference(a, b, 1).empty();
}

}  // namespace zaltest
