// The session context from the environment and fixture Sessio.ini and
// VeskTerm.ini files: directory normalisation and fallback, the title, the
// colour key chosen by Seleccio and the colour table read from its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/session_internal.h"
#include "support/files.h"

namespace {

using zaltest::TempFolder;

// The suite's environment variables, cleared before and after each test.
struct SuiteEnvironment {
    // Clearing on construction as well as destruction means each test starts with none of the
    // three variables set, even after a test that failed midway.
    SuiteEnvironment() { clear(); }
    ~SuiteEnvironment() { clear(); }
    static void clear() {
        for (const char* name : {"ZALTMP", "ZALEXE", "TERM"}) zaltest::unset_env(name);
    }
};

// Fills entries two numbers at a time: number i goes to entry i / 2, component i % 2, and the rest
// stays zero. For example {15, 7, 9} gives entry 0 = {15, 7} and entry 1 = {9, 0}.
config::ColourTable table(std::vector<std::int16_t> v) {
    config::ColourTable t{};
    for (std::size_t i = 0; i < v.size(); ++i) t[i / 2][i % 2] = v[i];
    return t;
}

TEST(Session, ColourTextGivesTwoDigitsPerNumber) {
    struct Case {
        const char* text;
        config::ColourTable colours;
    };
    const std::vector<Case> cases = {
        {config::default_colour_text, table({15, 0, 7, 0, 0, 7, 0, 7, 0, 7})},
        {"1507", table({15, 7})},
        {"150", table({15, 0})},
        {"1507 9x1", table({15, 7, 9, 0})},
        {"0102030405060708091011", table({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"-1", table({-1})},
        {"", table({})},
    };
    // The text is streamed after a failed comparison so the failing case can be identified.
    for (const Case& c : cases) EXPECT_EQ(config::parse_colour_text(c.text), c.colours) << c.text;
}

TEST(Session, LoadsDirectoriesTitleAndOperator) {
    SuiteEnvironment environment;
    TempFolder folder;
    const std::string tmp = zaltest::suite_path(folder.dir);  // no trailing backslash
    zaltest::set_env("ZALTMP", tmp);
    zaltest::set_env("ZALEXE", "C:\\APP");
    zaltest::set_env("TERM", "D:\\IGNORED");
    zaltest::write_bytes(folder.dir / "Sessio.ini",
                         "[Menu]\r\nTitol=Factures\r\nOperador=Anna\r\n"
                         "[Terminal]\r\nDir=D:\\T01\r\n");
    config::SessionContext session;
    config::load_session_context(session);
    // A trailing backslash is expected to be added to the ZALTMP value, which lacks one.
    EXPECT_EQ(session.temp_dir, tmp + "\\");
    EXPECT_EQ(session.exe_dir, "C:\\APP");  // used exactly as given
    EXPECT_EQ(session.terminal_dir, "D:\\T01\\");
    // The title is expected to be padded with one space on each side.
    EXPECT_EQ(session.title, " Factures ");
    EXPECT_EQ(session.operator_name, "Anna");
    EXPECT_EQ(session.colours, table({15, 0, 7, 0, 0, 7, 0, 7, 0, 7}));
}

TEST(Session, MissingKeysAndTemporaryDirectoryFallBack) {
    SuiteEnvironment environment;
    TempFolder current, terminal;
    // The current directory is switched to this folder for the test's scope, so the Sessio.ini
    // written below is the one found.
    zaltest::CurrentDirectory here(current.dir);
    // ZALTMP unset: Sessio.ini is read from the current directory and gives
    // no title and no terminal directory, so TERM names it and the temporary
    // directory follows it, VeskTerm.ini included.
    zaltest::write_bytes(current.dir / "Sessio.ini", "[Menu]\r\nOperador=Pere\r\n");
    zaltest::write_bytes(terminal.dir / "VeskTerm.ini",
                         "[Pantalla]\r\nCol0=1112131415161718191A\r\n");
    zaltest::set_env("TERM", zaltest::suite_path(terminal.dir));
    config::SessionContext session;
    config::load_session_context(session);
    // Without a Titol key the title is still expected as the padding alone: two spaces.
    EXPECT_EQ(session.title, "  ");
    EXPECT_EQ(session.operator_name, "Pere");
    EXPECT_EQ(session.exe_dir, "");
    EXPECT_EQ(session.terminal_dir, terminal.path());
    EXPECT_EQ(session.temp_dir, terminal.path());
    // In this expectation the last pair "1A" reads as 1, and "9x1" in the first test gives 9 then
    // 0.
    EXPECT_EQ(session.colours, table({11, 12, 13, 14, 15, 16, 17, 18, 19, 1}));
}

TEST(Session, SeleccioChoosesTheColourKey) {
    struct Case {
        const char* what;
        std::string vesk_term;
        config::ColourTable colours;
    };
    // Each key's text starts with a different first number (1 for Col0, 2 for Col2, 3 for Col-1, 4
    // for Col32767), so the first entry's foreground shows which key was read.
    const std::string keys =
        "Col0=0100000000\r\nCol2=0200000000\r\nCol-1=0300000000\r\n"
        "Col32767=0400000000\r\n";
    const std::vector<Case> cases = {
        {"2", "[Pantalla]\r\nSeleccio=2\r\n" + keys, table({2})},
        {"none", "[Pantalla]\r\n" + keys, table({1})},
        {"abc", "[Pantalla]\r\nSeleccio=abc\r\n" + keys, table({1})},
        {"-1", "[Pantalla]\r\nSeleccio=-1\r\n" + keys, table({3})},
        {"2.5 rounds to 2", "[Pantalla]\r\nSeleccio=2.5\r\n" + keys, table({2})},
        {"99999 saturates", "[Pantalla]\r\nSeleccio=99999\r\n" + keys, table({4})},
        {"key missing", "[Pantalla]\r\nSeleccio=5\r\n" + keys,
         table({15, 0, 7, 0, 0, 7, 0, 7, 0, 7})},
        {"short text", "[Pantalla]\r\nCol0=1507\r\n", table({15, 7})},
        {"odd length: the last pair has one digit", "[Pantalla]\r\nCol0=157\r\n", table({15, 7})},
        {"odd length, nine digits", "[Pantalla]\r\nCol0=150712345\r\n", table({15, 7, 12, 34, 5})},
        {"no file", "", table({15, 0, 7, 0, 0, 7, 0, 7, 0, 7})},
    };
    // One environment covers every case; only ZALTMP is set per case, so TERM and ZALEXE stay
    // unset throughout.
    SuiteEnvironment environment;
    for (const Case& c : cases) {
        // A fresh folder per case keeps a VeskTerm.ini from an earlier case from being read again.
        TempFolder folder;
        zaltest::set_env("ZALTMP", folder.path());
        // An empty text means no file is written, which is what the "no file" case checks.
        if (!c.vesk_term.empty()) zaltest::write_bytes(folder.dir / "VeskTerm.ini", c.vesk_term);
        config::SessionContext session;
        config::load_session_context(session);
        // The case name is streamed so a failing case can be told apart.
        EXPECT_EQ(session.colours, c.colours) << c.what;
    }
}

}  // namespace
