// The status box's progress text on its own, for its tests.
#pragma once

#include <cstdint>
#include <string>

#include "console/status_box.h"

namespace console {

// The progress text: pages right-aligned in 5, " / ", lines right-aligned in 3.
std::string progress_text(std::int16_t pages, std::int16_t lines);

}  // namespace console
