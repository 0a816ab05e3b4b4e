// Every fault survived: whole runs of the program on realistic suite folders
// on real files, with the N-th call of each kind of system call (files,
// folders, programs, conversions, the console) failing in turn (once, and
// from then on as a full disk or a lost console would), for every call a run
// reaches; on both backends, the Windows one under wine on a real console.
// After each run: the run returned 0, no file is left open, the caller's
// screen, cursor and console modes are as before, the other program's record
// in WinPush.tmp is there byte for byte, nothing but the run's own files was
// written, every document left behind or handed off is the fault-free run's
// byte for byte (time stamp aside), a whole document is handed off exactly
// once, and the person at the console is told when, and only when, a report
// asked for was not printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fsutil/line_reader.h"
#include "hta/document_internal.h"
#include "main/main_sequence.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "support/files.h"
#include "support/screen.h"
#include "support/suite.h"

namespace {

namespace fs = std::filesystem;
using platform::seam::Call;
using platform::seam::Failure;
using platform::seam::Fault;

// A record of another program in WinPush.tmp: window (2, 2)-(3, 5), cursor (5, 7).
std::string other_program_stack() {
    std::string cells;
    for (char c : std::string("ABCDEFGH")) cells += std::string{c, '\x1F'};
    return zaltest::window_stack_file({zaltest::window_record(5, 7, 2, 2, 3, 5, cells)});
}

// A long print file: 160 pages of 60 lines, each line with a fill leader,
// styles on the way. It spans several read blocks of the print file, and its
// report several write blocks of the document.
std::string long_print_file() {
    std::string text = "DEVICE P\r\n";
    for (int page = 1; page <= 160; ++page) {
        text += "PAGE " + std::to_string(page) + "\r\n*E\r\n";
        for (int line = 1; line <= 60; ++line) {
            text += "JUS N 90 \\.\\\r\n";
            text += "3,Line " + std::to_string(line) + " of page " + std::to_string(page) +
                    " \x82\x87 & <b>,1\r\n";
        }
        text += "*N\r\n";
    }
    return text;
}

// One suite folder: the example's INI files with the document shown, mail on
// and a folder of its own for the documents, a print file, and WinPush.tmp
// holding another program's record.
struct Suite {
    std::string print_file;
    bool other_record = true;        // WinPush.tmp holds another program's record
    std::size_t least_document = 0;  // the fault-free document is longer than this
    zaltest::TempFolder root{"zal_faults"};

    fs::path temp() const { return root.dir / "suite"; }
    fs::path docs() const { return root.dir / "suite" / "docs"; }

    void make() const {
        zaltest::empty_dir(root.dir);
        fs::create_directories(temp() / "T01");
        fs::create_directories(root.dir / "bin");
        for (const char* name : {"Sessio.ini", "VeskTerm.ini"})
            zaltest::write_bytes(temp() / name,
                                 zaltest::read_bytes(zaltest::example_suite_dir() / name));
        zaltest::write_bytes(temp() / "ZalPrint.ini",
                             "[Opcions]\r\nMostrar=S\r\nDirectori=" + zaltest::suite_path(docs()) +
                                 "\r\nKeywords=Factura 2024/0153\r\n");
        zaltest::write_bytes(temp() / "T01" / "ZALPRINT.INI",
                             "[Entrada]\r\nPerCorreu=1\r\nPrtTambe=1\r\n");
        zaltest::write_bytes(temp() / "zalprint.tmp", print_file);
        if (other_record) zaltest::write_bytes(temp() / "WinPush.tmp", other_program_stack());
    }
};

// The caller's screen: 25 x 80 cells of characters and colours, the cursor at
// row 10, column 1, and console modes of its own.
void paint_caller_console() {
    platform::console_reset(25, 80);
    zaltest::paint_screen();
    zaltest::set_screen_cursor(9, 0);
    zaltest::set_screen_modes(0x1F7, 0x1);
}

// What one run left behind.
struct Outcome {
    int exit_code = -1;
    std::vector<std::string> fault_paths, open_paths;
    long long counts[platform::seam::call_kinds] = {};
    std::map<std::string, std::string> files;  // the suite folder afterwards
    std::vector<platform::Cell> screen;
    platform::ConsoleInfo cursor;
    platform::ConsoleModes modes;
    std::vector<std::string> started;  // command lines of the programs started
    std::uint64_t held_ms = 0;         // how far the run moved the test clock: its waits
};

// Runs the whole program once on a fresh suite folder with the fault planned,
// on the test clock, which only the run's waits move.
Outcome run_once(const Suite& suite, const Fault& fault) {
    suite.make();
    paint_caller_console();
    Outcome out;
    const zaltest::TestClock clock(1000);
    platform::seam::record_processes(&out.started);
    platform::seam::set_fault(fault);
    out.exit_code = mainseq::run_main();
    for (int k = 0; k < platform::seam::call_kinds; ++k)
        out.counts[k] = platform::seam::call_count(static_cast<Call>(k));
    platform::seam::clear_fault();
    platform::seam::record_processes(nullptr);
    out.held_ms = platform::monotonic_ms() - 1000;
    out.fault_paths = platform::seam::fault_paths();
    out.open_paths = platform::seam::open_paths();
    out.files = zaltest::file_tree(suite.root.dir);
    out.screen = zaltest::whole_screen();
    out.cursor = zaltest::screen_info();
    out.modes = zaltest::screen_modes();
    return out;
}

// The documents among the files: new .hta files, by relative path.
std::vector<std::string> documents(const std::map<std::string, std::string>& files) {
    std::vector<std::string> found;
    for (const auto& [name, bytes] : files)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".hta") == 0) found.push_back(name);
    return found;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A path with "/" for every separator and no separator twice in a row.
