// Console probe: checks from outside what a program does to the console it
// shares with its caller. It fills the 80 x 25 console with a known pattern
// of characters and colours, puts the cursor at row 10, column 1, runs the
// program and waits, then reads the whole screen back and reports every cell
// and the cursor that differ. It uses the platform layer only.
//
//   console_probe screen REPORT COMMAND...  the screen must come back as it was
//   console_probe frame REPORT COMMAND...   and, while the program runs, rows
//                                           23-25 must show the status box
//   console_probe primitives REPORT         the platform's console primitives
//                                           on this console, without a program
//   console_probe modes REPORT COMMAND...   sets the console's input mode to
//                                           0x1F7 and output mode to 0x1; they
//                                           must be so after the program too
//   console_probe ctrl-c REPORT COMMAND...  as "screen", and once the status box
//                                           is on the screen Ctrl+C reaches every
//                                           process on the console
//   console_probe notice REPORT COMMAND...  as "screen", and reports how long
//                                           row 24 showed the notice "NO IMPRÈS"
//   console_probe small ROWS COLUMNS REPORT COMMAND...
//                                           as "screen" on a console of that size
//   console_probe held REPORT FILE COMMAND...
//                                           as "screen", while another process
//                                           holds FILE open, shared with nobody,
//                                           for the whole run
//   console_probe held-box REPORT FILE COMMAND...
//                                           the same, but the file is held only
//                                           until the status box is on the screen
//   console_probe sample FOLDER box|notice|ctrl-c
//                                           (internal) the sampler of "frame",
//                                           "notice" and "ctrl-c"
//   console_probe hold FOLDER FILE whole|box
//                                           (internal) the holder of "held"
//
// For "frame", "notice" and "ctrl-c" the probe starts a second probe in the
// background of the same console ("cmd /c start /b"), which samples rows
// 23-25 until the first probe says the program has ended. The two meet
// through files in the report's folder: "sampler.ready", "sampler.done" and
// "sampler.result". Every wait is bounded, so a probe never hangs. Exit code 0
// only when everything matched.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

constexpr int start_row = 9, start_column = 0;  // row 10, column 1
constexpr std::uint16_t box_colour = 0x70;      // black on grey: entry 3 of the default table
constexpr std::uint16_t text_colour = 0x0F;     // bright white on black: entry 0

// The console this probe works on, and its size.
platform::ConsoleLink console;
int rows = 25, columns = 80;

// A console's text as UTF-16, and back.
std::u16string units_of(const std::string& oem) {
    std::u16string units;
    platform::oem_to_utf16(oem, units);
    return units;
}

std::string oem_of(const std::u16string& units) {
    std::string oem;
    platform::utf16_to_oem(units, oem);
    return oem;
}

// The pattern's cell at (row, column): letters, digits, accented and line
// characters of the OEM code page, in colours that change along the row.
platform::Cell pattern_cell(int row, int column) {
    static const std::u16string chars = units_of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz"
        "\x80\x81\x82\x85\x87\x8A\xA4\xA5\xB0\xB3\xC4\xC5\xCD\xDA\xDB!#%&*+=?@");
    platform::Cell cell;
    cell.ch = chars[static_cast<std::size_t>(row * 7 + column) % chars.size()];
    cell.attribute = static_cast<std::uint16_t>((row * 16 + column * 3) & 0xFF);
    return cell;
}

// The whole screen, row by row.
std::vector<platform::Cell> read_screen() {
    std::vector<platform::Cell> cells(static_cast<std::size_t>(rows * columns));
    for (int r = 0; r < rows; ++r)
        platform::console_read_cells(console, r, 0, &cells[static_cast<std::size_t>(r * columns)],
                                     columns);
    return cells;
}

// A cell as text for the report: its character code and attribute.
std::string describe(const platform::Cell& cell) {
    char text[32];
    std::snprintf(text, sizeof text, "U+%04X/%02X", static_cast<unsigned>(cell.ch),
                  static_cast<unsigned>(cell.attribute));
    return text;
}

// The characters of cells [from, to) of a row as OEM text.
std::string row_text(const std::vector<platform::Cell>& cells, int row, int from, int to) {
    std::u16string units;
    for (int c = from; c < to; ++c) units += cells[static_cast<std::size_t>(row * columns + c)].ch;
    return oem_of(units);
}

bool file_exists(const std::string& path) {
    platform::FileHandle f = platform::open_shared_read(path);
    platform::close_file(f);
    return f != platform::no_file;
}

