// The platform layer as the rest of the system relies on it. Paths are
// written with "\" as the suite writes them; every test works in a scratch
// folder of its own under the temporary folder, so tests may run at once.
// The file and folder tests run on the real files and, in the POSIX test
// builds, on the files in memory too, which must keep the same contract.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform_internal.h"
#include "support/files.h"
#include "support/handles.h"

namespace {

using platform::no_file;

#ifndef _WIN32
// Turns a path of the suite into one for the POSIX shell.
std::string shell_path(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}
#endif

// Writes a whole file; false when it cannot be created.
bool put_file(const std::string& path, const std::string& text) {
    platform::FileHandle f = platform::create_shared_write(path);
    bool ok = platform::write_file(f, text.data(), text.size());
    platform::close_file(f);
    return f != no_file && ok;
}

// The files a test runs on.
enum class Files { real, memory };

std::string files_name(const ::testing::TestParamInfo<Files>& info) {
    return info.param == Files::real ? "real" : "memory";
}

// How a test's name and failures show its files.
void PrintTo(Files files, std::ostream* out) {
    *out << (files == Files::real ? "real files" : "files in memory");
}

// The backends of this build: the files in memory exist in the POSIX test builds only.
std::vector<Files> every_backend() {
#ifdef _WIN32
    return {Files::real};
#else
    return {Files::real, Files::memory};
#endif
}

// A folder made by the platform layer: in a scratch folder of the test's own,
// or on drive C: of a fresh tree of files in memory.
class PlatformFiles : public ::testing::TestWithParam<Files> {
  protected:
    void SetUp() override {
#ifndef _WIN32
        if (in_memory()) {
            platform::seam::use_memory_files(true);
            dir = "C:\\work";
        }
#endif
        ASSERT_TRUE(platform::create_directory(dir));
    }
    void TearDown() override {
#ifndef _WIN32
        if (in_memory()) platform::seam::use_memory_files(false);
#endif
    }
    bool in_memory() const { return GetParam() == Files::memory; }
    std::string at(const std::string& name) const { return dir + "\\" + name; }
    zaltest::TempFolder scratch{"zalprint-platform"};
    std::string dir = scratch.path() + "work";
};

INSTANTIATE_TEST_SUITE_P(Files, PlatformFiles, ::testing::ValuesIn(every_backend()), files_name);

// ---- Files -----------------------------------------------------------------

TEST_P(PlatformFiles, SharedOpensCoexistAndSeeEachOthersWrites) {
    ASSERT_TRUE(put_file(at("f.txt"), "old contents"));
    platform::FileHandle reader = platform::open_shared_read(at("f.txt"));
    ASSERT_NE(reader, no_file);
    platform::FileHandle writer = platform::create_shared_write(at("f.txt"));
    ASSERT_NE(writer, no_file) << "a file open for shared reading can be created again";
    platform::FileHandle both = platform::open_read_write(at("f.txt"));
    ASSERT_NE(both, no_file) << "and opened for reading and writing";
    EXPECT_EQ(platform::file_size(reader), 0) << "create truncates";

    ASSERT_TRUE(platform::write_file(writer, "new", 3));
    EXPECT_EQ(zaltest::read_to_end(reader), "new");
    ASSERT_TRUE(platform::seek_file(both, 3));
    ASSERT_TRUE(platform::write_file(both, "er", 2));
    ASSERT_TRUE(platform::seek_file(reader, 0));
    EXPECT_EQ(zaltest::read_to_end(reader), "newer");

    platform::close_file(both);
    platform::close_file(writer);
    platform::close_file(reader);
}

TEST_P(PlatformFiles, ReadWriteCreatesKeepsSeeksAndCuts) {
    platform::FileHandle f = platform::open_read_write(at("rw.bin"));
    ASSERT_NE(f, no_file) << "a missing file is created";
    EXPECT_EQ(platform::file_size(f), 0);
    ASSERT_TRUE(platform::write_file(f, "abcdef", 6));
    platform::close_file(f);

    f = platform::open_read_write(at("rw.bin"));
    ASSERT_NE(f, no_file);
    EXPECT_EQ(platform::file_size(f), 6) << "an existing file keeps its contents";
    ASSERT_TRUE(platform::seek_file(f, 2));
    ASSERT_TRUE(platform::write_file(f, "XY", 2));
    ASSERT_TRUE(platform::seek_file(f, 0));
    EXPECT_EQ(zaltest::read_to_end(f), "abXYef");
    char byte;
    EXPECT_EQ(platform::read_file(f, &byte, 1), 0) << "0 at the end";
    ASSERT_TRUE(platform::seek_file(f, 3));
    ASSERT_TRUE(platform::set_file_end(f));
    EXPECT_EQ(platform::file_size(f), 3);
    EXPECT_FALSE(platform::seek_file(f, -1));
    platform::close_file(f);

    f = platform::open_existing_read_write(at("rw.bin"));
    ASSERT_NE(f, no_file);
    EXPECT_EQ(zaltest::read_to_end(f), "abX");
    platform::close_file(f);
    EXPECT_EQ(platform::open_existing_read_write(at("missing.bin")), no_file);
    EXPECT_EQ(platform::open_shared_read(at("missing.bin")), no_file) << "and creates nothing";

#ifdef _WIN32
    // A file held by open_unshared, as another program may hold it, opens for nobody else.
    platform::FileHandle held = platform::open_unshared(at("rw.bin"));
    ASSERT_NE(held, no_file);
    EXPECT_EQ(platform::open_read_write(at("rw.bin")), no_file);
    EXPECT_EQ(platform::open_shared_read(at("rw.bin")), no_file);
    platform::close_file(held);
#endif

    EXPECT_TRUE(platform::delete_file(at("rw.bin")));
    EXPECT_EQ(platform::open_shared_read(at("rw.bin")), no_file);
    EXPECT_FALSE(platform::delete_file(at("rw.bin")));
}

TEST_P(PlatformFiles, CreateNewTakesOnlyAFreeName) {
    bool taken = true;
    platform::FileHandle f = platform::create_new_write(at("new.hta"), taken);
    ASSERT_NE(f, no_file);
    EXPECT_FALSE(taken);
    ASSERT_TRUE(platform::write_file(f, "mine", 4));

    // The name is in use now, by a file (in any letter case) or by a folder.
    EXPECT_EQ(platform::create_new_write(at("new.hta"), taken), no_file);
    EXPECT_TRUE(taken);
    EXPECT_EQ(platform::create_new_write(at("NEW.HTA"), taken), no_file);
    EXPECT_TRUE(taken);
    platform::close_file(f);
    ASSERT_TRUE(platform::create_directory(at("sub")));
    EXPECT_EQ(platform::create_new_write(at("sub"), taken), no_file);
    EXPECT_TRUE(taken);
    platform::FileHandle r = platform::open_shared_read(at("new.hta"));
    EXPECT_EQ(zaltest::read_to_end(r), "mine") << "a refused creation leaves the file alone";
    platform::close_file(r);

    // A name that cannot be made at all is not taken.
    EXPECT_EQ(platform::create_new_write(at("missing\\new.hta"), taken), no_file);
    EXPECT_FALSE(taken);
    EXPECT_EQ(platform::create_new_write("", taken), no_file);
    EXPECT_FALSE(taken);
}

TEST_P(PlatformFiles, FailedOpensGiveNoFileAndNoFileTakesNothing) {
    EXPECT_EQ(platform::open_shared_read("no_such_file_here.txt"), no_file);
    EXPECT_EQ(platform::create_shared_write("no_such_dir_here\\f.txt"), no_file);
    EXPECT_EQ(platform::open_read_write("no_such_dir_here\\f.txt"), no_file);
    EXPECT_EQ(platform::open_existing_read_write("no_such_file_here.txt"), no_file);
    char byte = 0;
    EXPECT_EQ(platform::read_file(no_file, &byte, 1), -1);
    EXPECT_FALSE(platform::write_file(no_file, &byte, 1));
    EXPECT_FALSE(platform::seek_file(no_file, 0));
    EXPECT_EQ(platform::file_size(no_file), -1);
    EXPECT_FALSE(platform::set_file_end(no_file));
    platform::close_file(no_file);
}

// Windows would take a NUL byte as the end of a name and reach another file.
TEST_P(PlatformFiles, NameWithNulByteIsRefused) {
    ASSERT_TRUE(put_file(at("keep"), "precious"));
    std::string cut = at("keep") + std::string(1, '\0') + "x";
    EXPECT_EQ(platform::create_shared_write(cut), no_file);
    EXPECT_EQ(platform::open_read_write(cut), no_file);
    EXPECT_FALSE(platform::delete_file(cut));
    platform::FileHandle f = platform::open_shared_read(at("keep"));
    EXPECT_EQ(zaltest::read_to_end(f), "precious");
    platform::close_file(f);
}

#ifdef _WIN32
// Devices are not files of the suite: reading the console would wait for the keyboard.
TEST(PlatformNoFile, DevicesAreNotOpened) {
    for (const char* device : {"CON", "NUL", "C:\\NUL"}) {
        platform::FileHandle f = platform::open_shared_read(device);
        EXPECT_EQ(f, no_file) << device;
        platform::close_file(f);
    }
    for (platform::FileHandle f :
         {platform::open_read_write("NUL"), platform::open_existing_read_write("CON")}) {
        EXPECT_EQ(f, no_file);
        platform::close_file(f);
    }
}
#endif

// ---- Directories -----------------------------------------------------------

using PlatformFolders = PlatformFiles;
INSTANTIATE_TEST_SUITE_P(Files, PlatformFolders, ::testing::ValuesIn(every_backend()), files_name);

TEST_P(PlatformFolders, CreateDirectoryOnceAndItsAttributes) {
    EXPECT_TRUE(platform::create_directory(at("sub")));
    EXPECT_FALSE(platform::create_directory(at("sub"))) << "it exists";
    EXPECT_FALSE(platform::create_directory(at("no\\parent")));
    EXPECT_NE(platform::file_attributes(at("sub")) & platform::attr_directory, 0u);
}

TEST_P(PlatformFolders, FindFirstEntryMatchesLastComponent) {
    ASSERT_TRUE(put_file(at("alpha.txt"), "a"));
    ASSERT_TRUE(put_file(at("beta.dat"), "b"));
    ASSERT_TRUE(platform::create_directory(at("empty")));
    ASSERT_TRUE(platform::create_directory(at("one")));
    ASSERT_TRUE(put_file(at("one\\only.txt"), "o"));

    struct Case {
        std::string pattern;
        bool found;
        std::string name;
    };
    const Case cases[] = {
        {at("alpha.txt"), true, "alpha.txt"},
        {at("ALPHA.TXT"), true, "alpha.txt"},  // names match without regard to case
        {at("*.dat"), true, "beta.dat"},
        {at("alph?.txt"), true, "alpha.txt"},
        {at("b*"), true, "beta.dat"},
        {at("one\\"), true, "only.txt"},  // a folder pattern: every entry of it
        {at("one\\*"), true, "only.txt"},
        {at("empty\\"), false, ""},  // "." and ".." are never returned
        {at("empty\\*"), false, ""},
        {at("missing*"), false, ""},
        {at("nodir\\alpha.txt"), false, ""},
#ifdef _WIN32
        {"", false, ""},
#endif
    };
    for (const Case& c : cases) {
        platform::DirEntry entry;
        EXPECT_EQ(platform::find_first_entry(c.pattern, entry), c.found) << c.pattern;
        if (c.found) {
            EXPECT_EQ(entry.name, c.name) << c.pattern;
        }
    }

    platform::DirEntry entry;
    ASSERT_TRUE(platform::find_first_entry(at("emp*"), entry));
    EXPECT_NE(entry.attributes & platform::attr_directory, 0u) << "the entry's attributes";
}

// The files in memory keep no read-only, hidden or system attribute: those
// cases are left to the real files.
TEST_P(PlatformFolders, FileAttributesOfFilesFoldersAndMissingPaths) {
    ASSERT_TRUE(put_file(at("plain.txt"), "p"));
    ASSERT_TRUE(put_file(at("locked.txt"), "l"));
#ifdef _WIN32
    ASSERT_TRUE(put_file(at("hidden.txt"), "h"));
    ASSERT_TRUE(put_file(at("system.txt"), "s"));
    platform::run_process("attrib +r \"" + at("locked.txt") + "\"");
    platform::run_process("attrib +h \"" + at("hidden.txt") + "\"");
    platform::run_process("attrib +s \"" + at("system.txt") + "\"");
#else
    platform::run_process("chmod a-w \"" + shell_path(at("locked.txt")) + "\"");
#endif
    constexpr std::uint32_t kinds = platform::attr_read_only | platform::attr_hidden |
                                    platform::attr_system | platform::attr_directory;
    struct Case {
        std::string path;
        std::uint32_t bits;  // which of the kinds are set
    };
    const Case cases[] = {
        {at("plain.txt"), 0},
        {at("locked.txt"), platform::attr_read_only},
#ifdef _WIN32
        {at("hidden.txt"), platform::attr_hidden},
        {at("system.txt"), platform::attr_system},
#endif
        {dir, platform::attr_directory},
    };
    for (const Case& c : cases) {
        if (in_memory() && c.bits != 0 && c.bits != platform::attr_directory) continue;
        std::uint32_t attributes = platform::file_attributes(c.path);
        ASSERT_NE(attributes, platform::invalid_attributes) << c.path;
        EXPECT_EQ(attributes & kinds, c.bits) << c.path;
    }
    EXPECT_EQ(platform::file_attributes(at("missing.txt")), platform::invalid_attributes);
    EXPECT_EQ(platform::file_attributes(at("nodir\\missing.txt")), platform::invalid_attributes);
    EXPECT_EQ(platform::file_attributes(""), platform::invalid_attributes);
}

// ---- Environment and clocks ------------------------------------------------

TEST(PlatformEnvironment, SetUnsetAndLongValues) {
    const std::string long_value(1000, 'v');
#ifdef _WIN32
    ASSERT_EQ(_putenv_s("ZALPRINT_TEST_LONG", long_value.c_str()), 0);
#else
    ASSERT_EQ(setenv("ZALPRINT_TEST_LONG", long_value.c_str(), 1), 0);
#endif
    EXPECT_EQ(platform::get_env("ZALPRINT_TEST_LONG"), long_value);
#ifdef _WIN32
    const bool names_ignore_case = true;
#else
    const bool names_ignore_case = false;
#endif
    EXPECT_EQ(platform::get_env("zalprint_test_long") == long_value, names_ignore_case);
    EXPECT_EQ(platform::get_env("ZALPRINT_TEST_SURELY_UNSET"), "");
    EXPECT_EQ(platform::get_env(""), "");
}

// Days from 1970-01-01 to a Gregorian date.
long days_since_epoch(int year, int month, int day) {
    year -= month <= 2;
    long era = (year >= 0 ? year : year - 399) / 400;
    long yoe = year - era * 400;
    long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

TEST(PlatformClocks, UtcAgreesWithTheLibraryClockAndLocalTimeIsInRange) {
    std::time_t before = std::time(nullptr);
    platform::UtcDateTime utc = platform::utc_now();
    std::time_t after = std::time(nullptr);
    EXPECT_GE(utc.year, 2020);
    EXPECT_GE(utc.month, 1);
    EXPECT_LE(utc.month, 12);
    long long seconds = days_since_epoch(utc.year, utc.month, utc.day) * 86400LL + utc.hour * 3600 +
                        utc.minute * 60 + utc.second;
    EXPECT_GE(seconds, static_cast<long long>(before) - 1);
    EXPECT_LE(seconds, static_cast<long long>(after) + 1);

    platform::LocalTimeOfDay local = platform::local_time_of_day();
    EXPECT_TRUE(local.hour >= 0 && local.hour <= 23);
    EXPECT_TRUE(local.minute >= 0 && local.minute <= 59);
    EXPECT_TRUE(local.second >= 0 && local.second <= 60);
    EXPECT_TRUE(local.millisecond >= 0 && local.millisecond <= 999);

    // The monotonic clock never goes back.
    std::uint64_t last = platform::monotonic_ms();
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t now = platform::monotonic_ms();
        EXPECT_GE(now, last);
        last = now;
    }
}

// ---- OEM code page -------------------------------------------------------

// The conversions as a caller sees them: the bytes or units, or none.
std::u16string wide(const std::string& text) {
    std::u16string out;
    EXPECT_TRUE(platform::oem_to_utf16(text, out));
    return out;
}

std::string oem(const std::u16string& text) {
    std::string out;
    EXPECT_TRUE(platform::utf16_to_oem(text, out));
    return out;
}

TEST(PlatformOemCodePage, RoundTripsEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::u16string units = wide(all);
    ASSERT_EQ(units.size(), 256u) << "one unit per byte, NUL included";
    EXPECT_EQ(oem(units), all);
}

TEST(PlatformOemCodePage, IsTheSuitesCodePage) {
    // Byte 0xD5 is the one difference between CP850, which wine uses for the
    // suite's Catalan locale, and CP858 of the POSIX backend.
#ifdef _WIN32
    const char16_t d5 = 0x0131;
#else
    const char16_t d5 = 0x20AC;
#endif
    EXPECT_EQ(wide("\xD5"), std::u16string(1, d5));
    EXPECT_EQ(wide("A\x82\xC4\xDA"), u"A\u00E9\u2500\u250C");
    EXPECT_EQ(oem(u"A\u00E9\u2500\u250C"), "A\x82\xC4\xDA");
    // Characters outside the code page become "?", never a look-alike.
    EXPECT_EQ(oem(u"\u0100x\u4E2D\u0141"), "?x??");
    EXPECT_EQ(wide(""), u"");
    EXPECT_EQ(oem(u""), "");
}

// ---- Processes -------------------------------------------------------------

TEST(PlatformProcesses, ExitCodesLongCommandLinesAndMissingPrograms) {
#ifdef _WIN32
    const std::string exits_with = "cmd /c exit ";
    // cmd runs the rest of its line: the exit comes behind 300 characters.
    const std::string long_line = "cmd /c set ZALPRINT_PAD=" + std::string(300, 'x') + "& exit 9";
#else
    const std::string exits_with = "sh -c \"exit $0\" ";
    const std::string long_line = "sh -c \"exit ${#1}\" x " + std::string(300, 'x');
#endif
    EXPECT_EQ(platform::run_process(exits_with + "7"), 7);
    EXPECT_EQ(platform::run_process(exits_with + "0"), 0);
#ifdef _WIN32
    EXPECT_EQ(platform::run_process(long_line), 9);
#else
    EXPECT_EQ(platform::run_process(long_line), 300 % 256);
#endif
    EXPECT_EQ(platform::run_process("zalprint_no_such_program_anywhere"), 0);
    EXPECT_EQ(platform::run_process(""), 0);
}

// A recorded program is not started: its command line is kept, and it ends
// at once with exit code 0.
TEST(PlatformProcesses, RecordedProgramsAreNotStarted) {
#ifdef _WIN32
    const std::string exits_7 = "cmd /c exit 7";
#else
    const std::string exits_7 = "sh -c \"exit 7\"";
#endif
    std::vector<std::string> log;
    platform::seam::record_processes(&log);
    EXPECT_EQ(platform::run_process(exits_7), 0);
    EXPECT_EQ(platform::run_process("RERADA C:\\x.hta"), 0);
    platform::seam::record_processes(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{exits_7, "RERADA C:\\x.hta"}));
    EXPECT_EQ(platform::run_process(exits_7), 7) << "started again";
}

