// The INI reader over small files: comments, blanks around values, the quote
// pair rule, section header forms, key matching, the end of the section, and
// files that use other line ends, end early or are missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ini.h"
#include "support/files.h"

namespace {

using zaltest::TempFolder;

// Every case writes its own bytes to the same Test.ini and reads back one key. An empty expected
// value covers both an absent key and an empty one, so cases such as "two quotes become empty" and
// "other section" differ only in their labels.
TEST(IniReader, FindsValuesByTheSuiteRules) {
    struct Case {
        const char* what;
        // Raw bytes are written as given, so CR LF, a lone CR, a lone LF and the Ctrl-Z byte all
        // reach the reader exactly as listed.
        std::string file;
        const char* section;
        // These are the names asked for, which may carry blanks or a different letter case than
        // the file, as in " menu " and " titol ".
        const char* key;
        // The result is compared exactly, so leading or trailing blanks are part of what the
        // reader must return, as in " Factures" and "Factures ".
        std::string value;
    };
    const std::vector<Case> cases = {
        {"blank after = kept", "[Menu]\r\nTitol = Factures\r\n", "Menu", "Titol", " Factures"},
        {"blank before comment kept", "[Menu]\r\nTitol=Factures ; del mes\r\n", "Menu", "Titol",
         "Factures "},
        {"; always starts a comment", "[Terminal]\r\nDir=C:\\A;B\r\n", "Terminal", "Dir", "C:\\A"},
        {"quotes removed", "[Menu]\r\nTitol=\"Hola\"\r\n", "Menu", "Titol", "Hola"},
        {"blank before quote keeps both", "[Menu]\r\nTitol= \"Hola\"\r\n", "Menu", "Titol",
         " \"Hola\""},
        {"two quotes become empty", "[Menu]\r\nTitol=\"\"\r\n", "Menu", "Titol", ""},
        {"one quote unchanged", "[Menu]\r\nTitol=\"\r\n", "Menu", "Titol", "\""},
        {"one pair only", "[Menu]\r\nTitol=\"\"a\"\"\r\n", "Menu", "Titol", "\"a\""},
        {"= inside the value", "[Menu]\r\nTitol=a=b\r\n", "Menu", "Titol", "a=b"},
        {"header with blanks", "[ menu ]\r\nTitol=x\r\n", "Menu", "Titol", "x"},
        {"header upper case", "[MENU]\r\nTitol=x\r\n", "Menu", "Titol", "x"},
        {"header without ]", "[Menu\r\nTitol=x\r\n", "Menu", "Titol", "x"},
        {"text after ]", "[Menu] old\r\nTitol=x\r\n", "Menu", "Titol", "x"},
        {"indented lines", "   [Menu]\r\n   Titol  =x\r\n", "Menu", "Titol", "x"},
        {"key in other case", "[Menu]\r\nTITOL=x\r\n", "Menu", "Titol", "x"},
        {"OEM letter case", "[Menu]\r\nFA\x80=x\r\n", "Menu", "Fa\x87", "x"},
        {"asked names trimmed", "[Menu]\r\nTitol=x\r\n", " menu ", " titol ", "x"},
        {"tab before = is part of the key", "[Menu]\r\nTitol\t=x\r\n", "Menu", "Titol", ""},
        {"line without = skipped", "[Menu]\r\nTitol\r\nTitol=y\r\n", "Menu", "Titol", "y"},
        {"first key wins", "[Menu]\r\nTitol=a\r\nTitol=b\r\n", "Menu", "Titol", "a"},
        {"keys before any header ignored", "Titol=x\r\n[Menu]\r\n", "Menu", "Titol", ""},
        {"commented header", ";[Menu]\r\nTitol=x\r\n", "Menu", "Titol", ""},
        {"other section", "[Altres]\r\nTitol=x\r\n", "Menu", "Titol", ""},
        {"second section never searched",
         "[Menu]\r\nA=1\r\n[Altres]\r\nB=2\r\n[Menu]\r\nTitol=x\r\n", "Menu", "Titol", ""},
        {"same header ends the section too", "[Menu]\r\n[Menu]\r\nTitol=x\r\n", "Menu", "Titol",
         ""},
        {"CR line ends, no last end", "[Menu]\rTitol=x", "Menu", "Titol", "x"},
        {"LF-only file is one line", "[Menu]\nTitol=x\n", "Menu", "Titol", ""},
        {"Ctrl-Z ends the file", "[Menu]\r\n\x1ATitol=x\r\n", "Menu", "Titol", ""},
        {"Ctrl-Z ends the value", "[Menu]\r\nTitol=x\x1Ay\r\n", "Menu", "Titol", "x"},
        {"empty file", "", "Menu", "Titol", ""},
    };
    // One folder serves all cases, and each case writes Test.ini before its read.
    TempFolder folder;
    for (const Case& c : cases) {
        zaltest::write_bytes(folder.dir / "Test.ini", c.file);
        // The path is the folder's path string plus the bare name, so the reader gets a string
        // path rather than a filesystem path. The case's label is streamed so a failure names the
        // case.
        EXPECT_EQ(config::read_ini_value(folder.path() + "Test.ini", c.section, c.key), c.value)
            << c.what;
    }
}

TEST(IniReader, MissingFileAndNameInOtherLetterCase) {
    TempFolder folder;
    // A missing file gives an empty value rather than an error.
    EXPECT_EQ(config::read_ini_value(folder.path() + "Missing.ini", "Menu", "Titol"), "");
    // Here the directory "nodir" does not exist either, so the open fails one level higher than in
    // the line before, and the result is still empty.
    EXPECT_EQ(config::read_ini_value(folder.path() + "nodir\\Missing.ini", "Menu", "Titol"), "");
    // The file is written as ZalPrint.ini but asked for as ZALPRINT.INI below.
    zaltest::write_bytes(folder.dir / "ZalPrint.ini", "[Entrada]\r\nPerCorreu=1\r\n");
    // The file system ignores letter case; the POSIX backend does the same.
    EXPECT_EQ(config::read_ini_value(folder.path() + "ZALPRINT.INI", "Entrada", "PerCorreu"), "1");
}

}  // namespace