void write_whole_file(const std::string& path, const std::string& text) {
    platform::FileHandle f = platform::create_shared_write(path);
    platform::write_file(f, text.data(), text.size());
    platform::close_file(f);
}

std::string read_whole_file(const std::string& path) {
    std::string text;
    platform::FileHandle f = platform::open_shared_read(path);
    char buffer[4096];
    for (std::int64_t n; (n = platform::read_file(f, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    platform::close_file(f);
    return text;
}

// Waits until a file exists, for at most the given seconds.
bool wait_for_file(const std::string& path, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!file_exists(path)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The folder part of a path, its last "\" or "/" included; ".\" for none.
std::string folder_of(const std::string& path) {
    std::size_t end = path.find_last_of("\\/");
    return end == std::string::npos ? std::string(".\\") : path.substr(0, end + 1);
}

// What is wrong with rows 23-25 as the status box should show them; empty
// when the frame, the caption and a progress text are all there.
std::string status_box_fault(const std::vector<platform::Cell>& cells) {
    const int top = 22, left = 33, right = 47;  // rows 23-25, columns 34-48
    std::string fault;
    auto expect = [&](int row, int column, char16_t ch, std::uint16_t attribute) {
        const platform::Cell& got = cells[static_cast<std::size_t>(row * columns + column)];
        if (got.ch != ch || got.attribute != attribute)
            fault += " row " + std::to_string(row + 1) + " col " + std::to_string(column + 1) +
                     " " + describe(got);
    };
    const std::u16string caption = u"  PAG / LIN";
    for (int c = left; c <= right; ++c) {
        char16_t top_ch = c == left ? u'\u250C' : c == right ? u'\u2510' : u'\u2500';
        if (c >= left + 2 && c < left + 2 + static_cast<int>(caption.size()))
            top_ch = caption[static_cast<std::size_t>(c - left - 2)];
        expect(top, c, top_ch, box_colour);
        expect(top + 2, c, c == left ? u'\u2514' : c == right ? u'\u2518' : u'\u2500', box_colour);
    }
    expect(top + 1, left, u'\u2502', box_colour);
    expect(top + 1, right, u'\u2502', box_colour);
    // The progress text: pages in five places, " / ", lines in three.
    const int from = left + 2;
    for (int c = from; c < from + 11; ++c) {
        const platform::Cell& got = cells[static_cast<std::size_t>((top + 1) * columns + c)];
        bool slash = c == from + 6, blank_around = c == from + 5 || c == from + 7;
        bool fits = slash          ? got.ch == u'/'
                    : blank_around ? got.ch == u' '
                                   : got.ch == u' ' || (got.ch >= u'0' && got.ch <= u'9');
        if (!fits || got.attribute != text_colour) {
            fault += " progress text \"" + row_text(cells, top + 1, from, from + 11) + "\"";
            break;
        }
    }
    return fault;
}

// True when row 24 shows the notice of a report that was not printed.
bool notice_shown(const std::vector<platform::Cell>& cells) {
    return rows >= 25 && columns >= 48 && row_text(cells, 23, 33, 48) == "\xB3  NO IMPR\xD4S  \xB3";
}

// The holder: opens file shared with nobody, says so, and keeps it open
// until the first probe reports that the program has ended ("whole") or
// until rows 23-25 show the status box ("box"); writes what it did.
int hold(const std::string& folder, const std::string& file, bool until_box) {
    const std::string dir = folder + "\\";
    const platform::FileHandle held = platform::open_unshared(file);
    write_whole_file(dir + "holder.ready", held == platform::no_file ? "not held" : "held");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string result = "held for the whole run\n";
    for (;;) {
        if (file_exists(dir + "holder.done") || std::chrono::steady_clock::now() > until) {
            if (until_box) result = "the status box was never seen\n";
            break;
        }
        if (until_box && status_box_fault(read_screen()).empty()) {
            result = "held until the status box was on the screen\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    platform::close_file(held);
    if (held == platform::no_file) result = "could not hold the file\n";
    write_whole_file(dir + "holder.result", result);
    return 0;
}

// The sampler: reads rows 23-25 until the first probe reports that the
// program has ended, and writes what it saw. "box": whether the status box
// was seen (it stops at the first sight). "notice": for how long the notice
// stood, from its first sight to its last. "ctrl-c": once the box is seen,
// Ctrl+C goes to every process on the console (this one takes it as handled).
int sample(const std::string& folder, const std::string& what) {
    const std::string dir = folder + "\\";
    write_whole_file(dir + "sampler.ready", "ready");
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::seconds(120);
    std::string fault = "no sample taken";
    std::vector<platform::Cell> cells;
    bool box_seen = false, sent = false;
    std::chrono::steady_clock::time_point first_notice{}, last_notice{};
    for (bool last = false; !last;) {
        last = file_exists(dir + "sampler.done") || std::chrono::steady_clock::now() > until;
        cells = read_screen();
        fault = status_box_fault(cells);
        box_seen = box_seen || fault.empty();
        if (notice_shown(cells)) {
            last_notice = std::chrono::steady_clock::now();
            if (first_notice == decltype(first_notice){}) first_notice = last_notice;
        }
        if (what == "box" && box_seen) break;
        if (what == "ctrl-c" && box_seen && !sent) sent = platform::console_send_ctrl_c(console);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string result;
    if (what == "box") {
        result = box_seen ? "seen\n" : "not seen:" + fault + "\n";
    } else if (what == "notice") {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(last_notice - first_notice);
        result = first_notice == decltype(first_notice){}
                     ? "no notice\n"
                     : "notice seen for " + std::to_string(ms.count()) + " ms\n";
    } else {
        result = sent       ? "sent while the box was up\n"
                 : box_seen ? "could not send it\n"
                            : "the status box was never seen\n";
    }
    for (int r = 22; r < rows; ++r) result += "  |" + row_text(cells, r, 0, columns) + "|\n";
    write_whole_file(dir + "sampler.result", result);
    return 0;
}

// Fills the screen with the pattern and puts the cursor at row 10, column 1
// (the last row on a shorter console).
void fill_pattern() {
    for (int r = 0; r < rows; ++r) {
        std::vector<platform::Cell> line;
        for (int c = 0; c < columns; ++c) line.push_back(pattern_cell(r, c));
        platform::console_write_cells(console, r, 0, line.data(), columns);
    }
    platform::console_set_cursor(console, std::min(start_row, rows - 1), start_column);
}

// True when buffer and window are rows x columns; otherwise says what they are.
bool console_has_its_size(std::string& report) {
    platform::ConsoleInfo info;
    platform::console_info(console, info);
    if (info.buffer_rows == rows && info.buffer_columns == columns && info.window_rows == rows &&
        info.window_columns == columns)
        return true;
    report += "console is " + std::to_string(info.buffer_rows) + "x" +
              std::to_string(info.buffer_columns) + " (window " + std::to_string(info.window_rows) +
              "x" + std::to_string(info.window_columns) + "), not " + std::to_string(rows) + "x" +
              std::to_string(columns) + "\n";
    return false;
}

bool same(const platform::Cell& a, const platform::Cell& b) {
    return a.ch == b.ch && a.attribute == b.attribute;
}

// The cell primitives on the real console: cursor placement and its limits,
// a run written and read at a row's end, reads past the row, one-row scroll
// on a full console and on a console of one row.
int primitives(const std::string& report_path) {
    std::string report;
    if (!console_has_its_size(report)) {
        write_whole_file(report_path, report);
        return 2;
    }
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) report += "wrong: " + what + "\n";
    };
    fill_pattern();
    check(platform::console_set_cursor(console, 24, 79), "cursor placed at row 25 col 80");
    platform::ConsoleInfo info;
    platform::console_info(console, info);
    check(info.cursor_row == 24 && info.cursor_column == 79, "cursor placed at row 25 col 80");
    check(!platform::console_set_cursor(console, 25, 3), "cursor placed below the buffer");
    platform::console_set_cursor(console, 3, 80);
    check(!platform::console_set_cursor(console, -1, 3), "cursor placed above the buffer");
    platform::console_info(console, info);
    check(info.cursor_row == 24 && info.cursor_column == 79, "cursor kept when placed off");

    const platform::Cell run[3] = {{u'x', 0x1E}, {u'\u2500', 0x1E}, {u'z', 0x1E}};
    platform::console_write_cells(console, 24, 77, run, 3);
    platform::Cell back[4];
    platform::console_read_cells(console, 24, 76, back, 4);
    check(same(back[0], pattern_cell(24, 76)), "cell before the run: " + describe(back[0]));
    for (int i = 0; i < 3; ++i)
        check(same(back[i + 1], run[i]), "written cell read back as " + describe(back[i + 1]));
    platform::console_read_cells(console, 0, 78, back, 4);
    check(same(back[1], pattern_cell(0, 79)), "last cell of row 1: " + describe(back[1]));
    check(same(back[2], platform::Cell{}) && same(back[3], platform::Cell{}),
          "cells read past the row's end are blanks in 07: " + describe(back[2]));

    std::vector<platform::Cell> before = read_screen();
    check(platform::console_scroll_up(console, 0x2A), "scroll");
    std::vector<platform::Cell> after = read_screen();
    int moved = 0, blank = 0;
    for (int i = 0; i < (rows - 1) * columns; ++i)
        moved +=
            same(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i + columns)]);
    for (int c = 0; c < columns; ++c)
        blank += same(after[static_cast<std::size_t>((rows - 1) * columns + c)], {u' ', 0x2A});
    check(moved == (rows - 1) * columns, "scroll moved " + std::to_string(moved) + " cells up");
    check(blank == columns, "scroll blanked " + std::to_string(blank) + " cells of the last row");
    check(platform::console_bell(console), "the bell");

    // A console of one row: scrolling blanks it.
    platform::console_reset(1, columns);
    rows = 1;
    fill_pattern();
    check(platform::console_scroll_up(console, 0x2A), "scroll of one row");
    after = read_screen();
    blank = 0;
    for (int c = 0; c < columns; ++c)
        blank += same(after[static_cast<std::size_t>(c)], {u' ', 0x2A});
    check(blank == columns, "scroll of one row blanked " + std::to_string(blank) + " cells");

    bool ok = report.empty();
    report += ok ? "PASS\n" : "FAIL\n";
    write_whole_file(report_path, report);
    return ok ? 0 : 1;
}

// Tells a helper process (holder or sampler) that the run is over and adds
// its result to the report; false when it gave none or one that does not
// begin with want.
bool finish_helper(const std::string& dir, const std::string& name, const std::string& label,
                   const std::string& want, std::string& report) {
    write_whole_file(dir + name + ".done", "done");
    if (!wait_for_file(dir + name + ".result", 60)) {
        report += "the " + name + " gave no result\n";
        return false;
    }
    const std::string result = read_whole_file(dir + name + ".result");
    report += label + result;
    return result.compare(0, want.size(), want) == 0;
}

// Starts a helper (this program with args) in the background of the same
// console and waits until it says it is ready; false when it does not.
bool start_helper(const std::string& self, const std::string& dir, const std::string& name,
                  const std::string& args, std::string& report) {
    for (const char* end : {".ready", ".done", ".result"}) platform::delete_file(dir + name + end);
    platform::run_process("cmd /c start \"\" /b \"" + self + "\" " + args);
    if (wait_for_file(dir + name + ".ready", 60)) return true;
    report += "the " + name + " did not start\n";
    return false;
}

// How a probe watches the run besides the screen it leaves.
enum class Watch { nothing, frame, notice, ctrl_c };

// Fills the screen, runs the command, compares; a sampler watches the run
// as asked, and a holder holds held_file when one is given.
int probe(const std::string& self, const std::string& report_path, const std::string& command,
          Watch watch, const std::string& held_file = std::string(), bool until_box = false) {
    std::string report;
    bool ok = true;
    if (!console_has_its_size(report)) {
        write_whole_file(report_path, report);
        return 2;
    }
    fill_pattern();
    const int want_row = std::min(start_row, rows - 1);

    const std::string dir = folder_of(report_path);
    // The folder goes without its last "\", which would escape the closing quote.
    const std::string folder = "\"" + dir.substr(0, dir.size() - 1) + "\"";
    static const char* const watched[] = {"", "box", "notice", "ctrl-c"};
    if (watch != Watch::nothing)
        ok = start_helper(self, dir, "sampler",
                          "sample " + folder + " " + watched[static_cast<int>(watch)], report);
    if (!held_file.empty()) {
        if (!start_helper(
                self, dir, "holder",
                "hold " + folder + " \"" + held_file + "\" " + (until_box ? "box" : "whole"),
                report)) {
            ok = false;
        } else if (read_whole_file(dir + "holder.ready") != "held") {
            report += "the holder could not hold " + held_file + "\n";
            ok = false;
        }
    }

    const std::uint64_t started = platform::monotonic_ms();
    std::int32_t code = platform::run_process(command);
    report += "exit code " + std::to_string(code) + "\n";
    report += "the program ran for " + std::to_string(platform::monotonic_ms() - started) + " ms\n";
    if (code != 0) ok = false;

    if (!held_file.empty()) ok = finish_helper(dir, "holder", "holder: ", "held ", report) && ok;
    if (watch == Watch::frame)
        ok = finish_helper(dir, "sampler", "status box while running: ", "seen\n", report) && ok;
    if (watch == Watch::notice)  // judged by the test, which knows whether one is due
        finish_helper(dir, "sampler", "notice: ", "", report);
    if (watch == Watch::ctrl_c)
        ok = finish_helper(dir, "sampler", "Ctrl+C: ", "sent while the box was up", report) && ok;

    std::vector<platform::Cell> cells = read_screen();
    int differing = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            platform::Cell want = pattern_cell(r, c);
            const platform::Cell& got = cells[static_cast<std::size_t>(r * columns + c)];
            if (got.ch == want.ch && got.attribute == want.attribute) continue;
            ++differing;
            report += "cell row " + std::to_string(r + 1) + " col " + std::to_string(c + 1) +
                      ": want " + describe(want) + " got " + describe(got) + "\n";
        }
    }
    platform::ConsoleInfo after;
    platform::console_info(console, after);
    if (after.cursor_row != want_row || after.cursor_column != start_column) {
        report += "cursor at row " + std::to_string(after.cursor_row + 1) + " col " +
                  std::to_string(after.cursor_column + 1) + ", want row " +
                  std::to_string(want_row + 1) + " col 1\n";
        ok = false;
    }
    report += std::to_string(differing) + " cells differ\n";
    if (differing != 0) ok = false;
    report += ok ? "PASS\n" : "FAIL\n";
    write_whole_file(report_path, report);
    return ok ? 0 : 1;
}

// Sets the caller's console modes, runs the command, and reads them back.
int modes(const std::string& report_path, const std::string& command) {
    std::string report;
    fill_pattern();
    platform::console_set_modes(console, {0x1F7, 0x1, true, true});
    platform::ConsoleModes set;
    platform::console_get_modes(console, set);
    char text[96];
    std::snprintf(text, sizeof text, "modes set: input 0x%X, output 0x%X\n",
                  static_cast<unsigned>(set.input), static_cast<unsigned>(set.output));
    report += text;
    bool ok = set.input == 0x1F7 && set.output == 0x1;
    if (!ok) report += "the console did not take the modes\n";
    const std::int32_t code = platform::run_process(command);
    report += "exit code " + std::to_string(code) + "\n";
    platform::ConsoleModes after;
    platform::console_get_modes(console, after);
    std::snprintf(text, sizeof text, "modes after the program: input 0x%X, output 0x%X\n",
                  static_cast<unsigned>(after.input), static_cast<unsigned>(after.output));
    report += text;
    if (code != 0 || after.input != set.input || after.output != set.output) ok = false;
    report += ok ? "PASS\n" : "FAIL\n";
    write_whole_file(report_path, report);
    return ok ? 0 : 1;
}

// The words from first on, as one command line.
std::string command_from(const std::vector<std::string>& args, std::size_t first) {
    std::string command = args[first];
    for (std::size_t i = first + 1; i < args.size(); ++i) command += " " + args[i];
    return command;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (!platform::console_connect(console)) {
        std::fprintf(stderr, "console_probe: no console\n");
        return 2;
    }
    // Ctrl+C, when a test sends it, is for the program under test.
    platform::console_ignore_breaks(console);
    if (args.size() == 4 && args[1] == "sample") return sample(args[2], args[3]);
    if (args.size() == 5 && args[1] == "hold") return hold(args[2], args[3], args[4] == "box");
    if (args.size() == 3 && args[1] == "primitives") return primitives(args[2]);
    const bool held = args.size() >= 5 && (args[1] == "held" || args[1] == "held-box");
    if (args.size() >= 6 && args[1] == "small") {
        rows = std::atoi(args[2].c_str());
        columns = std::atoi(args[3].c_str());
        platform::console_reset(rows, columns);
        return probe(args[0], args[4], command_from(args, 5), Watch::nothing);
    }
    if (args.size() < 4 || (args[1] != "screen" && args[1] != "frame" && args[1] != "modes" &&
                            args[1] != "notice" && args[1] != "ctrl-c" && !held)) {
        std::fprintf(stderr,
                     "usage: console_probe screen|frame|modes|notice|ctrl-c REPORT COMMAND... | "
                     "held|held-box REPORT FILE COMMAND... | small ROWS COLUMNS REPORT COMMAND... "
                     "| primitives REPORT\n");
        return 2;
    }
    const std::string command = command_from(args, held ? 4 : 3);
    if (args[1] == "modes") return modes(args[2], command);
    if (held)
        return probe(args[0], args[2], command, Watch::nothing, args[3], args[1] == "held-box");
    const Watch watch = args[1] == "frame"    ? Watch::frame
                        : args[1] == "notice" ? Watch::notice
                        : args[1] == "ctrl-c" ? Watch::ctrl_c
                                              : Watch::nothing;
    return probe(args[0], args[2], command, watch);
}
