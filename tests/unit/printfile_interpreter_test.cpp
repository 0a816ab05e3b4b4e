// The interpreter loop over small print files in a temporary suite folder:
// the SEND switch, the document's naming and creation, and which lines
// refresh the status box.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "printfile/interpreter.h"
#include "support/screen.h"
#include "support/suite.h"

namespace {

namespace fs = std::filesystem;

// A suite folder of the toolkit that serves as ZALTMP and output directory.
struct SuiteFolder : zaltest::SuiteFolder {
    config::SessionContext session;
    config::RunOptions options;

    SuiteFolder() : zaltest::SuiteFolder("zalprint-printfile") {
        session.temp_dir = temp_dir();
        options.output_dir = session.temp_dir;
        options.show_document = false;  // nothing is handed off from a unit test
    }
};

// The document and the console after one run over the print file.
struct RunRecords {
    hta::HtaDocument document;
    console::Console console;
};

// Runs the interpreter on a fresh 80 x 25 console, with a fault planned when given.
void interpret(const SuiteFolder& suite, RunRecords& run, const platform::seam::Fault& fault = {}) {
    run.console = zaltest::open_screen();
    platform::seam::set_fault(fault);
    printfile::interpret_print_file(suite.session, suite.options, run.document, run.console);
    platform::seam::clear_fault();
}

// What the status box's interior row showed when the run ended, from its
// column 36 on. The box is restored at the end of a run, so the run is made
// twice: the second time every console write from the first of the box's
// restore on (its last three) fails, and the box stays on the screen.
std::string last_status(const SuiteFolder& suite, int length = 11) {
    const zaltest::TestClock clock;  // standing still; a notice waits no real time
    RunRecords first;
    interpret(suite, first);
    RunRecords second;
    interpret(suite, second,
              {platform::seam::Call::console_write, zaltest::console_writes() - 2, true});
    return zaltest::text(24, 36, length);
}

TEST(PrintfileInterpreter, SendSwitchFollowsTheMailOptions) {
    // A: page 1; B, the second PAGE and C lie in a section with a destination;
    // D follows the SEND line that ends it.
    const std::string print_file =
        "DEVICE P\r\nPAGE 1\r\n1,A,1\r\nSEND ARXIU\r\n1,B,1\r\nPAGE 2\r\n1,C,1\r\n"
        "Send,ignored\r\n1,D,1\r\n";
    struct Case {
        std::int16_t by_mail, print_also;
        std::int16_t pages, lines;
    };
    const std::vector<Case> cases = {
        {0, 0, 2, 2},   // no mail: SEND lines have no effect
        {1, 1, 2, 2},   // mail and printing as well: no effect either
        {1, 0, 1, 2},   // mail only: B, PAGE 2 and C are skipped
        {-1, 0, 1, 2},  // any non-zero value means mail
    };
    for (const Case& c : cases) {
        SuiteFolder suite;
        suite.options.by_mail = c.by_mail;
        suite.options.print_also = c.print_also;
        suite.write_print_file(print_file);
        RunRecords run;
        interpret(suite, run);
        EXPECT_EQ(run.document.page_count, c.pages) << c.by_mail << "/" << c.print_also;
        EXPECT_EQ(run.document.lines_in_page, c.lines) << c.by_mail << "/" << c.print_also;
    }
}

TEST(PrintfileInterpreter, DocumentIsNamedInTheOutputDirectoryAndCreatedByDevice) {
    SuiteFolder suite;
    suite.write_print_file("DEVICE P\r\nPAGE\r\n5,TOTAL,1\r\n");
    RunRecords run;
    interpret(suite, run);
    const std::string& path = run.document.path;
    ASSERT_EQ(path.size(), suite.session.temp_dir.size() + 12) << path;
    EXPECT_EQ(path.substr(0, suite.session.temp_dir.size()), suite.session.temp_dir);
    EXPECT_EQ(path.substr(path.size() - 4), ".hta");
    std::string name = path.substr(suite.session.temp_dir.size(), 8);
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);

    const zaltest::SplitDocument doc = zaltest::split_document(suite.read(name + ".hta"));
    EXPECT_TRUE(doc.complete);
    EXPECT_EQ(doc.body, "    TOTAL\r\n");
    EXPECT_EQ(run.document.file, platform::no_file);  // closed again
}

