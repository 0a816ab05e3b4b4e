// The status box over a saved screen region; its refreshes follow the policy
// told in status_box.h. The progress text is formatted in place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/status_box_internal.h"
#include "console/window_stack.h"

namespace console {
namespace {

// The longest progress text: "-32768 / -32768".
constexpr std::size_t progress_capacity = 16;

// What the box's interior row says when a report was not printed: "NO IMPRÈS"
// (È is 0xD4 in the OEM code page), in the thirteen columns of the row.
constexpr const char* lost_report_notice = "  NO IMPR\xD4S  ";
// How long the notice stands before the box is closed.
constexpr std::uint64_t notice_ms = 3000;

// The characters a number takes in a field of width characters: its sign and
// digits, or the field's width when they are fewer.
std::size_t field_length(std::int16_t value, std::size_t width) {
    const unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const std::size_t length = (value < 0 ? 1 : 0) + (magnitude < 10      ? 1
                                                      : magnitude < 100   ? 2
                                                      : magnitude < 1000  ? 3
                                                      : magnitude < 10000 ? 4
                                                                          : 5);
    return length < width ? width : length;
}

// The length of the progress text of these counts.
int progress_length(std::int16_t pages, std::int16_t lines) {
    return static_cast<int>(field_length(pages, 5) + 3 + field_length(lines, 3));
}

// Puts a number right-aligned in a field of width characters at out, which
// holds blanks already; a longer number is kept whole. The count of
// characters the field takes.
std::size_t put_right_aligned(char* out, std::int16_t value, std::size_t width) {
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const std::size_t total = field_length(value, width);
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

// The shortest time between two writes of the progress text: people read a
// counter a few times a second, and a console write under wine costs a round
// trip between processes.
constexpr std::uint64_t progress_interval_ms = 50;

// The most lines recorded between two reads of the clock.
constexpr int longest_clock_stride = 16;

// The length of the text of pages 0 to 32,767 and 0 to 999 lines, which a
// report's counts keep for page after page.
constexpr int plain_length = 11;
constexpr int plain_lines_end = 1000;

// True when two texts would write the same cells: the same counts at the same
// place in the same colour.
bool same_text(const ProgressText& a, const ProgressText& b) {
    return a.pages == b.pages && a.lines == b.lines && a.row == b.row && a.column == b.column &&
           a.attribute == b.attribute;
}

// True when writing later over earlier's cells leaves nothing of earlier on the
// screen: the same place, and at least as long.
bool covers(const ProgressText& later, const ProgressText& earlier) {
    return later.row == earlier.row && later.column == earlier.column &&
           later.length >= earlier.length;
}

// Notes that the cursor rests behind the latest text, with the colour and
// the active window of now.
void rest(Console& console) {
    ProgressMemo& memo = console.progress;
    memo.resting = true;
    memo.rest_row = console.screen.cursor_row;
    memo.rest_column = console.screen.cursor_column;
    memo.rest_attribute = console.screen.attribute;
    memo.rest_window = console.window;
}

// True when two active windows are the same: corners and count. The four
// corners lie together at the start, so they are compared as one 64-bit
// word (field by field, the window took a third of the resting test).
bool same_window(const ActiveWindow& a, const ActiveWindow& b) {
    static_assert(offsetof(ActiveWindow, right) == 3 * sizeof(std::int16_t));
    std::uint64_t corners_a, corners_b;
    std::memcpy(&corners_a, &a, sizeof corners_a);
    std::memcpy(&corners_b, &b, sizeof corners_b);
    return corners_a == corners_b && a.open_count == b.open_count;
}

// True when the cursor, the colour and the active window are as rest noted them.
bool still_resting(const Console& console) {
    const ProgressMemo& memo = console.progress;
    const ScreenState& s = console.screen;
    return s.cursor_column == memo.rest_column && s.cursor_row == memo.rest_row &&
           s.attribute == memo.rest_attribute && !s.pending_scroll &&
           same_window(console.window, memo.rest_window);
}

// Writes the waiting text at its own place in its own colour. It fits its
// row, so the write neither wraps nor scrolls; the cursor, the current colour
// and the pending scroll are left as they were.
void write_waiting(Console& console) {
    ProgressMemo& memo = console.progress;
    const ProgressText& t = memo.recorded;
    ScreenState& s = console.screen;
    const int row = s.cursor_row, column = s.cursor_column;
    const bool pending_scroll = s.pending_scroll, cursor_dirty = s.cursor_dirty;
    const std::uint16_t attribute = s.attribute;
    const bool attribute_dirty = s.attribute_dirty;
    s.cursor_row = t.row;
    s.cursor_column = t.column;
    s.pending_scroll = false;
    s.attribute = t.attribute;
    char text[progress_capacity];
    console_write(console, std::string_view(text, put_progress_text(text, t.pages, t.lines)));
    s.cursor_row = row;
    s.cursor_column = column;
    s.pending_scroll = pending_scroll;
    s.cursor_dirty = cursor_dirty;
    s.attribute = attribute;
    s.attribute_dirty = attribute_dirty;
    memo.shown = t;
    memo.kept = true;
    memo.written = true;
    memo.waiting = false;
}

// A refresh that places the text anew: after the box opened, after anything
// moved the cursor, the colour or the window, and whenever the text is due
// or changes its length.
void refresh_placed(Console& console, std::int16_t pages, std::int16_t lines) {
    ScreenState& s = console.screen;
    ProgressMemo& memo = console.progress;
    memo.resting = false;
    memo.quiet_below = 0;
    const CellPosition cell = window_cell(console, 1, 2);
    console_place_cursor(console, cell.row, cell.column);
    const ProgressText next{pages,        lines,           progress_length(pages, lines),
                            s.cursor_row, s.cursor_column, s.attribute};
    // The cursor took the aimed cell: a later refresh may find the text's place resting.
    const bool placed = next.row == cell.row && next.column == cell.column;
    if (memo.waiting && !covers(next, memo.recorded)) write_waiting(console);
    if (memo.written && memo.kept && same_text(memo.shown, next)) {
        memo.waiting = false;  // covered by next, whose cells the screen holds
        console_place_cursor(console, next.row, next.column + next.length);
        if (placed) rest(console);
        return;
    }
    const bool fits = next.column + next.length <= s.buffer_columns;
    const std::uint64_t now = platform::monotonic_ms();
    if (memo.written && fits && now - memo.written_at < progress_interval_ms) {
        memo.recorded = next;
        memo.waiting = true;
        console_place_cursor(console, next.row, next.column + next.length);
        if (placed) rest(console);
        return;
    }
    char text[progress_capacity];
    console_write(console, std::string_view(text, put_progress_text(text, pages, lines)));
    memo.kept = s.cursor_row == next.row && s.cursor_column == next.column + next.length &&
                !s.pending_scroll;
    memo.written = true;
    memo.shown = next;
    memo.written_at = now;
    memo.waiting = false;
    if (placed && memo.kept) rest(console);
}

// Records new counts behind the latest text, which they leave in place.
void record_counts(Console& console, std::int16_t pages, std::int16_t lines, int length) {
    ProgressMemo& memo = console.progress;
    const ProgressText& latest = memo.waiting ? memo.recorded : memo.shown;
    memo.recorded = {pages, lines, length, latest.row, latest.column, latest.attribute};
    memo.waiting = true;
    console.screen.cursor_column = memo.recorded.column + length;
    console.screen.cursor_dirty = true;
    memo.rest_column = console.screen.cursor_column;
}

// A resting refresh with new counts outside the quiet stretch: they are
// recorded while the last write is recent and the text neither shrinks nor
// leaves its row, and a quiet stretch begins (ProgressMemo); otherwise the
// text is placed anew.
void refresh_counts(Console& console, std::int16_t pages, std::int16_t lines) {
    ProgressMemo& memo = console.progress;
    memo.quiet_below = 0;
    const ProgressText& latest = memo.waiting ? memo.recorded : memo.shown;
    const int length = progress_length(pages, lines);
    if (length >= latest.length && latest.column + length <= console.screen.buffer_columns) {
        const std::uint64_t now = platform::monotonic_ms();
        memo.clock_stride =
            now == memo.clock_seen ? std::min(memo.clock_stride * 2, longest_clock_stride) : 1;
        memo.clock_seen = now;
        if (now - memo.written_at < progress_interval_ms) {
            record_counts(console, pages, lines, length);
            if (pages >= 0 && lines >= 0 && length == plain_length)
                memo.quiet_below = std::min(lines + memo.clock_stride, plain_lines_end);
            return;
        }
    }
    refresh_placed(console, pages, lines);
}

}  // namespace

std::string progress_text(std::int16_t pages, std::int16_t lines) {
    char text[progress_capacity];
    return std::string(text, put_progress_text(text, pages, lines));
}

// On a console too small for the box, or one whose region could not be
// read, nothing of the box is written: the caller's screen is left as it is.
void open_status_box(Console& console, const config::SessionContext& session) {
    console.progress = ProgressMemo{};
    console.status_box_shown = push_window(console, session.temp_dir, 23, 34, 25, 48);
    if (!console.status_box_shown) return;
    set_colour(console, session.colours, "+rn");
    draw_frame(console, 1);
    locate_in_window(console, 0, 2);
    console_write(console, "  PAG / LIN");
    set_colour(console, session.colours, "-");
}

// Most refreshes rest: nothing moved the cursor, the colour or the window
// since the last one, and the counts are the same or a new line count falls
// in the quiet stretch, recorded with a few stores. The others are handed to
// refresh_counts and refresh_placed.
void show_progress(Console& console, std::int16_t pages, std::int16_t lines) {
    const ProgressMemo& memo = console.progress;
    if (memo.resting && still_resting(console)) {
        const ProgressText& latest = memo.waiting ? memo.recorded : memo.shown;
        if (latest.pages != pages) {
            refresh_counts(console, pages, lines);
        } else if (latest.lines != lines) {
            // The stretch lies within the plain length's counts: the text keeps its length.
            if (lines >= 0 && lines < memo.quiet_below)
                record_counts(console, pages, lines, plain_length);
            else
                refresh_counts(console, pages, lines);
        }
        return;
    }
    if (console.status_box_shown) refresh_placed(console, pages, lines);
}

void show_notice(Console& console, const config::SessionContext& session) {
    if (!console.status_box_shown) return;
    console.progress.waiting = false;  // the notice takes the counts' place
    // The whole interior row, with the frame's sides that a long text may
    // have written over.
    locate_in_window(console, 1, 0);
    set_colour(console, session.colours, "+rn");
    console_write(console, "\xB3");
    set_colour(console, session.colours, "+u");
    console_write(console, lost_report_notice);
    set_colour(console, session.colours, "-");
    console_write(console, "\xB3");
    set_colour(console, session.colours, "-");
    console_flush(console);
    console_bell(console);
    const std::uint64_t start = platform::monotonic_ms();
    for (std::uint64_t held = 0; held < notice_ms; held = platform::monotonic_ms() - start)
        platform::sleep_ms(notice_ms - held);
}

void close_status_box(Console& console, const config::SessionContext& session) {
    if (!console.status_box_shown) return;
    if (console.progress.waiting) write_waiting(console);
    console.progress = ProgressMemo{};
    console.status_box_shown = false;
    pop_window(console, session.temp_dir);
}

}  // namespace console
