// The main sequence's hand-offs: the command lines of RERADA and ZIRIDU,
// when the closed document is handed to RERADA, the completion that starts a
// recorder program named ZIRIDU, and run_and_wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hta_test_support.h"
#include "main/main_sequence_internal.h"
#include "platform/platform_internal.h"
#include "support/files.h"
#include "support/suite.h"

namespace {

namespace fs = std::filesystem;

const std::string& footer = zaltest::document_footer;

TEST(Handoff, CommandLine) {
    struct Case {
        std::string comspec, path, command_line;
    };
    const std::string cmd = "C:\\WINDOWS\\system32\\cmd.exe";
    const std::string long_dir = "C:\\" + std::string(300, 'D') + "\\";
    const Case cases[] = {
        {cmd, "C:\\TMP\\AB12CD34.hta", cmd + " /C RERADA C:\\TMP\\AB12CD34.hta"},
        {cmd, "C:\\Els meus informes\\AB12CD34.hta",
         cmd + " /C RERADA \"C:\\Els meus informes\\AB12CD34.hta\""},
        {"", "AB12CD34.hta", " /C RERADA AB12CD34.hta"},
        {"cmd.exe", long_dir + "AB12CD34.hta", "cmd.exe /C RERADA " + long_dir + "AB12CD34.hta"},
        // Characters that need no quotes stay bare.
        {cmd, "D:\\Informes-2024_v.1\\#1\\$x%\\AB12CD34.hta",
         cmd + " /C RERADA D:\\Informes-2024_v.1\\#1\\$x%\\AB12CD34.hta"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mainseq::handoff_command_line(c.comspec, c.path), c.command_line);
}

// The command interpreter acts on each of these outside double quotes: a path
// holding any of them reaches RERADA only in quotes.
TEST(Handoff, QuotesAPathHoldingAnyCharacterTheInterpreterActsOn) {
    for (char special : std::string(" &|<>^,;=()")) {
        for (const std::string& path : {"C:\\R" + std::string(1, special) + "D\\AB12CD34.hta",
                                        std::string(1, special) + "AB12CD34.hta",
                                        "C:\\AB12CD34.hta" + std::string(1, special)}) {
            EXPECT_EQ(mainseq::handoff_command_line("cmd.exe", path),
                      "cmd.exe /C RERADA \"" + path + "\"")
                << "character '" << special << "'";
        }
    }
}

TEST(Completion, MailCommandLine) {
    struct Case {
        const char* exe_dir;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"C:\\APP\\", "C:\\APP\\ZIRIDU"},
        {"C:\\APP", "C:\\APPZIRIDU"},  // no separator is inserted
        {"", "ZIRIDU"},
        {"C:\\Els meus\\", "\"C:\\Els meus\\ZIRIDU\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mainseq::mail_command_line(c.exe_dir), c.line) << c.exe_dir;
}

#ifndef _WIN32
// With COMSPEC pointing at a recorder that also keeps a copy of the document
// it is given, as RERADA would open it.
struct HandoffRun : htatest::DocumentFixture {
    const fs::path log = folder.dir / "calls.log";
    const fs::path copy = folder.dir / "copy.hta";
    const fs::path comspec = folder.dir / "comspec.sh";
    zaltest::ScopedEnv comspec_env{"COMSPEC", comspec.string()};

    HandoffRun() { zaltest::write_recorder(comspec, log, copy); }

    // Closes the document and hands it off, as the main sequence does.
    void close_and_hand_off() {
        hta::close_document(document);
        mainseq::hand_off_document(options, document);
    }
    // What the recorder saw when the document at path was handed to RERADA.
    std::vector<std::vector<std::string>> handed(const std::string& path) const {
        return {{comspec.string(), "/C", "RERADA", path}};
    }
};

TEST_F(HandoffRun, OnlyWhenShownAndAPageWasStarted) {
    struct Case {
        bool show;
        int pages;
        bool handed_off;
    };
    const Case cases[] = {{true, 1, true}, {true, 3, true}, {true, 0, false}, {false, 1, false}};
    for (const Case& c : cases) {
        fs::remove(log);
        hta::HtaDocument fresh;
        fresh.path = document.path;
        document = std::move(fresh);
        options.show_document = c.show;
        open();
        for (int i = 0; i < c.pages; ++i) hta::start_page(document);
        hta::close_document(document);
        mainseq::hand_off_document(options, document);
        EXPECT_EQ(zaltest::recorded_calls(log),
                  c.handed_off ? handed(document.path) : std::vector<std::vector<std::string>>{})
            << c.show << " " << c.pages;
    }
}

TEST_F(HandoffRun, GetsTheWholeClosedDocumentAtAPathWithBlanks) {
    fs::create_directories(folder.dir / "Els meus informes");
    document.path = folder.suite_path("Els meus informes\\AB12CD34.hta");
    options.show_document = true;
    open();
    hta::start_page(document);
    hta::close_document(document);
    mainseq::hand_off_document(options, document);
    EXPECT_EQ(zaltest::recorded_calls(log), handed(document.path));
    std::string final_bytes =
        zaltest::read_bytes(folder.dir / "Els meus informes" / "AB12CD34.hta");
    EXPECT_EQ(zaltest::read_bytes(copy), final_bytes);
    EXPECT_EQ(final_bytes.substr(final_bytes.size() - footer.size()), footer);
}

// The hand-off names a file only this run made: a path that names no file
// of this run may name another run's report by the time of the hand-off.
TEST_F(HandoffRun, OnlyADocumentThisRunCreatedIsHandedOff) {
    options.show_document = true;
    // A PAGE line but no DEVICE line, and another run's report at the drawn name.
    zaltest::write_bytes(folder.dir / "AB12CD34.hta", "another run's report");
    hta::start_page(document);
    close_and_hand_off();
    EXPECT_EQ(zaltest::recorded_calls(log), std::vector<std::vector<std::string>>{});
    EXPECT_EQ(file_bytes(), "another run's report");

    // A DEVICE line whose document cannot be created: its folder is missing.
    hta::HtaDocument fresh;
    fresh.path = folder.suite_path("missing\\AB12CD34.hta");
    document = std::move(fresh);
    options.output_dir = folder.suite_path("missing") + "\\";
    hta::open_document(document, session, options);
    hta::start_page(document);
    close_and_hand_off();
    EXPECT_EQ(zaltest::recorded_calls(log), std::vector<std::vector<std::string>>{});
    EXPECT_FALSE(fs::exists(folder.dir / "missing"));
}

// Another run took the drawn name between the existence test and the
// creation: this run's document goes to a name of its own.
TEST_F(HandoffRun, ANameTakenMeanwhileIsDrawnAgain) {
    options.show_document = true;
    zaltest::write_bytes(folder.dir / "AB12CD34.hta", "another run's report");
    hta::open_document(document, session, options);
    hta::start_page(document);
    close_and_hand_off();
    EXPECT_EQ(file_bytes(), "another run's report");
    ASSERT_NE(document.path, folder.suite_path("AB12CD34.hta"));
    EXPECT_EQ(document.path.substr(0, options.output_dir.size()), options.output_dir);
    EXPECT_EQ(zaltest::recorded_calls(log), handed(document.path));
    const std::string own = zaltest::read_bytes(copy);
    EXPECT_TRUE(zaltest::split_document(own).complete);
}

using platform::seam::Call;
using platform::seam::Failure;
using platform::seam::Fault;

// A shown report of about 1.3 MB: its writes reach the file in several blocks.
void write_long_report(hta::HtaDocument& document) {
    hta::start_page(document);
    for (int i = 0; i < 42000; ++i)
        hta::document_write(document, "Linia de l'informe 0123456789\r\n");
}

// Writes the long report into a fresh document at the fixture's path with a
// fault (and a second one, when given) planned from its opening on, and
// closes it; the document's writes.
long long write_with_fault(HandoffRun& run, const Fault& fault, bool read_error = false,
                           const Fault& second = Fault{}) {
    fs::remove(run.log);
    hta::HtaDocument fresh;
    fresh.path = run.document.path;
    run.document = std::move(fresh);
    run.open();
    platform::seam::set_fault(fault);
    platform::seam::add_fault(second);
    write_long_report(run.document);
    if (read_error) hta::mark_document_damaged(run.document);
    run.close_and_hand_off();
    const long long writes = platform::seam::call_count(Call::write);
    platform::seam::clear_fault();
    return writes;
}

TEST_F(HandoffRun, AWriteThatFailsOnceIsWrittenAgainWholeAndInPlace) {
    options.show_document = true;
    const long long writes = write_with_fault(*this, Fault{});
    const std::string whole = zaltest::without_time_stamp(file_bytes());
    ASSERT_GT(whole.size(), 4 * hta::flush_block);
    ASSERT_GE(writes, 5);
    const Fault faults[] = {
        {Call::write, 1, false, Failure::fail},
        {Call::write, 1, false, Failure::short_io},
        {Call::write, 3, false, Failure::short_io},
        {Call::write, writes, false, Failure::short_io},  // the last block, with the footer
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE("write " + std::to_string(fault.at) +
                     (fault.failure == Failure::short_io ? " short" : " fails"));
        write_with_fault(*this, fault);
        const std::string got = zaltest::without_time_stamp(file_bytes());
        EXPECT_TRUE(got == whole) << got.size() << " bytes, want the " << whole.size()
                                  << " of the fault-free document";
        EXPECT_EQ(zaltest::recorded_calls(log), handed(document.path));
    }
}

// A damaged document would print itself cut: it is deleted, never handed
// off, and takes no write after the one that failed twice.
TEST_F(HandoffRun, ADamagedDocumentIsDeletedAndNeverHandedOff) {
    options.show_document = true;
    const long long writes = write_with_fault(*this, Fault{});
    struct Case {
        const char* name;
        Fault fault;
        bool read_error;
        long long writes;  // the document's writes, -1: not checked
        Fault second;
    };
    const Case cases[] = {
        {"the first write fails twice", {Call::write, 1, true, Failure::fail}, false, 2, {}},
        {"a middle write falls short twice",
         {Call::write, 3, true, Failure::short_io},
         false,
         4,
         {}},
        {"the last write fails twice",
         {Call::write, writes, true, Failure::fail},
         false,
         writes + 1,
         {}},
        {"the print file could not be read to its end", {}, true, -1, {}},
        // The retry cannot go back to where the block starts: writing there
        // anyway would leave a hole or a doubled piece.
        {"a write falls short and the seek back fails",
         {Call::write, 3, false, Failure::short_io},
         false,
         3,
         {Call::seek, 1, false, Failure::fail}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long seen = write_with_fault(*this, c.fault, c.read_error, c.second);
        EXPECT_FALSE(fs::exists(folder.dir / "AB12CD34.hta"));
        EXPECT_EQ(zaltest::recorded_calls(log), std::vector<std::vector<std::string>>{});
        if (c.writes >= 0) {
            EXPECT_EQ(seen, c.writes);
        }
    }
}

// When the damaged document cannot be deleted either, nothing more is tried.
TEST_F(HandoffRun, ADamagedDocumentThatCannotBeDeletedIsLeftAlone) {
    options.show_document = true;
    write_with_fault(*this, Fault{Call::remove, 1, true, Failure::fail}, true);
    EXPECT_EQ(zaltest::recorded_calls(log), std::vector<std::vector<std::string>>{});
    EXPECT_TRUE(fs::exists(folder.dir / "AB12CD34.hta"));
}
// A programs folder whose path is longer than 256 characters and holds a
// blank, with a recorder named ZIRIDU.
struct RecorderFolder {
    zaltest::SuiteFolder suite;
    const std::string programs = "Els meus/" + std::string(120, 'p') + "/" + std::string(120, 'q');
    const fs::path ziridu = suite.recorder(programs + "/ZIRIDU");
    std::string exe_dir() const { return zaltest::suite_path(suite.dir() / programs) + "\\"; }
};

TEST(Completion, RunsZiriduWithTheWholeQuotedCommandLineWhenMailIsOn) {
    struct Case {
        std::int16_t by_mail;
        bool started;
    };
    for (const Case& c : std::vector<Case>{{1, true}, {-1, true}, {0, false}}) {
        RecorderFolder recorder;
        ASSERT_GT(recorder.exe_dir().size(), 256u);
        config::SessionContext session;
        session.exe_dir = recorder.exe_dir();
        config::RunOptions options;
        options.by_mail = c.by_mail;
        mainseq::complete_run(session, options);
        const std::vector<std::vector<std::string>> started = {{recorder.ziridu.string()}};
        EXPECT_EQ(recorder.suite.calls(), c.started ? started : decltype(started){}) << c.by_mail;
    }
}

TEST(Completion, RunAndWaitReturnsTheExitCodeOrZero) {
    zaltest::TempFolder temp;
    zaltest::write_bytes(temp.dir / "exit7", "#!/bin/sh\nexit 7\n");
    fs::permissions(temp.dir / "exit7", fs::perms::owner_all);
    EXPECT_EQ(mainseq::run_and_wait(temp.path() + "exit7"), 7);
    EXPECT_EQ(mainseq::run_and_wait(temp.path() + "no-such-program"), 0);
}
#endif

}  // namespace
