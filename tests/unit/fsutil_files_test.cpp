// Unique names, directory paths and the existence test: the generator's
// arithmetic from fixed inputs, the name's form, the attempt loop over a
// scripted clock, directories created along paths, and which entries count
// as present.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "fsutil/files_internal.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using zaltest::TempFolder;

TEST(NameGenerator, SeedIsTheSingleNearestToHundredthsOfSeconds) {
    struct Case {
        int h, m, s, ms;
        std::uint32_t bits;
    };
    // The seed is the time in hundredths of seconds, rounded to single precision and returned as
    // the float's bit pattern, so above 2^23 the fraction is lost.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, 0x00000000},       // 0.0
        {0, 0, 0, 5, 0x3F000000},       // 0.5
        {1, 0, 0, 0, 0x48AFC800},       // 360000.0
        {12, 34, 56, 789, 0x4A8A3C1E},  // 4527678.9 -> 4527679.0
        {23, 18, 6, 95, 0x4B000002},    // 8388609.5, a tie above 2^23 -> 8388610 (even)
        {23, 59, 59, 999, 0x4B03D600},  // 8639999.9 -> 8640000.0
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsutil::seed_from_time(c.h, c.m, c.s, c.ms), c.bits)
            << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
}

TEST(NameGenerator, DrawsFollowTheLinearCongruence) {
    // The state steps as x * 134775813 + 1 modulo 2^32, and the draw comes from the new state:
    // from 0 the state becomes 1, and (1 div 2) / 2^31 is 0.
    std::uint32_t state = 0;
    EXPECT_EQ(fsutil::next_random(state), 0.0);
    EXPECT_EQ(state, 1u);
    // 134775814 halved is 67387907.
    EXPECT_EQ(fsutil::next_random(state), 67387907.0 / 2147483648.0);
    EXPECT_EQ(state, 134775814u);
    fsutil::next_random(state);
    EXPECT_EQ(state, 3698175007u);  // wraps modulo 2^32

    // r is (x div 2) / 2^31, so the largest state gives the largest r below 1.
    state = 0xFFFFFFFFu;
    double r = 0;
    // A thousand draws from the largest state check that each one stays in [0, 1).
    for (int i = 0; i < 1000; ++i) {
        r = fsutil::next_random(state);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(NameGenerator, MapsDrawsOntoDigitsAndCapitals) {
    const double two31 = 2147483648.0;
    // The smallest draws n / 2^31 with floor(36 r) = 10 and 35.
    const long long first_a = ((10LL << 31) + 35) / 36;
    const long long first_z = ((35LL << 31) + 35) / 36;
    struct Case {
        double r;
        char c;
    };
    const std::vector<Case> cases = {
        {0.0, '0'},
        {(first_a - 1) / two31, '9'},
        {first_a / two31, 'A'},
        {(first_z - 1) / two31, 'Y'},
        {first_z / two31, 'Z'},
        {(two31 - 1) / two31, 'Z'},
    };
    for (const Case& c : cases) EXPECT_EQ(fsutil::name_char_for(c.r), c.c) << c.r;

    std::uint32_t state = 0;
    std::string drawn;
    // Eight draws from state 0 make the random part of a name drawn with seed 0.
    for (int i = 0; i < 8; ++i) drawn += fsutil::random_name_char(state);
    EXPECT_EQ(drawn, "01U79OB5");
}

TEST(UniqueName, FormOfDirectoryPrefixAndExtension) {
    struct Case {
        const char* dir;
        const char* prefix;
        const char* ext;
        const char* head;  // directory and prefix as they appear
        std::size_t random;
        const char* tail;  // "." and extension, or nothing
    };
    // The directory is trimmed and gets a backslash unless it is empty or ends in a colon,
    // backslash or slash; the prefix is trimmed and cut to three letters, and random characters
    // fill the base to eight; the extension is trimmed, loses a leading dot and is cut to three,
    // and an empty one leaves no dot.
    const std::vector<Case> cases = {
        {"", "", "hta", "", 8, ".hta"},
        {"   ", "", "hta", "", 8, ".hta"},
        {"C:", "", "hta", "C:", 8, ".hta"},
        {"C:\\T\\", "", "hta", "C:\\T\\", 8, ".hta"},
        {"C:\\T/", "", "hta", "C:\\T/", 8, ".hta"},
        {" C:\\T ", "", "hta", "C:\\T\\", 8, ".hta"},
        {"T", "ABCDE", "hta", "T\\ABC", 5, ".hta"},
        {"T", " ab ", "hta", "T\\ab", 6, ".hta"},
        {"T", "", "HTML", "T\\", 8, ".HTM"},
        {"T", "", ".hta", "T\\", 8, ".hta"},
        {"T", "", " .hta ", "T\\", 8, ".hta"},
        {"T", "", ".", "T\\", 8, ""},
        {"T", "", "   ", "T\\", 8, ""},
        {"T", "", "", "T\\", 8, ""},
    };
    for (const Case& c : cases) {
        // Every case uses the same seed, since only the name's form is checked here.
        std::string name = fsutil::unique_name_candidate(c.dir, c.prefix, c.ext, 12345u);
        std::string head = c.head, tail = c.tail;
        SCOPED_TRACE(std::string("dir '") + c.dir + "' prefix '" + c.prefix + "' ext '" + c.ext +
                     "' gives " + name);
        ASSERT_EQ(name.size(), head.size() + c.random + tail.size());
        EXPECT_EQ(name.substr(0, head.size()), head);
        EXPECT_EQ(name.substr(name.size() - tail.size()), tail);
        // Each random character must be a digit or a capital letter.
        for (char ch : name.substr(head.size(), c.random))
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'A' && ch <= 'Z'));
    }
    // With seed 0 the name is exactly the eight draws checked above.
    EXPECT_EQ(fsutil::unique_name_candidate("", "", "hta", 0), "01U79OB5.hta");
    EXPECT_EQ(fsutil::unique_name_candidate("", "", "hta", fsutil::seed_from_time(12, 34, 56, 789)),
              "JG5UYR1P.hta");
}

