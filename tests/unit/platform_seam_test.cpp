// The seam of the test builds: how planned faults are counted and chosen
// (once or from then on, kinds counted apart, several planned at once), what
// it notes of the calls (the paths of faulted calls, the files open), and,
// in the POSIX build, that with the files in memory no program starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "support/files.h"

namespace {

using platform::no_file;
using platform::seam::Call;
using platform::seam::Failure;
using platform::seam::Fault;

class Seam : public ::testing::Test {
  protected:
    void SetUp() override { zaltest::write_bytes(folder.dir / "f.txt", "abcdef"); }
    void TearDown() override { platform::seam::clear_fault(); }
    zaltest::TempFolder folder{"zalprint-seam"};
    const std::string file = folder.suite_path("f.txt");
    const std::string second = folder.suite_path("second.txt");
};

TEST_F(Seam, FaultsOnceOrFromThenOnAndNotesTheOpenFiles) {
    for (bool from_then_on : {false, true}) {
        SCOPED_TRACE(from_then_on ? "from then on" : "once");
        platform::seam::set_fault(Fault{Call::open, 2, from_then_on, Failure::fail});
        const platform::FileHandle first = platform::open_shared_read(file);
        EXPECT_NE(first, no_file);
        EXPECT_EQ(platform::open_shared_read(second), no_file);
        const platform::FileHandle third = platform::open_shared_read(file);
        EXPECT_EQ(third == no_file, from_then_on);
        EXPECT_EQ(platform::seam::call_count(Call::open), 3);
        EXPECT_EQ(platform::seam::call_count(Call::read), 0) << "kinds are counted apart";
        std::vector<std::string> paths = {second};
        if (from_then_on) paths.push_back(file);
        EXPECT_EQ(platform::seam::fault_paths(), paths);

        EXPECT_EQ(platform::seam::open_paths().size(), from_then_on ? 1u : 2u);
        platform::close_file(first);
        platform::close_file(third);
        EXPECT_TRUE(platform::seam::open_paths().empty());
    }
}

// Faults planned beside each other fail their own calls, the counts going
// on; a read of one byte cannot be short: it fails.
TEST_F(Seam, SeveralFaultsAndAShortReadOfOneByte) {
    platform::seam::set_fault(Fault{Call::read, 2, false, Failure::short_io});
    platform::seam::add_fault(Fault{Call::seek, 1});
    const platform::FileHandle f = platform::open_shared_read(file);
    char buffer[4] = {};
    EXPECT_EQ(platform::read_file(f, buffer, 1), 1);
    EXPECT_EQ(platform::read_file(f, buffer, 1), -1);
    EXPECT_FALSE(platform::seek_file(f, 0));
    EXPECT_TRUE(platform::seek_file(f, 0));
    platform::seam::clear_fault();
    EXPECT_EQ(platform::seam::call_count(Call::read), 2) << "the counts go on after the clear";
    EXPECT_EQ(platform::read_file(f, buffer, 4), 4);
    EXPECT_EQ(platform::seam::call_count(Call::read), 3);
    platform::close_file(f);
}

#ifndef _WIN32
// With the files in memory a program never starts: sh would give 7.
TEST(SeamMemoryFiles, NoProgramStarts) {
    platform::seam::use_memory_files(true);
    EXPECT_EQ(platform::run_process("sh -c \"exit 7\""), 0);
    platform::seam::use_memory_files(false);
    EXPECT_EQ(platform::run_process("sh -c \"exit 7\""), 7);
}
#endif

}  // namespace
