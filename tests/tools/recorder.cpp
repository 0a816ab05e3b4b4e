// The test toolkits' one recorder: the stand-in for the programs that
// zalprint starts (the command interpreter of COMSPEC and the mail program
// ZIRIDU). Each start appends one line to its log, its words separated by
// tabs and its own name (argv[0]) first, and ends with exit code 0. With a
// file to keep, it also copies the file that its last word names, as the
// program handed that file would read it then (natively a suite path's
// backslashes are read as "/"); an unreadable file leaves the copy empty.
//
// Where the log and the copy go, first found first:
//   - a settings file beside the program, named like it with ".recorder"
//     appended: the log on its first line, the copy on its second (none when
//     empty); the C++ toolkit places recorders this way (tests/support/suite.h);
//   - the log named by ZALPRINT_RECORDER_LOG in the environment, as the Python
//     toolkit gives it (tests/pylib/zaltest.py), and no copy;
//   - the file named like the program with ".log" appended, and no copy.
// Portable: standard library only, so that it runs natively and under wine.
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A variable of the environment; empty when it is unset.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The file that a word names, as the recorder opens it.
std::string local_path(std::string word) {
#ifndef _WIN32
    for (char& c : word)
        if (c == '\\') c = '/';
#endif
    return word;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = argc > 0 ? argv[0] : "recorder";
    std::string log, keep;
    std::ifstream settings(self + ".recorder", std::ios::binary);
    if (settings) {
        std::getline(settings, log);
        std::getline(settings, keep);
    } else {
        log = variable("ZALPRINT_RECORDER_LOG");
    }
    if (log.empty()) log = self + ".log";

    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += '\t';
        line += argv[i];
    }
    std::ofstream(log, std::ios::binary | std::ios::app) << line << '\n';

    if (!keep.empty() && argc > 1) {
        std::ifstream handed(local_path(argv[argc - 1]), std::ios::binary);
        std::ofstream copy(keep, std::ios::binary | std::ios::trunc);
        if (handed) copy << handed.rdbuf();
    }
    return 0;
}
