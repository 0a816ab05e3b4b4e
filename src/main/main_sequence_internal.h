// The steps of the main sequence that its tests reach alone: the two
// hand-offs' command lines and the hand-off of the finished document.
#pragma once

#include <string>

#include "config/run_options.h"
#include "hta/document.h"
#include "main/main_sequence.h"

namespace mainseq {

// The mail program's command line: exe_dir + "ZIRIDU", quoted when it holds a blank.
std::string mail_command_line(const std::string& exe_dir);
// The hand-off command line: COMSPEC + " /C RERADA " + path, the path in double quotes
// when it holds a blank or any of & | < > ^ , ; = ( ).
std::string handoff_command_line(const std::string& comspec, const std::string& path);
// Hands the closed document to RERADA through COMSPEC and waits until that
// ends, when the document is to be shown and a page was started; otherwise
// does nothing. The file need not exist.
void hand_off_document(const config::RunOptions& options, const hta::HtaDocument& document);

}  // namespace mainseq
