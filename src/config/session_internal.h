// The steps of load_session_context that its tests reach one by one: the
// directory normalisation and the colour text.
#pragma once

#include <string>

#include "config/session.h"

namespace config {

// The colour text used when VeskTerm.ini gives none.
constexpr const char* default_colour_text = "15000700000700070007";

// Appends a backslash unless the directory is empty or ends in ":" or "\".
std::string normalise_directory(const std::string& dir);
// Fills the colour table from a colour text of 20 digits, two per number;
// missing pairs are 0.
ColourTable parse_colour_text(const std::string& text);

}  // namespace config
