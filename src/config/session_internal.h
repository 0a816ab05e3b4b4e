// The step of load_session_context that its tests reach alone: the colour
// text.
#pragma once

#include <string>

#include "config/session.h"

namespace config {

// The colour text used when VeskTerm.ini gives none.
constexpr const char* default_colour_text = "15000700000700070007";

// Fills the colour table from a colour text of 20 digits, two per number;
// missing pairs are 0.
ColourTable parse_colour_text(const std::string& text);

}  // namespace config
