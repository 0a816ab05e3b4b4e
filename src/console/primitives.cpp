// The console primitives: every character of the system reaches the screen
// here. The cursor and the current colour live in ScreenState and reach the
// console only in console_flush; cells go out as one call per row run.
#include <algorithm>

#include "console/console.h"
#include "platform/platform.h"

namespace console {
namespace {

// True when the run has a console with cells to draw on.
bool usable(const Console& console) {
    // A console counts only when console_open attached it and read positive buffer sizes; every
    // primitive below returns early otherwise, so a run without one writes nothing.
    const ScreenState& s = console.screen;
    return s.attached && s.buffer_rows > 0 && s.buffer_columns > 0;
}

// Keeps a reported cursor coordinate inside 1..size.
int clamp_coordinate(int value, int size) { return std::min(std::max(value, 1), size); }

}  // namespace

void console_open(Console& console) {
    ScreenState& s = console.screen;
    // The reset comes first, so a failed connect or a failed size read leaves attached false and
    // every later primitive a no-op.
    s = ScreenState{};
    if (!platform::console_connect(s.link)) return;
    platform::ConsoleInfo info;
    if (!platform::console_info(s.link, info) || info.buffer_rows <= 0 ||
        info.buffer_columns <= 0) {
        // The link is not kept when the console gives no sizes or a zero-sized buffer.
        platform::console_disconnect(s.link);
        return;
    }
    s.attached = true;
    s.buffer_rows = info.buffer_rows;
    s.buffer_columns = info.buffer_columns;
    s.window_rows = std::max(info.window_rows, 0);
    s.window_columns = std::max(info.window_columns, 0);
    // The platform reports 0-based coordinates. Adding 1 and clamping keeps the cursor on the
    // buffer: a reported row 24 in a 25-row buffer becomes 25, and a reported -1 becomes 1.
    s.cursor_row = clamp_coordinate(info.cursor_row + 1, s.buffer_rows);
    s.cursor_column = clamp_coordinate(info.cursor_column + 1, s.buffer_columns);
    // Only a mode that could be read is changed: the caller gets it back.
    platform::console_get_modes(s.link, s.caller_modes);
    platform::ConsoleModes run = s.caller_modes;
    run.output |= platform::output_processed | platform::output_wrap;
    // Clearing the whole input word turns every input mode off for the run.
    run.input = 0;
    platform::console_set_modes(s.link, run);
    platform::console_ignore_breaks(s.link);
    // A single-byte code page converts byte by byte: keep its table for the writes.
    std::string every_byte(256, '\0');
    for (int b = 0; b < 256; ++b) every_byte[static_cast<std::size_t>(b)] = static_cast<char>(b);
    // The table is used only when all 256 bytes convert to exactly 256 units, one per byte;
    // otherwise it is cleared and console_write converts each text whole.
    if (!platform::oem_to_utf16(every_byte, s.oem_units) || s.oem_units.size() != 256)
        s.oem_units.clear();
}

// A failure of a moment must not leave the caller's console changed: what
// could not be given back is tried once more.
void console_close(Console& console) {
    ScreenState& s = console.screen;
    if (!s.attached) return;
    console_flush(console);
    // A set that fails leaves its dirty flag raised, so the second flush tries each failed part
    // once more before the modes are given back.
    console_flush(console);
    if (!platform::console_set_modes(s.link, s.caller_modes))
        platform::console_set_modes(s.link, s.caller_modes);
    platform::console_disconnect(s.link);
    s.attached = false;
}

void console_flush(Console& console) {
    if (!usable(console)) return;
    ScreenState& s = console.screen;
    // Each dirty flag clears only when its platform call succeeds, so a failed move or colour
    // change is tried again by the next flush.
    if (s.cursor_dirty)
        s.cursor_dirty =
            !platform::console_set_cursor(s.link, s.cursor_row - 1, s.cursor_column - 1);
    if (s.attribute_dirty)
        s.attribute_dirty = !platform::console_set_attribute(s.link, s.attribute);
}

void console_place_cursor(Console& console, int row, int column) {
    if (!usable(console)) return;
    ScreenState& s = console.screen;
    // Each coordinate is checked on its own: placing at (0, 5) keeps the row and moves only the
    // column to 5.
    if (row >= 1 && row <= s.buffer_rows) s.cursor_row = row;
    if (column >= 1 && column <= s.buffer_columns) s.cursor_column = column;
    // Clearing the pending scroll means a write after any placement starts at the cursor without
    // scrolling first.
    s.pending_scroll = false;
    s.cursor_dirty = true;
}

void console_set_colour(Console& console, int foreground, int background) {
    if (!usable(console)) return;
    ScreenState& s = console.screen;
    // The foreground is the low nibble and the background the high one: from 0x1E, a call with
    // (15, -1) keeps background 1 and gives 0x1F.
    int fg = s.attribute & 0x0F;
    int bg = (s.attribute >> 4) & 0x0F;
    if (foreground >= 0 && foreground <= 15) fg = foreground;
    if (background >= 0 && background <= 15) bg = background;
    s.attribute = static_cast<std::uint16_t>(bg * 16 + fg);
    s.attribute_dirty = true;
}

void console_write(Console& console, std::string_view text) {
    if (!usable(console) || text.empty()) return;
    ScreenState& s = console.screen;
    // With the table, each byte is one cell. Otherwise the text is converted whole and counted in
    // UTF-16 units; a failed conversion leaves it empty, so the loop writes nothing.
    const bool by_table = !s.oem_units.empty();
    std::u16string converted;  // a text that cannot be converted shows nothing
    if (!by_table) platform::oem_to_utf16(std::string(text), converted);
    const std::size_t total = by_table ? text.size() : converted.size();
    std::vector<platform::Cell>& run = s.run;
    std::size_t next = 0;
    while (next < total) {
        // The scroll a full buffer asked for, by an earlier write or an earlier chunk of this one,
        // is made only now that there is more to show.
        if (s.pending_scroll) {
            // The previous write filled the buffer's last cell: make room first.
            platform::console_scroll_up(s.link, s.attribute);
            s.pending_scroll = false;
        }
        // Each chunk fills the cells from the cursor to the row's end. At column 75 of 80 a
        // 10-character text writes 6 cells, wraps to column 1 of the next row and writes 4.
        const std::size_t room = static_cast<std::size_t>(s.buffer_columns - s.cursor_column + 1);
        const std::size_t count = std::min(room, total - next);
        // The run buffer only grows and stays in ScreenState, so repeated writes reuse its
        // storage.
        if (run.size() < count) run.resize(count);
        const std::uint16_t attribute = s.attribute;
        if (by_table) {
            const char16_t* units = s.oem_units.data();
            for (std::size_t i = 0; i < count; ++i)
                run[i] =
                    platform::Cell{units[static_cast<unsigned char>(text[next + i])], attribute};
        } else {
            for (std::size_t i = 0; i < count; ++i)
                run[i] = platform::Cell{converted[next + i], attribute};
        }
        platform::console_write_cells(s.link, s.cursor_row - 1, s.cursor_column - 1, run.data(),
                                      static_cast<int>(count));
        next += count;
        s.cursor_column += static_cast<int>(count);
        if (s.cursor_column > s.buffer_columns) {
            s.cursor_column = 1;
            // On the last row the cursor stays at column 1 and the scroll waits for the next
            // write, so text that ends exactly at the buffer's end does not scroll it.
            if (s.cursor_row < s.buffer_rows)
                ++s.cursor_row;
            else
                s.pending_scroll = true;
        }
    }
    s.cursor_dirty = true;
}

bool console_read_row(Console& console, int row, int column, int count,
                      std::vector<platform::Cell>& cells) {
    // The cells are sized to count before any check, so parts off the buffer keep their default
    // values.
    cells.assign(static_cast<std::size_t>(std::max(count, 0)), platform::Cell{});
    if (!usable(console)) return false;
    const ScreenState& s = console.screen;
    if (count < 1 || row < 1 || row > s.buffer_rows) return true;
    const int first = std::max(column, 1);
    // The sum is taken in long long so that a large column plus count cannot overflow int.
    const long long wanted_last = static_cast<long long>(column) + count - 1;
    const int last = static_cast<int>(std::min<long long>(wanted_last, s.buffer_columns));
    if (first > last) return true;
    // The read lands at the on-buffer part's offset: column -2 with count 6 reads columns 1 to 3
    // into cells 3 to 5.
    return platform::console_read_cells(s.link, row - 1, first - 1,
                                        &cells[static_cast<std::size_t>(first - column)],
                                        last - first + 1);
}

void console_put_row(Console& console, int row, int column,
                     const std::vector<platform::Cell>& cells) {
    if (!usable(console) || cells.empty()) return;
    const ScreenState& s = console.screen;
    if (row < 1 || row > s.buffer_rows) return;
    const long long wanted_last =
        static_cast<long long>(column) + static_cast<long long>(cells.size()) - 1;
    const int first = std::max(column, 1);
    const int last = static_cast<int>(std::min<long long>(wanted_last, s.buffer_columns));
    if (first > last) return;
    // The source starts at the first on-buffer cell, so cells that fall left of column 1 are
    // skipped.
    const platform::Cell* const from = &cells[static_cast<std::size_t>(first - column)];
    if (!platform::console_write_cells(s.link, row - 1, first - 1, from, last - first + 1))
        platform::console_write_cells(s.link, row - 1, first - 1, from, last - first + 1);
}

void console_bell(Console& console) {
    if (usable(console)) platform::console_bell(console.screen.link);
}

int console_cursor_row(const Console& console) { return console.screen.cursor_row; }

int console_cursor_column(const Console& console) { return console.screen.cursor_column; }

WindowSize console_window_size(const Console& console) {
    if (!usable(console)) return {};
    // Sizes above the int16 range are capped: a 40000-column window reports 32767.
    const auto limit = [](int value) { return static_cast<std::int16_t>(std::min(value, 32767)); };
    return {limit(console.screen.window_rows), limit(console.screen.window_columns)};
}

}  // namespace console
