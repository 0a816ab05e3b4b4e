// The run options from fixture option files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/run_options.h"
#include "hta/document.h"
#include "platform/platform.h"
#include "support/suite.h"

namespace {

namespace fs = std::filesystem;
using zaltest::TempFolder;

// Replaces every "{T}" by the folder's path (which ends in a backslash).
std::string with_folder(std::string text, const std::string& folder) {
    // Each search starts again from the beginning of the text, and 3 is the length of "{T}". For
    // example, "{T}OUT\\DOCS" with folder "X\\" becomes "X\\OUT\\DOCS".
    for (std::size_t at; (at = text.find("{T}")) != std::string::npos;) text.replace(at, 3, folder);
    return text;
}

// The expectations show the rules: show_document turns false only for a value of exactly "N" or
// "n". " N", "No" and "N ;x" keep it true, the last because the comment leaves "N " with its
// blank. output_dir defaults to the temporary directory and gains a backslash unless it ends in
// "/" or names a drive only. A blank-only Directori falls back to the default. PerCorreu=S gives
// 0.
TEST(RunOptions, ReadFromBothOptionFiles) {
    struct Case {
        const char* what;
        std::string zal_print;  // ZalPrint.ini in the temporary directory
        std::string terminal;   // ZALPRINT.INI in the terminal directory
        bool show;
        std::string output_dir;  // "{T}" is the temporary directory
        std::string keywords;
        // These are 16-bit, so 65536 is expected to clamp to 32767, the largest such value, rather
        // than wrap to 0.
        std::int16_t by_mail, print_also;
    };
    const std::vector<Case> cases = {
        {"defaults", "", "", true, "{T}", "", 0, 0},
        {"Mostrar=N", "[Opcions]\r\nMostrar=N\r\n", "", false, "{T}", "", 0, 0},
        {"Mostrar=n", "[Opcions]\r\nMostrar=n\r\n", "", false, "{T}", "", 0, 0},
        {"Mostrar=No", "[Opcions]\r\nMostrar=No\r\n", "", true, "{T}", "", 0, 0},
        {"Mostrar= N", "[Opcions]\r\nMostrar= N\r\n", "", true, "{T}", "", 0, 0},
        {"Mostrar=N ;x", "[Opcions]\r\nMostrar=N ;x\r\n", "", true, "{T}", "", 0, 0},
        {"Keywords", "[Opcions]\r\nKeywords=a, b\r\n", "", true, "{T}", "a, b", 0, 0},
        {"Keywords of blanks stay blanks", "[Opcions]\r\nKeywords=   \r\n", "", true, "{T}", "   ",
         0, 0},
        {"Directori gets a backslash", "[Opcions]\r\nDirectori={T}OUT\\DOCS\r\n", "", true,
         "{T}OUT\\DOCS\\", "", 0, 0},
        {"Directori ending in /", "[Opcions]\r\nDirectori={T}SLASH/\r\n", "", true, "{T}SLASH/", "",
         0, 0},
        {"Directori drive only", "[Opcions]\r\nDirectori=D:\r\n", "", true, "D:", "", 0, 0},
        {"Directori of blanks", "[Opcions]\r\nDirectori=   \r\n", "", true, "{T}", "", 0, 0},
        {"PerCorreu=S", "", "[Entrada]\r\nPerCorreu=S\r\n", true, "{T}", "", 0, 0},
        {"PerCorreu=1", "", "[Entrada]\r\nPerCorreu=1\r\nPrtTambe=1\r\n", true, "{T}", "", 1, 1},
        {"PerCorreu=-1", "", "[Entrada]\r\nPerCorreu=-1\r\n", true, "{T}", "", -1, 0},
        {"PerCorreu saturates, never wraps to 0", "", "[Entrada]\r\nPerCorreu=65536\r\n", true,
         "{T}", "", 32767, 0},
    };
    for (const Case& c : cases) {
        // Fresh folders for every case keep one case's option files from being read by the next.
        // An empty string still writes an empty file.
        TempFolder temp, terminal;
        config::SessionContext session;
        session.temp_dir = temp.path();
        session.terminal_dir = terminal.path();
        zaltest::write_bytes(temp.dir / "ZalPrint.ini", with_folder(c.zal_print, temp.path()));
        zaltest::write_bytes(terminal.dir / "ZALPRINT.INI", c.terminal);
        config::RunOptions options;
        config::read_run_options(session, options);
        // The trace is opened after reading, so it labels the five expectations that follow.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(options.show_document, c.show);
        // The expected value is expanded with the same temporary path, so cases written with "{T}"
        // can compare equal.
        EXPECT_EQ(options.output_dir, with_folder(c.output_dir, temp.path()));
        EXPECT_EQ(options.keywords, c.keywords);
        EXPECT_EQ(options.by_mail, c.by_mail);
        EXPECT_EQ(options.print_also, c.print_also);
    }
}

// The first test shows that a blank-only Keywords value stays as three blanks. This test checks
// that the document head still gets its keywords META line with those blanks. The document is
// opened and closed before its file is read back.
TEST(RunOptions, KeywordsOfOnlyBlanksStillGiveTheHeaderItsKeywordsLine) {
    zaltest::SuiteFolder suite;
    config::SessionContext session;
    // Both directories are the suite's temporary directory, so the one ZalPrint.ini is what the
    // options are read from.
    session.temp_dir = session.terminal_dir = suite.temp_dir();
    suite.write("ZalPrint.ini", "[Opcions]\r\nMostrar=N\r\nKeywords=   \r\n");
    config::RunOptions options;
    config::read_run_options(session, options);
    hta::HtaDocument document;
    document.path = suite.temp_dir() + "AB12CD34.hta";
    hta::open_document(document, session, options);
    hta::close_document(document);
    const zaltest::SplitDocument doc = zaltest::split_document(suite.read("AB12CD34.hta"));
    // A file without its end fails here, before the head is searched.
    ASSERT_TRUE(doc.complete);
    EXPECT_NE(doc.head.find("\r\n  <META NAME='keywords' CONTENT='   '>\r\n"), std::string::npos)
        << doc.head;
}

// A single call to read_run_options creates both OUT and the nested DOCS. Directori already ends
// in a backslash, so output_dir keeps it unchanged. by_mail comes from the [Entrada] section of
// the same file.
TEST(RunOptions, CreatesTheConfiguredDirectoryAlongItsPath) {
    TempFolder temp;
    config::SessionContext session;
    session.temp_dir = session.terminal_dir = temp.path();
    // One file serves as ZalPrint.ini and ZALPRINT.INI when the directories coincide.
    zaltest::write_bytes(temp.dir / "ZalPrint.ini", "[Opcions]\r\nDirectori=" + temp.path() +
                                                        "OUT\\DOCS\\\r\n"
                                                        "[Entrada]\r\nPerCorreu=1\r\n");
    config::RunOptions options;
    config::read_run_options(session, options);
    EXPECT_TRUE(fs::is_directory(temp.dir / "OUT" / "DOCS"));
    EXPECT_EQ(options.output_dir, temp.path() + "OUT\\DOCS\\");
    EXPECT_EQ(options.by_mail, 1);
}

}  // namespace
