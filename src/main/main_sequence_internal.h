// The part of complete_run that its tests reach alone: the mail program's
// command line.
#pragma once

#include <string>

#include "config/run.h"

namespace config {

// The mail program's command line: exe_dir + "ZIRIDU", quoted when it holds a blank.
std::string mail_command_line(const std::string& exe_dir);

}  // namespace config
