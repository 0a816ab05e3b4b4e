// The session context: directories, report title, operator and colours, read
// once at start-up from the environment, Sessio.ini and VeskTerm.ini.
//
// Layer: config (the INI reader, the session context and the run options),
// below hta and console. It may include fsutil, text and platform.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace config {

// Console colours of the terminal: entries 0-4, element 0 the foreground and
// element 1 the background colour number.
using ColourTable = std::array<std::array<std::int16_t, 2>, 5>;

struct SessionContext {
    std::string temp_dir;       // ZALTMP, normalised; terminal_dir when empty
    std::string exe_dir;        // ZALEXE exactly as given
    std::string terminal_dir;   // Sessio.ini [Terminal] Dir, else TERM; normalised
    std::string title;          // " " + [Menu] Titol + " "
    std::string operator_name;  // [Menu] Operador
    ColourTable colours{};
};

// Fills the session context.
void load_session_context(SessionContext& session);

}  // namespace config
