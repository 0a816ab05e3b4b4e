// The main sequence of a run: start-up, run options, the print file, the
// hand-off of the finished document to RERADA, the completion with the mail
// hand-off to ZIRIDU, and the one way the system starts another program.
//
// Layer: the top of src/. It may include every folder below it: printfile,
// hta, console, config, fsutil, text and platform; nothing includes it but
// the program's entry (main.cpp) and the tests. Its namespace is mainseq, as
// main names the program's entry function.
#pragma once

#include <cstdint>
#include <string>

#include "config/run_options.h"
#include "config/session.h"

namespace mainseq {

// Runs ZIRIDU from the programs directory when mail delivery is on, and
// waits for it. Called once, after the document is closed and handed off.
void complete_run(const config::SessionContext& session, const config::RunOptions& options);
// The one way the system starts another program: platform::run_process,
// with the command line passed whole.
std::int32_t run_and_wait(const std::string& command_line);
// The whole run, in order; returns the process exit code, always 0.
int run_main();

}  // namespace mainseq
