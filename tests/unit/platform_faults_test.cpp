// Each primitive when the system call under it fails, as the seam fails it
// the way Windows does (the result, and on Windows the error code the
// primitive reads): the primitive gives its documented failure and touches
// nothing else. On real files in a scratch folder, in both backends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "support/files.h"
#include "support/handles.h"
#include "support/screen.h"

namespace {

using platform::no_file;
using platform::seam::Call;
using platform::seam::Failure;
using platform::seam::Fault;

// Each test gets its own scratch folder. TearDown clears the planned fault, so an assertion that
// stops a test midway cannot leave the fault active for the next test.
class PlatformFaults : public ::testing::Test {
  protected:
    void TearDown() override { platform::seam::clear_fault(); }
    std::string at(const std::string& name) const { return scratch.path() + name; }
    std::string bytes(const std::string& name) const {
        // Reads through std::filesystem rather than the platform layer, so the check sees what
        // reached the disk and hits no planned fault.
        return zaltest::read_bytes(scratch.dir / name);
    }
    // Runs what with fault planned; false when the planned call was never made.
    static bool with_fault(const Fault& fault, const std::function<void()>& what) {
        platform::seam::set_fault(fault);
        what();
        // The seam counts each kind of call. If fewer than fault.at calls of that kind were made,
        // the fault never fired, and a result that merely looks like a failure would prove
        // nothing.
        const bool reached = platform::seam::call_count(fault.call) >= fault.at;
        // Cleared before the caller checks anything, so its checks run without the fault.
        platform::seam::clear_fault();
        return reached;
    }
    zaltest::TempFolder scratch{"zalprint-faults"};
};

TEST_F(PlatformFaults, FileCallsGiveTheirPrimitivesFailure) {
    zaltest::write_bytes(scratch.dir / "f.txt", "abcdef");
    zaltest::write_bytes(scratch.dir / "sub.hta", "");
    std::filesystem::remove(scratch.dir / "sub.hta");
    // sub.hta ends up as a folder, so the case below that creates a new file of that name meets a
    // name a folder holds.
    std::filesystem::create_directory(scratch.dir / "sub.hta");
    struct Case {
        const char* what;
        Fault fault;
        std::function<bool()> failed;  // the call; true when it gave its failure
    };
    const Case cases[] = {
        {"open for reading",
         {Call::open, 1},
         [&] { return platform::open_shared_read(at("f.txt")) == no_file; }},
        {"open for reading and writing",
         {Call::open, 1},
         [&] { return platform::open_read_write(at("f.txt")) == no_file; }},
        {"a new file where the folder is unusable",
         {Call::open, 1},
         [&] {
             // taken starts true so the case proves the primitive clears it when the folder, not
             // the name, is at fault.
             bool taken = true;
             return platform::create_new_write(at("new.hta"), taken) == no_file && !taken &&
                    !zaltest::file_present(scratch.dir / "new.hta");
         }},
        {"a new file whose name a folder holds",
         {Call::open, 1},
         [&] {
             // taken starts false, so only the primitive can set it: a folder of that name counts
             // as taken even though the open itself was made to fail.
             bool taken = false;
             return platform::create_new_write(at("sub.hta"), taken) == no_file && taken;
         }},
        {"a new file whose name is in use",
         {Call::open, 1, false, Failure::taken},
         [&] {
             // Failure::taken makes the faulted open fail as a name in use would, although new.hta
             // does not exist.
             bool taken = false;
             return platform::create_new_write(at("new.hta"), taken) == no_file && taken;
         }},
        {"read",
         {Call::read, 1},
         [&] {
             const platform::FileHandle f = platform::open_shared_read(at("f.txt"));
             char buffer[8];
             // The failed read moves nothing: reading on from the start still gives all six bytes.
             const bool failed =
                 platform::read_file(f, buffer, 4) == -1 && zaltest::read_to_end(f) == "abcdef";
             platform::close_file(f);
             return failed;
         }},
        {"short read",
         {Call::read, 1, false, Failure::short_io},
         [&] {
             const platform::FileHandle f = platform::open_shared_read(at("f.txt"));
             char buffer[8];
             // A short read asked for 4 returns 2, and the position advances by those 2 only, so
             // reading on gives "cdef".
             const bool part =
                 platform::read_file(f, buffer, 4) == 2 && zaltest::read_to_end(f) == "cdef";
             platform::close_file(f);
             return part;
         }},
        {"write",
         {Call::write, 1},
         [&] {
             const platform::FileHandle f = platform::open_existing_read_write(at("f.txt"));
             const bool failed = !platform::write_file(f, "WXYZ", 4);
             platform::close_file(f);
             // The file is checked after it is closed, through the filesystem, and still holds its
             // first contents.
             return failed && bytes("f.txt") == "abcdef";
         }},
        {"short write",
         {Call::write, 1, false, Failure::short_io},
         [&] {
             const platform::FileHandle f = platform::open_existing_read_write(at("f.txt"));
             const bool failed = !platform::write_file(f, "WXYZ", 4);
             platform::close_file(f);
             // The short write put only "WX" over "ab" and still reported failure. The file is
             // then rewritten, so the cases after this one start again from "abcdef".
             const bool half = bytes("f.txt") == "WXcdef";
             zaltest::write_bytes(scratch.dir / "f.txt", "abcdef");
             return failed && half;
         }},
        {"seek",
         {Call::seek, 1},
         [&] {
             const platform::FileHandle f = platform::open_shared_read(at("f.txt"));
             // The failed seek to 3 leaves the position at 0, so reading on gives the whole file.
             const bool failed = !platform::seek_file(f, 3) && zaltest::read_to_end(f) == "abcdef";
             platform::close_file(f);
             return failed;
         }},
        {"size",
         {Call::size, 1},
         [&] {
             const platform::FileHandle f = platform::open_shared_read(at("f.txt"));
             const bool failed = platform::file_size(f) == -1;
             platform::close_file(f);
             return failed;
         }},
        {"delete",
         {Call::remove, 1},
         [&] { return !platform::delete_file(at("f.txt")) && bytes("f.txt") == "abcdef"; }},
        {"make a folder",
         {Call::make_dir, 1},
         [&] {
             return !platform::create_directory(at("made")) &&
                    !zaltest::file_present(scratch.dir / "made");
         }},
        {"find",
         {Call::find, 1},
         [&] {
             platform::DirEntry entry;
             return !platform::find_first_entry(at("f.*"), entry);
         }},
        {"attributes",
         {Call::attributes, 1},
         [&] { return platform::file_attributes(at("f.txt")) == platform::invalid_attributes; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool failed = false;
        // Both checks are needed: the first shows the fault fired, the second that the primitive
        // gave its failure.
        EXPECT_TRUE(with_fault(c.fault, [&] { failed = c.failed(); }));
        EXPECT_TRUE(failed);
        // Every case closes what it opened, on its failure path too, so no file stays open from
        // one case into the next.
        EXPECT_TRUE(platform::seam::open_paths().empty());
    }
    EXPECT_EQ(platform::seam::fault_paths().size(), 1u) << "the path of the last fault";
}

// Starting a program is one call natively and three on Windows (start, wait,
// exit code): a failure of any of them gives 0 and leaves no handle open.
TEST_F(PlatformFaults, AProgramThatCannotBeStartedOrWaitedForGivesZero) {
#ifdef _WIN32
    const std::string exits_7 = "cmd /c exit 7";
#else
    const std::string exits_7 = "sh -c \"exit 7\"";
#endif
    // Setting a fault restarts the counts, so the clean run below counts only its own process
    // calls.
    platform::seam::set_fault({});
    ASSERT_EQ(platform::run_process(exits_7), 7);
    const long long calls = platform::seam::call_count(Call::process);
    // Failing each of those calls in turn covers every step of starting a program.
    for (long long at = 1; at <= calls; ++at) {
        SCOPED_TRACE(at);
        // code starts at -1, so a 0 here can only come from the primitive's failure.
        std::int32_t code = -1;
        EXPECT_TRUE(
            with_fault({Call::process, at}, [&] { code = platform::run_process(exits_7); }));
        EXPECT_EQ(code, 0);
    }
}

// Each step of a conversion between the OEM code page and UTF-16 can fail on
// Windows: a name that cannot be converted is refused, never used emptied;
// a value or an entry's name that cannot be converted is not given.
TEST_F(PlatformFaults, ConversionsThatFailRefuseTheName) {
    std::u16string units;
    platform::seam::set_fault({});
    platform::oem_to_utf16("x", units);
    // A clean conversion that made no conversion call means this backend never goes through the
    // seam to convert, so no planned fault could fire.
    if (platform::seam::call_count(Call::convert) == 0)
        GTEST_SKIP() << "this backend converts by its own table, which never fails";
    zaltest::write_bytes(scratch.dir / "f.txt", "abc");
    zaltest::ScopedEnv variable("ZALPRINT_TEST_VALUE", "value");
    struct Case {
        const char* what;
        long long at;  // the conversion call that fails
        std::function<bool()> failed;
    };
    // The at values follow the order in which each primitive converts. A name asks first for its
    // length and then for its units, so failing either call refuses the open; a find spends calls
    // 3 and 4 on the name of the entry it found.
    const Case cases[] = {
        {"a name's length", 1, [&] { return platform::open_shared_read(at("f.txt")) == no_file; }},
        {"a name's units", 2, [&] { return platform::open_shared_read(at("f.txt")) == no_file; }},
        {"a pattern", 1,
         [&] {
             platform::DirEntry entry;
             return !platform::find_first_entry(at("f.*"), entry);
         }},
        {"the name of the entry found", 3,
         [&] {
             platform::DirEntry entry;
             return !platform::find_first_entry(at("f.*"), entry);
         }},
        {"the units of the entry's name", 4,
         [&] {
             platform::DirEntry entry;
             return !platform::find_first_entry(at("f.*"), entry);
         }},
        {"a variable's value", 3, [&] { return platform::get_env("ZALPRINT_TEST_VALUE").empty(); }},
        {"a command line", 1, [&] { return platform::run_process("cmd /c exit 7") == 0; }},
        {"OEM text", 1,
         [&] {
             std::u16string out = u"old";
             // out starts as "old", so the case shows that a failed conversion empties it instead
             // of leaving earlier text.
             return !platform::oem_to_utf16("abc", out) && out.empty();
         }},
        {"UTF-16 text", 2,
         [&] {
             std::string out = "old";
             return !platform::utf16_to_oem(u"abc", out) && out.empty();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool failed = false;
        EXPECT_TRUE(with_fault({Call::convert, c.at}, [&] { failed = c.failed(); }));
        EXPECT_TRUE(failed);
    }
    // No file stays open after any of the refused names.
    EXPECT_TRUE(platform::seam::open_paths().empty());
}

// The console primitives on the test console give false when their call
// fails, and touch nothing.
TEST_F(PlatformFaults, ConsoleCallsGiveFalse) {
    platform::console_reset(25, 80);
    const platform::ConsoleLink& link = zaltest::screen_link();
    const platform::Cell cell{u'x', 0x1E};
    struct Case {
        Call call;
        std::function<bool()> failed;
    };
    const Case cases[] = {
        {Call::console_info,
         [&] {
             platform::ConsoleInfo info;
             // A failed info call leaves the fields it would have filled at 0.
             return !platform::console_info(link, info) && info.buffer_rows == 0;
         }},
        {Call::console_mode,
         [&] {
             platform::ConsoleModes modes;
             // Failing the first mode call loses only the output mode: the input mode is still
             // read and marked known, yet the call as a whole reports failure.
             return !platform::console_get_modes(link, modes) && !modes.output_known &&
                    modes.input_known;
         }},
        {Call::console_mode,
         [&] {
             return !platform::console_set_modes(link, {0, 0x3, false, true});
         }},
        {Call::console_cursor, [&] { return !platform::console_set_cursor(link, 3, 3); }},
        {Call::console_attribute, [&] { return !platform::console_set_attribute(link, 0x1E); }},
        {Call::console_write,
         [&] {
             return !platform::console_write_cells(link, 0, 0, &cell, 1) &&
                    zaltest::cells(1, 1, 1)[0].ch == u' ';
         }},
        {Call::console_read,
         [&] {
             platform::Cell got{u'q', 0x55};
             // got starts as 'q' with attribute 0x55, so the check shows that the failed read
             // replaced it with a space and attribute 7.
             return !platform::console_read_cells(link, 0, 0, &got, 1) && got.ch == u' ' &&
                    got.attribute == 7;
         }},
        {Call::console_scroll, [&] { return !platform::console_scroll_up(link, 0x1E); }},
        {Call::console_bell, [&] { return !platform::console_bell(link); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::seam::call_name(c.call));
        bool failed = false;
        // Every fault here fails the first call of its kind.
        EXPECT_TRUE(with_fault({c.call, 1}, [&] { failed = c.failed(); }));
        EXPECT_TRUE(failed);
    }
    // Windows reads the buffer's size before it scrolls.
    bool scrolled = true;
    // The check applies only where the scroll made an info call at all, as with_fault reports.
    if (with_fault({Call::console_info, 1},
                   [&] { scrolled = platform::console_scroll_up(link, 0x1E); })) {
        EXPECT_FALSE(scrolled);
    }
}

}  // namespace