// The test builds' wall clock, set for as long as this lives.
struct WallClock {
    // Every clock reading made while this object lives comes from the list, and the destructor
    // returns to the real clock; copying is deleted so only one object restores it.
    explicit WallClock(const std::vector<platform::LocalTimeOfDay>& readings) {
        platform::seam::set_wall_clock(readings);
    }
    ~WallClock() { platform::seam::use_real_clock(); }
    WallClock(const WallClock&) = delete;
    WallClock& operator=(const WallClock&) = delete;
};

// A scripted clock: 12:34:56.789 for the first two readings, then a second
// later (the seed's resolution is a few milliseconds at this time of day).
const std::vector<platform::LocalTimeOfDay> scripted_clock = {
    {12, 34, 56, 789}, {12, 34, 56, 789}, {12, 34, 57, 789}};
// A clock that stands still.
const std::vector<platform::LocalTimeOfDay> frozen_clock = {{9, 0, 0, 0}};

TEST(UniqueName, DrawsAgainOnlyWhenAnOrdinaryFileHoldsTheName) {
    enum class Taken { nothing, ordinary_file, read_only_file, directory };
    struct Case {
        Taken taken;
        bool moves_on;  // the name of the later clock reading is returned
    };
    const std::vector<Case> cases = {
        {Taken::nothing, false},
        {Taken::ordinary_file, true},
        {Taken::read_only_file, false},
        {Taken::directory, false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The names the first and the later clock reading would give, built from the same seeds
        // the scripted clock yields.
        const std::string first = fsutil::unique_name_candidate(
            folder.path(), "", "hta", fsutil::seed_from_time(12, 34, 56, 789));
        const std::string later = fsutil::unique_name_candidate(
            folder.path(), "", "hta", fsutil::seed_from_time(12, 34, 57, 789));
        // The candidate holds the folder path, so its tail is the file name inside the folder.
        const fs::path taken = folder.dir / first.substr(folder.path().size());
        if (c.taken == Taken::directory) fs::create_directory(taken);
        if (c.taken == Taken::ordinary_file || c.taken == Taken::read_only_file)
            zaltest::write_bytes(taken, "x");
        // Clearing every write permission makes the file read-only.
        if (c.taken == Taken::read_only_file)
            fs::permissions(
                taken, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        const WallClock clock(scripted_clock);
        std::string name = fsutil::make_unique_name(folder.path(), "", "hta");
        // Only an ordinary, writable file forces a new draw; a read-only file or a directory under
        // the name counts as free, and the first name is returned.
        EXPECT_EQ(name, c.moves_on ? later : first) << static_cast<int>(c.taken);
        // The same clock reading is tried again before the clock moves on.
        EXPECT_EQ(platform::seam::wall_clock_reads(), c.moves_on ? 3 : 1)
            << static_cast<int>(c.taken);
    }
}

TEST(UniqueName, AClockThatStandsStillDoesNotHoldTheRun) {
    TempFolder folder;
    const std::string taken =
        fsutil::unique_name_candidate(folder.path(), "", "hta", fsutil::seed_from_time(9, 0, 0, 0));
    zaltest::write_bytes(folder.dir / taken.substr(folder.path().size()), "x");
    const WallClock clock(frozen_clock);
    std::string name = fsutil::make_unique_name(folder.path(), "", "hta");
    // The clock gives the same reading every time, yet a different, free name of the same length
    // comes back.
    EXPECT_NE(name, taken);
    EXPECT_EQ(name.size(), taken.size());
    EXPECT_FALSE(fs::exists(folder.dir / name.substr(folder.path().size())));
}

// The creation of a drawn name, when another process may have taken it since
// it was drawn. The clock stands still, so a redraw cannot rely on it moving.
TEST(UniqueFile, CreatesOnlyAFreeNameAndDrawsAgainWhileItIsTaken) {
    enum class There { nothing, another_runs_file, folder, missing_folder };
    struct Case {
        There there;
        bool created, same_name;
    };
    const Case cases[] = {
        {There::nothing, true, true},
        {There::another_runs_file, true, false},
        {There::folder, true, false},
        {There::missing_folder, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.there));
        TempFolder folder;
        // The missing-folder case names a subfolder that doesn't exist, so no file can be created
        // there.
        const std::string dir =
            folder.path() + (c.there == There::missing_folder ? "missing\\" : "");
        const std::string drawn =
            fsutil::unique_name_candidate(dir, "", "hta", fsutil::seed_from_time(9, 0, 0, 0));
        const fs::path drawn_file = folder.dir / drawn.substr(folder.path().size());
        if (c.there == There::another_runs_file) zaltest::write_bytes(drawn_file, "theirs");
        if (c.there == There::folder) fs::create_directory(drawn_file);
        // The path goes in holding the drawn name and is replaced whenever another name has to be
        // drawn.
        std::string path = drawn;
        const WallClock clock(frozen_clock);
        const platform::FileHandle file = fsutil::create_unique_file(path, dir, "", "hta");
        EXPECT_EQ(file != platform::no_file, c.created);
        platform::close_file(file);
        // A name taken by a file or folder leads to a new name; a missing folder leaves the path
        // as drawn.
        EXPECT_EQ(path == drawn, c.same_name) << path;
        if (c.there == There::another_runs_file) {
            // The other run's file is not written over: its bytes stay.
            EXPECT_EQ(zaltest::read_bytes(drawn_file), "theirs");
        }
        if (c.created) {
            EXPECT_EQ(path.size(), drawn.size());
            EXPECT_TRUE(fs::is_regular_file(folder.dir / path.substr(folder.path().size())));
            // A newly created file is empty.
            EXPECT_EQ(zaltest::read_bytes(folder.dir / path.substr(folder.path().size())), "");
        }
        if (c.there == There::missing_folder) {
            // A failed creation leaves nothing behind in the folder.
            EXPECT_TRUE(fs::is_empty(folder.dir));
        }
    }
}

TEST(UniqueFile, GivesUpWhenTheNameStaysTaken) {
    TempFolder folder;
    const std::string drawn =
        fsutil::unique_name_candidate(folder.path(), "", "hta", fsutil::seed_from_time(9, 0, 0, 0));
    // A directory holds the drawn name and the clock stands still, so every attempt meets a taken
    // name.
    fs::create_directory(folder.dir / drawn.substr(folder.path().size()));
    std::string path = drawn;
    const WallClock clock(frozen_clock);
    // After five attempts the call returns no_file instead of going on.
    EXPECT_EQ(fsutil::create_unique_file_giving_up_after(path, folder.path(), "", "hta", 5),
              platform::no_file);
    // Only the blocking directory is in the folder, so failed attempts create nothing.
    EXPECT_EQ(zaltest::entry_names(folder.dir).size(), 1u);
}

TEST(DirectoryPath, AttemptsEachPrefixEndingBeforeABackslash) {
    using List = std::vector<std::string>;
    struct Case {
        const char* path;
        List attempts;
    };
    // Each prefix ending before a backslash is attempted, then the whole path; a trailing
    // backslash or spaces add no attempt, a bare drive gives none, a drive root keeps its
    // backslash, and a path opening with two backslashes starts with a lone one.
    const std::vector<Case> cases = {
        {"C:\\REPORTS\\OUT", {"C:\\REPORTS", "C:\\REPORTS\\OUT"}},
        {"OUT\\DOCS", {"OUT", "OUT\\DOCS"}},
        {"\\OUT\\DOCS", {"\\OUT", "\\OUT\\DOCS"}},
        {"OUT\\DOCS\\", {"OUT", "OUT\\DOCS"}},
        {"OUT\\  ", {"OUT"}},
        {"", {}},
        {"C:", {}},
        {"C:\\", {"C:\\"}},
        {"C:OUT", {"C:OUT"}},
        {"\\\\server\\share\\dir",
         {"\\", "\\\\server", "\\\\server\\share", "\\\\server\\share\\dir"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsutil::directory_path_attempts(c.path), c.attempts) << c.path;
}

TEST(DirectoryPath, CreatesNestedAbsoluteAndRelativePaths) {
    TempFolder folder;
    // Absolute: on Windows a drive path under the temporary folder.
    fsutil::make_directory_path(folder.path() + "abs\\one\\two");
    EXPECT_TRUE(fs::is_directory(folder.dir / "abs" / "one" / "two"));
    // Existing parts are passed over, a trailing backslash is harmless.
    fsutil::make_directory_path(folder.path() + "abs\\one\\three\\");
    EXPECT_TRUE(fs::is_directory(folder.dir / "abs" / "one" / "three"));
    {
        // Within this block the working directory is the temporary folder, so the relative path is
        // made there.
        zaltest::CurrentDirectory here(folder.dir);
        fsutil::make_directory_path("rel\\a\\b");
    }
    EXPECT_TRUE(fs::is_directory(folder.dir / "rel" / "a" / "b"));
}

TEST(PathExists, OnlyOrdinaryFilesArePresent) {
    TempFolder folder;
    fs::create_directories(folder.dir / "sub");
    zaltest::write_bytes(folder.dir / "plain.txt", "x");
    zaltest::write_bytes(folder.dir / "sub" / "Inner.TXT", "x");
    zaltest::write_bytes(folder.dir / "locked.txt", "x");
    // Removing every write permission makes locked.txt read-only, which path_exists treats as
    // absent.
    fs::permissions(folder.dir / "locked.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string d = folder.path();
    struct Case {
        std::string path;
        bool exists;
    };
    const std::vector<Case> cases = {
        {d + "plain.txt", true},
        {d + "PLAIN.TXT", true},  // names match without regard to letter case
        {d + "pl?in.*", true},    // find-first wildcards in the last component
        {d + "locked.txt", false},
        {d + "sub", false},
        {d + "missing.txt", false},
        {d + "sub\\inner.txt", true},
        {d + "sub/Inner.TXT", true},  // "/" separates the directory part too
        {d + "nosuchdir\\plain.txt", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fsutil::path_exists(c.path), c.exists) << c.path;
}

TEST(PathExists, AttributeRule) {
    using namespace platform;
    struct Case {
        std::uint32_t attributes;
        bool ordinary;
    };
    // Plain, archive and no attributes count as ordinary; read-only, hidden or system, or a volume
    // label, does not.
    const std::vector<Case> cases = {
        {attr_normal, true},
        {attr_archive, true},
        {0, true},
        {attr_archive | attr_read_only, false},
        {attr_archive | attr_hidden, false},
        {attr_archive | attr_system, false},
        {attr_directory, false},
        {attr_volume_label, false},
        {attr_directory | attr_archive, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsutil::is_ordinary_file(c.attributes), c.ordinary) << c.attributes;
}

#ifdef _WIN32
TEST(PathExists, HiddenAndSystemFilesAreAbsentUnderWindows) {
    TempFolder folder;
    struct Case {
        const char* name;
        const char* attrib;
        bool exists;
    };
    const std::vector<Case> cases = {
        {"hidden.txt", "+h", false},
        {"system.txt", "+s", false},
        {"noarchive.txt", "-a", true},
    };
    for (const Case& c : cases) {
        zaltest::write_bytes(folder.dir / c.name, "x");
        const std::string path = folder.path() + c.name;
        // The attrib command sets or clears the hidden, system or archive flag on the file before
        // it is checked.
        platform::run_process("attrib " + std::string(c.attrib) + " \"" + path + "\"");
        EXPECT_EQ(fsutil::path_exists(path), c.exists) << c.name;
        // Hidden and system are cleared again once the case is checked.
        platform::run_process("attrib -h -s \"" + path + "\"");
    }
}
#endif

}  // namespace
