// The stack of saved screen regions in WinPush.tmp, shared with the suite's
// other programs.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace console {

// Saves a screen region, the cursor and the previous window in console.saved
// and as the top record of WinPush.tmp, and makes the region the active
// window; true when the window is open. Refused, changing nothing, when a
// corner lies off the console or above 99, the corners are inverted, or the
// region's cells cannot be read. On a stack file whose top does not hold
// together, or one that cannot be written, it writes nothing there but still
// saves, opens and counts the window.
bool push_window(Console& console, const std::string& temp_dir, int top, int left, int bottom,
                 int right);
// Restores the screen region, the cursor and the previous window that the
// innermost open push of this run saved in memory, whatever the file holds;
// then takes that push's record off WinPush.tmp only when the file's top
// record is exactly the one it wrote, where it wrote it (deleting the file
// when the stack is then empty); otherwise no byte of the file changes.
// Does nothing while no push of this run is open.
void pop_window(Console& console, const std::string& temp_dir);

}  // namespace console
