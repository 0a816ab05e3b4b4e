// The main sequence of a run, the two hand-offs and the one way the system
// starts another program.
#include "console/console.h"
#include "hta/document.h"
#include "main/main_sequence_internal.h"
#include "platform/platform.h"
#include "printfile/interpreter.h"

namespace mainseq {

std::string mail_command_line(const std::string& exe_dir) {
    std::string program = exe_dir + "ZIRIDU";
    // Unquoted, a blank would end the program's name on the command line.
    if (program.find(' ') != std::string::npos) return "\"" + program + "\"";
    return program;
}

std::string handoff_command_line(const std::string& comspec, const std::string& path) {
    // The command interpreter splits or acts on a blank and on & | < > ^ , ; = ( )
    // outside double quotes (R&D would run "D\..." as a second command), so a
    // path holding any of them is quoted and reaches RERADA whole; any other
    // path stays as it is.
    bool quote = path.find_first_of(" &|<>^,;=()") != std::string::npos;
    return comspec + " /C RERADA " + (quote ? "\"" + path + "\"" : path);
}

void hand_off_document(const config::RunOptions& options, const hta::HtaDocument& document) {
    if (options.show_document && document.page_count > 0 && hta::document_is_whole(document))
        run_and_wait(handoff_command_line(platform::get_env("COMSPEC"), document.path));
}

std::int32_t run_and_wait(const std::string& command_line) {
    return platform::run_process(command_line);  // passed whole, however long
}

void complete_run(const config::SessionContext& session, const config::RunOptions& options) {
    if (options.by_mail != 0) run_and_wait(mail_command_line(session.exe_dir));
}

int run_main() {
    console::Console console;
    console::console_open(console);
    config::SessionContext session;
    config::load_session_context(session);
    config::RunOptions options;
    config::read_run_options(session, options);
    hta::HtaDocument document;
    // The interpreter closes the document and removes the status box.
    printfile::interpret_print_file(session, options, document, console);
    hand_off_document(options, document);
    complete_run(session, options);
    // The one way out of a run: the caller gets its console modes back.
    console::console_close(console);
    return 0;
}

}  // namespace mainseq
