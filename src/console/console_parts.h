// What the console's own parts keep in the Console record between their
// calls: the active window that the window stack sets, the status box's memo
// of its progress text and the window stack's pushes of this run. Only those
// parts read them; console.h includes this header because the Console holds
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace console {

// The corners of the active window and the count of windows this run opened.
struct ActiveWindow {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;
    std::int16_t open_count = 0;
};

// One progress text of the status box: the counts it shows, its length, and
// the place and colour of its write. The text follows from the counts alone.
struct ProgressText {
    std::int16_t pages = 0, lines = 0;
    int length = 0;  // characters of the text
    int row = 0, column = 0;
    std::uint16_t attribute = 0;
};

// The status box's progress text between refreshes: the last text written,
// whether that write stayed on its row (no wrap, no scroll: its cells still
// hold it), the clock at that write, and the latest text that was recorded
// but not written yet.
struct ProgressMemo {
    bool written = false;  // a text was written since the box opened: shown holds it
    bool kept = false;     // that write stayed on its row
    ProgressText shown;
    std::uint64_t written_at = 0;  // platform::monotonic_ms at that write
    // New line counts of the latest page are recorded without reading the
    // clock in a quiet stretch: after a read that found the last write
    // recent, up to clock_stride lines on. The stride is 1 while the clock
    // moves between reads and doubles, up to 16, while it stands still.
    std::uint64_t clock_seen = 0;  // what the last read gave
    int clock_stride = 1;
    int quiet_below = 0;   // the stretch's end: line counts below it are in (0: no stretch)
    bool waiting = false;  // recorded holds a text not written yet
    ProgressText recorded;
    // The last refresh left the cursor behind the latest text, which stands
    // where window_cell aims (both coordinates on the buffer); with the
    // cursor, the colour and the active window as that refresh left them,
    // the next text goes to the same place.
    bool resting = false;
    int rest_row = 0, rest_column = 0;
    std::uint16_t rest_attribute = 0;
    ActiveWindow rest_window;
};

// What one push of this run saved, kept until its pop: the pop restores the
// screen, the cursor and the previous window from here, whatever became of
// WinPush.tmp, and uses the file's copy only to take its own record off.
struct SavedWindow {
    int cursor_row = 1, cursor_column = 1;
    std::int16_t previous[4] = {0, 0, 0, 0};  // top, left, bottom, right of the window before
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<platform::Cell> cells;  // row by row, as read from the console
    bool in_file = false;               // the record was written to WinPush.tmp (perhaps in part)
    std::int32_t start = 0;             // 1-based position of its first byte there
    std::string record;                 // its bytes as written
};

}  // namespace console