// ---- The test builds' clocks -----------------------------------------------------

TEST(PlatformClocks, TestClocksMoveOnlyWhenTheTestsSay) {
    platform::seam::set_clock(1000);
    EXPECT_EQ(platform::monotonic_ms(), 1000u);
    platform::seam::advance_clock(250);
    platform::sleep_ms(3000);  // waits no real time
    EXPECT_EQ(platform::monotonic_ms(), 4250u);
    EXPECT_EQ(platform::seam::clock_reads(), 2);

    platform::seam::set_wall_clock({{9, 0, 0, 0}, {9, 0, 1, 5}}, {2024, 2, 29, 23, 59, 58});
    EXPECT_EQ(platform::local_time_of_day().second, 0);
    const platform::LocalTimeOfDay later = platform::local_time_of_day();
    EXPECT_EQ(later.second, 1);
    EXPECT_EQ(later.millisecond, 5);
    EXPECT_EQ(platform::local_time_of_day().second, 1) << "the last reading stays";
    EXPECT_EQ(platform::seam::wall_clock_reads(), 3);
    const platform::UtcDateTime utc = platform::utc_now();
    EXPECT_EQ(utc.year * 10000 + utc.month * 100 + utc.day, 20240229);
    EXPECT_EQ(utc.hour * 10000 + utc.minute * 100 + utc.second, 235958);

    platform::seam::use_real_clock();
    const std::uint64_t before = platform::monotonic_ms();
    platform::sleep_ms(100);
    EXPECT_GE(platform::monotonic_ms() - before, 60u) << "a real sleep (the clock ticks in 16 ms)";
    EXPECT_NE(platform::utc_now().year, 2024);
}

}  // namespace
