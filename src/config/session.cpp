// Start-up: the session context from the environment, Sessio.ini and VeskTerm.ini.
#include "config/ini.h"
#include "config/session_internal.h"
#include "platform/platform.h"
#include "text/text_rules.h"

namespace config {

// Each entry's pair k is read from the two characters at 4*e + 2*k by the number rule; positions
// past the text give 0, so "0107" yields entry 0 = {1, 7} and zeros for every later entry.
ColourTable parse_colour_text(const std::string& colour_text) {
    ColourTable table{};
    for (std::size_t e = 0; e < table.size(); ++e) {
        for (std::size_t k = 0; k < 2; ++k) {
            std::size_t at = 4 * e + 2 * k;
            table[e][k] = at < colour_text.size()
                              ? text::to_int16(text::parse_number(colour_text.substr(at, 2)))
                              : 0;
        }
    }
    return table;
}

void load_session_context(SessionContext& session) {
    session.exe_dir = platform::get_env("ZALEXE");
    session.temp_dir = text::with_final_separator(platform::get_env("ZALTMP"), false);

    const std::string session_file = session.temp_dir + "Sessio.ini";
    // The title is padded with one space on each side, even when Titol is missing.
    session.title = " " + read_ini_value(session_file, "Menu", "Titol") + " ";
    session.operator_name = read_ini_value(session_file, "Menu", "Operador");
    session.terminal_dir = read_ini_value(session_file, "Terminal", "Dir");
    if (session.terminal_dir.empty()) session.terminal_dir = platform::get_env("TERM");
    session.terminal_dir = text::with_final_separator(session.terminal_dir, false);
    // This fallback runs only after terminal_dir is settled, so Sessio.ini was read with the empty
    // temp_dir and only VeskTerm.ini follows the fallback.
    if (session.temp_dir.empty()) session.temp_dir = session.terminal_dir;

    const std::string settings_file = session.temp_dir + "VeskTerm.ini";
    // A missing or non-numeric Seleccio gives 0, so the key looked up is "Col0".
    std::int16_t selection =
        text::to_int16(text::parse_number(read_ini_value(settings_file, "Pantalla", "Seleccio")));
    std::string colour_text =
        read_ini_value(settings_file, "Pantalla", "Col" + std::to_string(selection));
    // An empty or missing colour key falls back to default_colour_text.
    if (colour_text.empty()) colour_text = default_colour_text;
    session.colours = parse_colour_text(colour_text);
}

}  // namespace config
