// The status box: a framed box at rows 23-25, columns 34-48, showing the
// pages started and the lines written in the current page.
#pragma once

#include <cstdint>

#include "config/session.h"
#include "console/console.h"

namespace console {

// Saves the region under the box and draws the empty box with its caption.
// Where the box cannot be shown (no console, one smaller than 25 rows or 48
// columns, a region that cannot be read) nothing of it is ever written, and
// the calls below do nothing.
void open_status_box(Console& console, const config::SessionContext& session);
// Refreshes the progress text. It reaches the console at the first refresh
// after the box opens and then when at least 50 ms (platform::monotonic_ms)
// have passed since its last write; in between the counts are recorded,
// except that a text that would wrap or scroll is written at once. A
// recorded text is written before a shorter one or one at another place (of
// which it would leave cells standing) and before the box closes; a refresh
// whose text the screen already holds in place only moves the cursor. The
// clock is read at every refresh with new counts while it moves between
// them, and once in up to 16 lines while it stands still (lines come many to
// a tick): a write that is due is then up to 16 lines late. The screen and
// cursor come out as if every refresh had written, once the box is closed,
// and whenever a refresh writes; the cursor after every refresh.
void show_progress(Console& console, std::int16_t pages, std::int16_t lines);
// Tells the person at the console that the report was not printed: the
// box's interior row shows "NO IMPRÈS" in the colour of entry 4 ("U") instead
// of the counts, the bell sounds once, and the notice stands for 3 seconds
// of the monotonic clock before the call returns.
void show_notice(Console& console, const config::SessionContext& session);
// Writes the latest counts if they are still waiting, then restores the
// region, the cursor and the previous window.
void close_status_box(Console& console, const config::SessionContext& session);

}  // namespace console