std::string tidy(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    }
    return out;
}

// The documents a run handed to RERADA, as paths relative to the suite's root
// in the form of file_tree.
std::vector<std::string> handed_off(const Outcome& run, const Suite& suite) {
    const std::string marker = " /C RERADA ";
    const std::string root = tidy(suite.root.dir.string() + "/");
    std::vector<std::string> found;
    for (const std::string& command : run.started) {
        const std::size_t at = command.find(marker);
        if (at == std::string::npos) continue;
        std::string path = tidy(command.substr(at + marker.size()));
        if (path.compare(0, root.size(), root) == 0) path = path.substr(root.size());
        found.push_back(path);
    }
    return found;
}

// True when two 80 x 25 screens differ at most where the box stands (rows
// 23-25, columns 34-48) or its longest progress text reaches (to column 50).
bool only_the_box_differs(const std::vector<platform::Cell>& a,
                          const std::vector<platform::Cell>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int row = static_cast<int>(i) / 80, column = static_cast<int>(i) % 80;
        const bool in_box = row >= 22 && row <= 24 && column >= 33 && column <= 49;
        if (!in_box && (a[i].ch != b[i].ch || a[i].attribute != b[i].attribute)) return false;
    }
    return a.size() == b.size();
}

// True for the kinds of calls whose failure can keep the box off the screen.
bool concerns_the_console(Call call) {
    return call == Call::convert || call == Call::console_info || call == Call::console_read ||
           call == Call::console_mode || call == Call::console_write;
}

