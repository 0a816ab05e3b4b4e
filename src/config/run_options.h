// The run options, read once from ZalPrint.ini and ZALPRINT.INI.
#pragma once

#include <cstdint>
#include <string>

#include "config/session.h"

namespace config {

struct RunOptions {
    bool show_document = true;    // ZalPrint.ini [Opcions] Mostrar is not "N"
    std::string output_dir;       // [Opcions] Directori, else temp_dir
    std::string keywords;         // [Opcions] Keywords
    std::int16_t by_mail = 0;     // ZALPRINT.INI [Entrada] PerCorreu
    std::int16_t print_also = 0;  // ZALPRINT.INI [Entrada] PrtTambe
};

// Fills the run options from the two option files and creates every missing
// directory along a configured output directory. Missing files or keys give
// the defaults above, with output_dir = temp_dir.
void read_run_options(const SessionContext& session, RunOptions& options);

}  // namespace config
