// The status box: pages started and lines of the current page, in a framed
// box at rows 23-25, columns 34-48, over a saved screen region. The progress
// text is formatted in place and written only when writing it would change
// the screen.
#include <cstring>

#include "console/status_box_internal.h"
#include "console/window_stack.h"

namespace console {
namespace {

// The longest progress text: "-32768 / -32768".
constexpr std::size_t progress_capacity = 16;

// Puts a number right-aligned in a field of width characters at out, which
// holds blanks already; a longer number is kept whole. The count of
// characters the field takes.
std::size_t put_right_aligned(char* out, std::int16_t value, std::size_t width) {
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    std::size_t length = value < 0 ? 2 : 1;  // the sign and the last digit
    for (unsigned rest = magnitude / 10; rest != 0; rest /= 10) ++length;
    const std::size_t total = length < width ? width : length;
    char* p = out + total;  // filled from the right end
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    return total;
}

// Puts the progress text at out (room for progress_capacity characters); its length.
std::size_t put_progress_text(char* out, std::int16_t pages, std::int16_t lines) {
    std::memset(out, ' ', progress_capacity);
    std::size_t at = put_right_aligned(out, pages, 5);
    std::memcpy(out + at, " / ", 3);
    at += 3;
    return at + put_right_aligned(out + at, lines, 3);
}

}  // namespace

std::string progress_text(std::int16_t pages, std::int16_t lines) {
    char text[progress_capacity];
    return std::string(text, put_progress_text(text, pages, lines));
}

void open_status_box(Console& console, const config::SessionContext& session) {
    console.progress = ProgressMemo{};
    push_window(console, session.temp_dir, 23, 34, 25, 48);
    set_colour(console, session.colours, "+rn");
    draw_frame(console, 1);
    locate_in_window(console, 0, 2);
    console_write(console, "  PAG / LIN");
    set_colour(console, session.colours, "-");
}

// Rewrites the progress text. When the last write showed the same counts at
// the same place in the same colour and stayed on its row, the cells already
// hold this text: only the cursor is moved to where the write would leave it.
void show_progress(Console& console, std::int16_t pages, std::int16_t lines) {
    locate_in_window(console, 1, 2);
    const ScreenState& s = console.screen;
    const int row = s.cursor_row, column = s.cursor_column;
    ProgressMemo& memo = console.progress;
    if (memo.kept && memo.pages == pages && memo.lines == lines && memo.row == row &&
        memo.column == column && memo.attribute == s.attribute) {
        console_place_cursor(console, row, column + memo.length);
        return;
    }
    char text[progress_capacity];
    const std::size_t length = put_progress_text(text, pages, lines);
    console_write(console, std::string_view(text, length));
    memo.kept = s.cursor_row == row && s.cursor_column == column + static_cast<int>(length) &&
                !s.pending_scroll;
    memo.pages = pages;
    memo.lines = lines;
    memo.length = static_cast<int>(length);
    memo.row = row;
    memo.column = column;
    memo.attribute = s.attribute;
}

void close_status_box(Console& console, const config::SessionContext& session) {
    console.progress = ProgressMemo{};
    pop_window(console, session.temp_dir);
}

}  // namespace console