// The first rule a faulted run broke, empty when it held.
std::string judge(const Suite& suite, const std::map<std::string, std::string>& before,
                  const Outcome& base, const Outcome& run,
                  const std::vector<platform::Cell>& caller_screen, const Fault& fault) {
    const bool from_then_on = fault.from_then_on;
    if (run.exit_code != 0) return "exit code " + std::to_string(run.exit_code);
    if (!run.open_paths.empty()) return "left open: " + run.open_paths.front();
    // A console that refuses every write, cursor move or mode change from
    // some point on cannot be given back what the run changed before: then
    // only the box's own cells may differ, and the cursor or the modes may.
    const bool writes_lost = from_then_on && fault.call == Call::console_write;
    const std::string cell = zaltest::screen_difference(run.screen, caller_screen, 80);
    if (!cell.empty() && !(writes_lost && only_the_box_differs(run.screen, caller_screen)))
        return "the caller's screen changed at " + cell;
    if ((run.cursor.cursor_row != 9 || run.cursor.cursor_column != 0) &&
        !(from_then_on && fault.call == Call::console_cursor))
        return "the cursor was left at row " + std::to_string(run.cursor.cursor_row + 1) +
               ", column " + std::to_string(run.cursor.cursor_column + 1);
    if ((run.modes.input != 0x1F7 || run.modes.output != 0x1) &&
        !(from_then_on && fault.call == Call::console_mode))
        return "the console modes were not given back";

    // Only a file that fails every call from some point on may keep the
    // box's record on top of the stack: whole, right above what was there.
    const std::string stack = other_program_stack();
    const auto own_record_on_top = [&](const std::string& file, std::size_t below) {
        const std::string box = file.size() >= below ? file.substr(below, 115) : std::string();
        return from_then_on && box.size() == 115 &&
               box.compare(0, 20, "10010000000023342548") == 0 &&
               box.compare(110, 5, "00115") == 0 &&
               static_cast<unsigned char>(file[0]) == below + 116 &&
               file.compare(1, 3, std::string(3, '\0')) == 0;
    };
    const auto winpush = run.files.find("suite/WinPush.tmp");
    if (!before.count("suite/WinPush.tmp")) {
        // The run's own stack file is gone at its end, or at worst, when the
        // file cannot be read or deleted any more, holds no stack.
        if (winpush != run.files.end()) {
            const std::string& file = winpush->second;
            // No stack: no header, or an end position before the first record.
            const bool no_stack =
                file.size() < 4 || (static_cast<unsigned char>(file[0]) < 6 &&
                                    file.compare(1, 3, std::string(3, '\0')) == 0);
            if (!(from_then_on && no_stack) && !own_record_on_top(file, 4))
                return "WinPush.tmp was left behind";
        }
    } else {
        // The other program's record, with the header that points at it.
        if (winpush == run.files.end())
            return "WinPush.tmp with the other program's record is gone";
        const std::string& file = winpush->second;
        if (file.compare(4, stack.size() - 4, stack, 4) != 0)
            return "the other program's record changed";
        if (file.compare(0, 4, stack, 0, 4) != 0 && !own_record_on_top(file, stack.size()))
            return "the stack's header changed";
    }

    // Nothing but the run's own files: the suite's files unchanged, the
    // documents' folder and one document at most.
    for (const auto& [name, bytes] : run.files) {
        const auto was = before.find(name);
        if (name == "suite/WinPush.tmp" || name == "suite/docs/") continue;
        if (was == before.end()) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".hta") == 0) continue;
            return "a file was written outside the run's own: " + name;
        }
        if (was->second != bytes) return "a file of the suite changed: " + name;
    }
    for (const auto& [name, bytes] : before)
        if (!run.files.count(name)) return "a file of the suite is gone: " + name;

    // A report is printed whole or not at all: every document left behind or
    // handed off is the fault-free run's, time stamp aside. A fault in an
    // option file may change the options, and with them the header and the
    // lines that mail delivery leaves out: such a document is whole. A whole
    // document is handed off exactly once.
    const std::vector<std::string> docs = documents(run.files);
    if (docs.size() > 1) return "more than one document";
    // A conversion that fails may take a setting with it (an environment
    // value reads as unset), as a fault in an option file may.
    bool hit_document = false, hit_print_file = false, hit_options = fault.call == Call::convert;
    for (const std::string& path : run.fault_paths) {
        const std::string name = tidy(path);
        if (ends_with(name, ".hta") || name.find("/docs") != std::string::npos) hit_document = true;
        if (ends_with(name, "zalprint.tmp")) hit_print_file = true;
        if (ends_with(name, ".ini") || ends_with(name, ".INI")) hit_options = true;
    }
    const std::string& base_document = base.files.at(documents(base.files).front());
    for (const std::string& doc : docs) {
        const std::string& bytes = run.files.at(doc);
        if (hit_options) {
            if (!zaltest::split_document(bytes).complete)
                return "the document is not whole: " + doc;
        } else if (zaltest::without_time_stamp(bytes) !=
                   zaltest::without_time_stamp(base_document)) {
            return "the document differs from the fault-free one: " + std::to_string(bytes.size()) +
                   " bytes, want " + std::to_string(base_document.size());
        }
    }
    const std::vector<std::string> handed = handed_off(run, suite);
    if (handed.size() > 1) return "the document was handed off more than once";
    for (const std::string& path : handed)
        if (std::find(docs.begin(), docs.end(), path) == docs.end())
            return "handed off a document that is not there: " + path;
    // A program cannot start when starting it fails, or when its command line
    // cannot be converted; a lost setting may send the run to other folders.
    const bool can_start = fault.call != Call::process && fault.call != Call::convert;
    if (!docs.empty() && handed.empty() && can_start) return "a whole document was not handed off";
    if (docs.empty() && !hit_document && !hit_print_file && !hit_options) return "no document";
    // The mail program runs whatever became of the document.
    if (can_start && !hit_options &&
        std::none_of(run.started.begin(), run.started.end(),
                     [](const std::string& c) { return ends_with(c, "ZIRIDU"); }))
        return "the mail program did not run";

    // The notice: a report was asked for (the print file could be opened: it
    // has pages) and no whole document is left. It shows while the box is on
    // the screen, which a fault on the console's side may keep off; it
    // sounds the bell once and stands for three seconds of the clock.
    const bool print_file_unopened =
        hit_print_file &&
        (fault.call == Call::open || fault.call == Call::file_type || fault.call == Call::convert);
    const bool lost = !print_file_unopened && docs.empty();
    const long long bells = run.counts[static_cast<int>(Call::console_bell)];
    const bool notice = bells == 1 && run.held_ms >= 3000;
    if (!lost && (bells != 0 || run.held_ms != 0))
        return "a notice for a report that is not lost (" + std::to_string(bells) + " bells, " +
               std::to_string(run.held_ms) + " ms held)";
    if (lost && !notice && (bells != 0 || run.held_ms != 0 || !concerns_the_console(fault.call)))
        return "no notice for a lost report (" + std::to_string(bells) + " bells, " +
               std::to_string(run.held_ms) + " ms held)";
    return {};
}

