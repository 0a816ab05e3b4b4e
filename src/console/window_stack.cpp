// The window stack in WinPush.tmp: a 4-byte little-endian end position, then
// one record per saved window, oldest first. A record holds ten two-digit
// fields (cursor, previous window, saved window), two bytes per saved cell
// (OEM character, attribute) and its own five-digit length. The file is shared
// with the suite's other programs, so a record that does not hold together is
// never trusted: nothing is read or written outside the file and the records
// below the top one are never touched.
#include <cstdint>
#include <limits>

#include "console/window_stack_internal.h"
#include "platform/platform.h"

namespace console {
namespace {

constexpr const char* stack_file_name = "WinPush.tmp";
constexpr std::int64_t header_size = 4;
constexpr std::int64_t field_bytes = 20;  // ten two-digit fields
constexpr std::int64_t length_bytes = 5;  // the record_length field
constexpr std::int32_t empty_end = 5;     // end_position of an empty stack
constexpr int largest_corner = 99;        // a two-digit field holds 0-99

// How a read of an exact count of bytes ended.
enum class ReadEnd { whole, at_end, failed };

// Reads exactly size bytes at a 0-based offset: whole, or at_end when the
// file ends first, or failed when a call fails.
ReadEnd read_exactly(platform::FileHandle file, std::int64_t offset, std::size_t size,
                     std::string& out) {
    out.assign(size, '\0');
    if (!platform::seek_file(file, offset)) return ReadEnd::failed;
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t n = platform::read_file(file, &out[done], size - done);
        if (n < 0) return ReadEnd::failed;
        if (n == 0) return ReadEnd::at_end;
        done += static_cast<std::size_t>(n);
    }
    return ReadEnd::whole;
}

// Reads exactly size bytes at a 0-based offset; false on any shortfall.
bool read_at(platform::FileHandle file, std::int64_t offset, std::size_t size, std::string& out) {
    return read_exactly(file, offset, size, out) == ReadEnd::whole;
}

// Writes the bytes at a 0-based offset; false when not all were written.
bool write_at(platform::FileHandle file, std::int64_t offset, const std::string& bytes) {
    return platform::seek_file(file, offset) &&
           platform::write_file(file, bytes.data(), bytes.size());
}

// The decimal value of count ASCII digits at pos; false when one is not a digit.
bool digits_at(const std::string& text, std::size_t pos, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The end_position held by the 4 header bytes.
std::int32_t end_position_of(const std::string& bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(value);
}

// Reads end_position from the header of a file longer than 3 bytes.
bool read_end_position(platform::FileHandle file, std::int32_t& end) {
    std::string bytes;
    if (!read_at(file, 0, header_size, bytes)) return false;
    end = end_position_of(bytes);
    return true;
}

// The 4 header bytes holding end_position.
std::string end_position_bytes(std::int32_t end) {
    const auto value = static_cast<std::uint32_t>(end);
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// True when the topmost record, ending before position end, holds together:
// it lies wholly inside the file behind the header, its fields are digits,
// and its length agrees with its corners. Read in one call once its length
// is known.
bool top_record_holds(platform::FileHandle file, std::int64_t file_length, std::int32_t end) {
    const std::int64_t end_offset = static_cast<std::int64_t>(end) - 1;  // first byte behind
    if (end_offset > file_length || end_offset < header_size + field_bytes + 2 + length_bytes)
        return false;
    std::string length_field;
    int length = 0;
    if (!read_at(file, end_offset - length_bytes, length_bytes, length_field) ||
        !digits_at(length_field, 0, length_bytes, length))
        return false;
    const std::int64_t start_offset = end_offset - length;
    if (start_offset < header_size) return false;
    std::string bytes;
    if (!read_at(file, start_offset, static_cast<std::size_t>(length), bytes)) return false;
    int fields[10];
    for (std::size_t i = 0; i < 10; ++i)
        if (!digits_at(bytes, 2 * i, 2, fields[i])) return false;
    const long long rows = fields[8] - fields[6] + 1;     // bottom - top + 1
    const long long columns = fields[9] - fields[7] + 1;  // right - left + 1
    return rows >= 1 && columns >= 1 && length == field_bytes + length_bytes + 2 * rows * columns;
}

// Where the cursor stands after a write of one character into (row, column).
void place_behind_cell(Console& console, int row, int column) {
    const ScreenState& s = console.screen;
    if (row < 1 || row > s.buffer_rows || column < 1 || column > s.buffer_columns) return;
    if (column < s.buffer_columns)
        console_place_cursor(console, row, column + 1);
    else if (row < s.buffer_rows)
        console_place_cursor(console, row + 1, 1);
    else
        console_place_cursor(console, row, 1);
}

// Writes the saved cells back where they were read, row by row, and leaves
// the cursor and colour as restoring them cell by cell would: the colour of
// the last cell, the cursor behind it.
void restore_cells(Console& console, const SavedWindow& saved) {
    const std::size_t columns = static_cast<std::size_t>(saved.right - saved.left + 1);
    std::vector<platform::Cell> row_cells(columns);
    std::size_t next = 0;
    for (int row = saved.top; row <= saved.bottom; ++row, next += columns) {
        row_cells.assign(saved.cells.begin() + static_cast<std::ptrdiff_t>(next),
                         saved.cells.begin() + static_cast<std::ptrdiff_t>(next + columns));
        console_put_row(console, row, saved.left, row_cells);
    }
    const int attribute = saved.cells.back().attribute & 0xFF;
    console_set_colour(console, attribute % 16, attribute / 16);
    place_behind_cell(console, saved.bottom, saved.right);
}

// What a push saves: the cursor, the previous window, the new corners and
// the region's cells, read once; false when the console could not give them.
bool save_region(Console& console, int top, int left, int bottom, int right, SavedWindow& saved) {
    saved.cursor_row = console_cursor_row(console);
    saved.cursor_column = console_cursor_column(console);
    const ActiveWindow& w = console.window;
    saved.previous[0] = w.top;
    saved.previous[1] = w.left;
    saved.previous[2] = w.bottom;
    saved.previous[3] = w.right;
    saved.top = top;
    saved.left = left;
    saved.bottom = bottom;
    saved.right = right;
    const int columns = right - left + 1;
    std::vector<platform::Cell> cells;
    for (int row = top; row <= bottom; ++row) {
        if (!console_read_row(console, row, left, columns, cells)) return false;
        saved.cells.insert(saved.cells.end(), cells.begin(), cells.end());
    }
    return true;
}

// The character bytes of the saved cells as the file keeps them: each the
// OEM byte of its character ("?" where the code page lacks it, or where the
// conversion fails).
std::string oem_cell_bytes(const std::vector<platform::Cell>& cells) {
    std::u16string units;
    for (const platform::Cell& cell : cells) units += cell.ch;
    std::string bytes;
    if (!platform::utf16_to_oem(units, bytes) || bytes.size() != units.size())
        bytes.assign(units.size(), '?');
    return bytes;
}

// The record of a push as the file keeps it: cursor, previous window, new
// window, cells, length.
std::string build_record(const SavedWindow& saved) {
    std::string record;
    for (long long value :
         {static_cast<long long>(saved.cursor_row), static_cast<long long>(saved.cursor_column),
          static_cast<long long>(saved.previous[0]), static_cast<long long>(saved.previous[1]),
          static_cast<long long>(saved.previous[2]), static_cast<long long>(saved.previous[3]),
          static_cast<long long>(saved.top), static_cast<long long>(saved.left),
          static_cast<long long>(saved.bottom), static_cast<long long>(saved.right)})
        record += zero_padded(value, 2);
    const std::string bytes = oem_cell_bytes(saved.cells);
    for (std::size_t i = 0; i < saved.cells.size(); ++i) {
        record += bytes[i];
        record += static_cast<char>(saved.cells[i].attribute & 0xFF);
    }
    record += zero_padded(static_cast<long long>(record.size()) + length_bytes, 5);
    return record;
}

// Writes the header, once more if the first attempt fails: a failure of a
// moment must not leave the stack pointing at the wrong record.
bool write_header(platform::FileHandle file, std::int32_t end) {
    const std::string bytes = end_position_bytes(end);
    return write_at(file, 0, bytes) || write_at(file, 0, bytes);
}

// Writes a push's record onto the top of the stack file, when the stack there
// holds together; notes in saved where and what it wrote.
void write_record(const std::string& path, SavedWindow& saved) {
    const platform::FileHandle file = platform::open_read_write(path);
    if (file == platform::no_file) return;
    const std::int64_t file_length = platform::file_size(file);
    std::int32_t end = empty_end;
    bool writable = file_length >= 0;
    if (writable && file_length > 3) {
        writable = read_end_position(file, end) &&
                   (end == empty_end || top_record_holds(file, file_length, end));
    }
    const std::string record = build_record(saved);
    const std::int64_t new_end =
        static_cast<std::int64_t>(end) + static_cast<std::int64_t>(record.size());
    if (new_end > std::numeric_limits<std::int32_t>::max()) writable = false;
    // From here on the file may hold the record, whole or in part, or be
    // one this push created: the pop looks at what is there before it takes
    // anything off or removes the file.
    saved.in_file = true;
    saved.start = end;
    saved.record = record;
    if (writable && write_at(file, end - 1, record))
        write_header(file, static_cast<std::int32_t>(new_end));
    platform::close_file(file);
}

// What one attempt to take a record off the stack file came to.
enum class Removal { done, left, failed };

// Deletes the stack file, once more if the first attempt fails.
bool delete_stack_file(const std::string& path) {
    return platform::delete_file(path) || platform::delete_file(path);
}

// One attempt of remove_record; failed when a call failed before the file's
// top record could be compared or the header rewritten. It needs no size of
// the file: a read that meets the file's end says as much.
Removal try_remove(const std::string& path, const SavedWindow& saved) {
    const platform::FileHandle file = platform::open_existing_read_write(path);
    if (file == platform::no_file) return Removal::failed;
    std::string bytes;
    const ReadEnd header = read_exactly(file, 0, header_size, bytes);
    if (header == ReadEnd::failed) {
        platform::close_file(file);
        return Removal::failed;
    }
    const std::int32_t end = header == ReadEnd::whole ? end_position_of(bytes) : 0;
    if (header == ReadEnd::at_end || end < empty_end + 1) {
        // The file holds no stack (no header, or no record): when this run's
        // record was its first, it goes as an emptied stack does.
        platform::close_file(file);
        if (saved.start == empty_end && !delete_stack_file(path)) return Removal::failed;
        return Removal::done;
    }
    const std::int64_t own_end =
        static_cast<std::int64_t>(saved.start) + static_cast<std::int64_t>(saved.record.size());
    if (end != own_end) {
        platform::close_file(file);
        return Removal::left;
    }
    const ReadEnd own = read_exactly(file, saved.start - 1, saved.record.size(), bytes);
    if (own != ReadEnd::whole || bytes != saved.record) {
        platform::close_file(file);
        return own == ReadEnd::failed ? Removal::failed : Removal::left;
    }
    const bool written = write_header(file, saved.start);
    platform::close_file(file);
    if (!written) return Removal::failed;
    if (saved.start < empty_end + 1) delete_stack_file(path);
    return Removal::done;
}

// Takes this run's record off the stack file, but only when the file's top
// record is exactly the one it wrote, where it wrote it; otherwise it
// changes no byte. A file that holds no stack at all (no header, or an end
// below the first record) is removed when this run's record was its first,
// as an emptied stack is. A failure of a moment is tried once more, so that
// it does not leave this run's record on top of another program's.
void remove_record(const std::string& path, const SavedWindow& saved) {
    if (try_remove(path, saved) == Removal::failed) try_remove(path, saved);
}

}  // namespace

std::string zero_padded(long long value, int width) {
    if (width <= 0) return {};
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::string digits =
        std::string(static_cast<std::size_t>(width), '0') + std::to_string(magnitude);
    return digits.substr(digits.size() - static_cast<std::size_t>(width));
}

bool push_window(Console& console, const std::string& temp_dir, int top, int left, int bottom,
                 int right) {
    const int rows = console_rows(console);
    const int columns = console_columns(console);
    if (top < 1 || top > rows || left < 1 || left > columns || bottom < 1 || bottom > rows ||
        right < 1 || right > columns)
        return false;
    // A window the record cannot describe would never pop again and would
    // block the stack for every later push: it is refused like a corner off
    // the console.
    if (top > bottom || left > right || bottom > largest_corner || right > largest_corner)
        return false;
    // A region that could not be read could not be given back: nothing may
    // be drawn over it.
    SavedWindow saved;
    if (!save_region(console, top, left, bottom, right, saved)) return false;
    write_record(temp_dir + stack_file_name, saved);
    console.saved.push_back(std::move(saved));

    ActiveWindow& w = console.window;
    w.top = static_cast<std::int16_t>(top);
    w.left = static_cast<std::int16_t>(left);
    w.bottom = static_cast<std::int16_t>(bottom);
    w.right = static_cast<std::int16_t>(right);
    if (w.open_count < std::numeric_limits<std::int16_t>::max()) ++w.open_count;
    return true;
}

void pop_window(Console& console, const std::string& temp_dir) {
    if (!console.saved.empty()) {
        const SavedWindow saved = std::move(console.saved.back());
        console.saved.pop_back();
        ActiveWindow& w = console.window;
        if (w.open_count > 0) --w.open_count;
        w.top = saved.previous[0];
        w.left = saved.previous[1];
        w.bottom = saved.previous[2];
        w.right = saved.previous[3];
        restore_cells(console, saved);
        console_place_cursor(console, saved.cursor_row, saved.cursor_column);
        // The screen is back before the file is touched at all.
        console_flush(console);
        if (saved.in_file) remove_record(temp_dir + stack_file_name, saved);
    }
    console_flush(console);
}

}  // namespace console
