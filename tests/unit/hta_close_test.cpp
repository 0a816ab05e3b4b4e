// Closing the document: the footer, the hand-off command line, and when the
// finished document is handed to RERADA.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hta/document_internal.h"
#include "hta_test_support.h"
#include "support/files.h"
#include "support/suite.h"

namespace {

namespace fs = std::filesystem;

const std::string& footer = zaltest::document_footer;

TEST(HtaHandoff, CommandLine) {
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
        EXPECT_EQ(hta::handoff_command_line(c.comspec, c.path), c.command_line);
}

// The command interpreter acts on each of these outside double quotes: a path
// holding any of them reaches RERADA only in quotes.
TEST(HtaHandoff, QuotesAPathHoldingAnyCharacterTheInterpreterActsOn) {
    for (char special : std::string(" &|<>^,;=()")) {
        for (const std::string& path : {"C:\\R" + std::string(1, special) + "D\\AB12CD34.hta",
                                        std::string(1, special) + "AB12CD34.hta",
                                        "C:\\AB12CD34.hta" + std::string(1, special)}) {
            EXPECT_EQ(hta::handoff_command_line("cmd.exe", path),
                      "cmd.exe /C RERADA \"" + path + "\"")
                << "character '" << special << "'";
        }
    }
}

using HtaClose = htatest::DocumentFixture;

TEST_F(HtaClose, WritesExactlyTheFooterAndEveryLineEndsWithCrLf) {
    open();
    hta::start_page(document);
    hta::apply_style_commands(document, "EBUI");
    std::string text = "TOTAL";
    hta::write_text_line(document, stack, 5, text, 0);
    hta::close_document(document, options);
    EXPECT_EQ(document.file, platform::no_file);
    std::string bytes = file_bytes();
    ASSERT_GE(bytes.size(), footer.size());
    EXPECT_EQ(bytes.substr(bytes.size() - footer.size() - 9), "    TOTAL" + footer);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bool bare_lf = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
        bool bare_cr = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
        EXPECT_FALSE(bare_lf || bare_cr) << "at byte " << i;
    }
}

#ifndef _WIN32
// With COMSPEC pointing at a recorder that also keeps a copy of the document
// it is given, as RERADA would open it.
struct HtaHandoffRun : htatest::DocumentFixture {
    const fs::path log = folder.dir / "calls.log";
    const fs::path copy = folder.dir / "copy.hta";
    const fs::path comspec = folder.dir / "comspec.sh";
    zaltest::ScopedEnv comspec_env{"COMSPEC", comspec.string()};

    HtaHandoffRun() { zaltest::write_recorder(comspec, log, copy); }

    // What the recorder saw when the document at path was handed to RERADA.
    std::vector<std::vector<std::string>> handed(const std::string& path) const {
        return {{comspec.string(), "/C", "RERADA", path}};
    }
};

TEST_F(HtaHandoffRun, OnlyWhenShownAndAPageWasStarted) {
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
        document = fresh;
        options.show_document = c.show;
        open();
        for (int i = 0; i < c.pages; ++i) hta::start_page(document);
        hta::close_document(document, options);
        EXPECT_EQ(zaltest::recorded_calls(log),
                  c.handed_off ? handed(document.path) : std::vector<std::vector<std::string>>{})
            << c.show << " " << c.pages;
    }
}

TEST_F(HtaHandoffRun, GetsTheWholeClosedDocumentAtAPathWithBlanks) {
    fs::create_directories(folder.dir / "Els meus informes");
    document.path = folder.suite_path("Els meus informes\\AB12CD34.hta");
    options.show_document = true;
    open();
    hta::start_page(document);
    hta::close_document(document, options);
    EXPECT_EQ(zaltest::recorded_calls(log), handed(document.path));
    std::string final_bytes =
        zaltest::read_bytes(folder.dir / "Els meus informes" / "AB12CD34.hta");
    EXPECT_EQ(zaltest::read_bytes(copy), final_bytes);
    EXPECT_EQ(final_bytes.substr(final_bytes.size() - footer.size()), footer);
}

TEST_F(HtaHandoffRun, RunsEvenWithoutADocumentFile) {
    document.path = folder.suite_path("missing\\AB12CD34.hta");
    options.show_document = true;
    hta::start_page(document);  // a PAGE line but no DEVICE line
    hta::close_document(document, options);
    EXPECT_EQ(zaltest::recorded_calls(log), handed(document.path));
}
#endif

}  // namespace