// Sweeps one suite: every primitive, every call index the fault-free run
// reaches, each way the call can fail, once and from then on.
void sweep(const Suite& suite, long long& tried, long long& held) {
    paint_caller_console();
    const std::vector<platform::Cell> caller_screen = zaltest::whole_screen();
    suite.make();
    const std::map<std::string, std::string> before = zaltest::file_tree(suite.root.dir);
    const Outcome base = run_once(suite, Fault{});
    ASSERT_EQ(judge(suite, before, base, base, caller_screen, Fault{}), "");
    ASSERT_EQ(documents(base.files).size(), 1u);
    ASSERT_EQ(base.started.size(), 2u) << "the hand-off and the mail program";
    ASSERT_GT(base.files.at(documents(base.files).front()).size(), suite.least_document);
    std::printf("calls of a run:");
    for (int k = 0; k < platform::seam::call_kinds; ++k)
        std::printf(" %s %lld", platform::seam::call_name(static_cast<Call>(k)), base.counts[k]);
    std::printf("\n");

    for (int k = 0; k < platform::seam::call_kinds; ++k) {
        const Call call = static_cast<Call>(k);
        const bool can_be_short = call == Call::read || call == Call::write;
        for (long long at = 1; at <= base.counts[k]; ++at) {
            for (bool from_then_on : {false, true}) {
                for (Failure failure : {Failure::fail, Failure::short_io}) {
                    if (failure == Failure::short_io && !can_be_short) continue;
                    const Fault fault{call, at, from_then_on, failure};
                    const Outcome run = run_once(suite, fault);
                    const std::string problem =
                        judge(suite, before, base, run, caller_screen, fault);
                    ++tried;
                    if (problem.empty()) {
                        ++held;
                        continue;
                    }
                    ADD_FAILURE() << platform::seam::call_name(call) << " call " << at
                                  << (failure == Failure::short_io ? " short" : " fails")
                                  << (from_then_on ? " from then on" : " once") << ": " << problem;
                }
            }
        }
    }
}

// The environment of a run in the suite folder, set for the test and put back after.
struct SuiteEnvironment {
    zaltest::ScopedEnv temp, terminal, programs, interpreter;
    explicit SuiteEnvironment(const Suite& suite)
        : temp("ZALTMP", suite.temp().string() + "/"),
          terminal("TERM", (suite.temp() / "T01").string() + "/"),
          programs("ZALEXE", (suite.root.dir / "bin").string() + "/"),
          interpreter("COMSPEC", (suite.root.dir / "bin" / "cmd").string()) {}
};

TEST(RunFaults, EveryFaultAtEveryCallIsSurvived) {
    long long tried = 0, held = 0;
    const std::string example = zaltest::read_bytes(zaltest::example_suite_dir() / "zalprint.tmp");
    ASSERT_FALSE(example.empty());
    // The long report spans several read blocks and several document blocks.
    const std::string long_file = long_print_file();
    ASSERT_GT(long_file.size(), 3 * fsutil::line_block_size);
    const Suite suites[] = {
        {example, true}, {long_file, true, 3 * hta::flush_block}, {example, false}};
    for (const Suite& suite : suites) {
        SuiteEnvironment environment(suite);
        sweep(suite, tried, held);
    }
    std::printf("fault points tried: %lld, held: %lld\n", tried, held);
    EXPECT_EQ(held, tried);
    EXPECT_GT(tried, 100);
}

}  // namespace