// The person at the console is told when a report was asked for (a page was
// started, or the print file could not be read to its end) and its document
// is not whole; never for a whole one, nor for a print file that asks for no
// page. The notice is the bell and three seconds of the clock, and then the
// screen is as it was.
TEST(PrintfileInterpreter, NoticeOnlyForAReportAskedForAndNotWhole) {
    using platform::seam::Call;
    struct Case {
        const char* name;
        const char* print_file;
        bool folder_usable;
        platform::seam::Fault fault;  // from the print file's opening on
        bool notice;
    };
    const Case cases[] = {
        {"printed", "DEVICE P\r\nPAGE\r\n1,A,1\r\n", true, {}, false},
        {"no page, printed", "DEVICE P\r\n1,A,1\r\n", true, {}, false},
        {"cannot be created", "DEVICE P\r\nPAGE\r\n1,A,1\r\n", false, {}, true},
        {"cannot be created, no page asked for", "DEVICE P\r\n1,A,1\r\n", false, {}, false},
        {"the print file cannot be read to its end",
         "DEVICE P\r\nPAGE\r\n1,A,1\r\n",
         true,
         {Call::read, 1, true},
         true},
        {"the document cannot be written",
         "DEVICE P\r\nPAGE\r\n1,A,1\r\n",
         true,
         {Call::write, 1, true},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SuiteFolder suite;
        suite.write_print_file(c.print_file);
        if (!c.folder_usable) suite.options.output_dir = suite.temp_dir() + "missing\\";
        const zaltest::TestClock clock(100);
        RunRecords run;
        run.console = zaltest::open_screen(25, 80, 10, 1);
        zaltest::paint_screen();
        const std::vector<platform::Cell> before = zaltest::whole_screen();
        platform::seam::set_fault(c.fault);
        printfile::interpret_print_file(suite.session, suite.options, run.document, run.console);
        platform::seam::clear_fault();
        EXPECT_EQ(platform::seam::call_count(Call::console_bell), c.notice ? 1 : 0);
        EXPECT_EQ(platform::monotonic_ms(), c.notice ? 3100u : 100u);
        console::console_flush(run.console);
        EXPECT_TRUE(zaltest::same_cells(zaltest::whole_screen(), before));
        EXPECT_EQ(zaltest::screen_info().cursor_row, 9);
    }
}

TEST(PrintfileInterpreter, DeviceInsideASkippedSectionOpensNoDocument) {
    SuiteFolder suite;
    suite.options.by_mail = 1;
    suite.write_print_file("SEND A\r\nDEVICE P\r\nPAGE\r\n1,A,1\r\nSEND\r\n");
    RunRecords run;
    interpret(suite, run);
    EXPECT_FALSE(run.document.opened);
    EXPECT_EQ(run.document.page_count, 0);
    int entries = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(suite.dir()))
        entries += e.path().extension() == ".hta";
    EXPECT_EQ(entries, 0);
}

TEST(PrintfileInterpreter, LfOnlyPrintFileIsOneDeviceLine) {
    SuiteFolder suite;
    suite.write_print_file("DEVICE P\nPAGE\n1,A,1\n");
    RunRecords run;
    interpret(suite, run);
    EXPECT_TRUE(run.document.opened);
    EXPECT_EQ(run.document.page_count, 0);
    EXPECT_EQ(run.document.lines_in_page, 0);
}

TEST(PrintfileInterpreter, ProgressFollowsEveryHandledLineAndOnlyThose) {
    const std::string caption = std::string(11, ' ');  // no progress text under the caption
    struct Case {
        const char* name;
        const char* print_file;  // nullptr: there is none
        std::int16_t by_mail;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"missing print file", nullptr, 0, caption},
        {"empty print file", "", 0, caption},
        {"SEND lines only", "SEND A\r\nSEND\r\nsend,x\r\n", 1, caption},
        {"skipped section only", "SEND A\r\nDEVICE P\r\nPAGE\r\n1,A,1\r\n", 1, caption},
        {"a line of blanks", "   \r\n", 0, "    0 /   0"},
        // A page asked for and no document to print it: the notice stands last.
        {"text before any DEVICE", "PAGE\r\n1,A,3\r\n", 0, " NO IMPR\xD4S "},
        {"last update after the skipped section",
         "DEVICE P\r\nPAGE\r\n1,A,1\r\nSEND A\r\n1,B,1\r\n", 1, "    1 /   1"},
        {"second DEVICE ignored, still an update",
         "DEVICE P\r\nPAGE\r\n1,A,2\r\nPAGE\r\n1,B,1\r\nDEVICE P\r\n", 0, "    2 /   1"},
    };
    for (const Case& c : cases) {
        SuiteFolder suite;
        suite.options.by_mail = c.by_mail;
        if (c.print_file) suite.write_print_file(c.print_file);
        EXPECT_EQ(last_status(suite), c.shown) << c.name;
    }
}

TEST(PrintfileInterpreter, FrozenClockLeavesTheTextOfEveryRefresh) {
    // With the clock standing still only the first refresh is due; what the
    // box shows at the end is still what every refresh would leave: the
    // shorter text of page 2 over the tail of line 1,200 of page 1.
    std::string print_file = "DEVICE P\r\nPAGE\r\n";
    for (int line = 0; line < 1200; ++line) print_file += "1,A,1\r\n*B\r\n";
    print_file += "PAGE\r\n1,B,3\r\n";
    SuiteFolder suite;
    suite.write_print_file(print_file);
    EXPECT_EQ(last_status(suite, 12), "    2 /   30");  // on a clock that stands still
}

}  // namespace
