// What the console's own parts keep in the Console record between their
// calls: the status box's memo of its last progress write and the window
// stack's pushes of this run. Only those parts read them; console.h includes
// this header because the Console holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace console {

// The status box's last write of its progress text: the counts it showed,
// where, in which colour, and whether it stayed on its row (no wrap, no
// scroll). The text follows from the counts alone, so the same counts at the
// same place would write the same cells again.
struct ProgressMemo {
    bool kept = false;  // the last write stayed on its row: the fields below hold it
    std::int16_t pages = 0, lines = 0;
    int length = 0;  // characters of the text
    int row = 0, column = 0;
    std::uint16_t attribute = 0;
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
