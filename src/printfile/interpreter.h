// The print-file interpreter: reads zalprint.tmp line by line and drives the
// document writer and the status box.
//
// Layer: printfile, below the main sequence. It may include hta, console,
// config, fsutil, text and platform.
#pragma once

#include "config/run_options.h"
#include "config/session.h"
#include "console/console.h"
#include "hta/document.h"

namespace printfile {

// Names the document, shows the status box, handles every line of the print
// file, closes the document (hta::close_document, once) and removes the box.
// When a report was asked for and its document is not whole, the box shows
// the notice first (console::show_notice). A print file that cannot be
// opened reads as an empty one. Text lines go to the document straight from
// the print file's bytes (hta::write_text_line).
void interpret_print_file(const config::SessionContext& session, const config::RunOptions& options,
                          hta::HtaDocument& document, console::Console& console);

}  // namespace printfile
