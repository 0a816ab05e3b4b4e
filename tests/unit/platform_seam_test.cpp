// The seam of the POSIX test builds, on the files in memory: how a planned
// fault shapes a call, what the seam notes of the calls, and the calls it
// puts in place of the system's (programs recorded or not started, a test clock).
#ifndef _WIN32
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

using platform::no_file;
using platform::seam::Call;
using platform::seam::Failure;
using platform::seam::Fault;

const std::string file_path = "C:\\d\\f.txt";

class Seam : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::seam::use_memory_files(true);
        platform::seam::memory_put_file(file_path, "abcdef");
    }
    void TearDown() override {
        platform::seam::clear_fault();
        platform::seam::record_processes(nullptr);
        platform::seam::use_real_clock();
        platform::seam::use_memory_files(false);
    }
    static std::string bytes() {
        std::string b;
        platform::seam::memory_get_file(file_path, b);
        return b;
    }
};

TEST_F(Seam, FaultedReadsAndWritesFailOrMovePartOfTheBytes) {
    struct Case {
        Call call;
        Failure failure;
        std::size_t size;
        std::int64_t result;  // the count read, or 1 / 0 for a write's true / false
        std::string read, after;
    };
    const Case cases[] = {
        {Call::read, Failure::fail, 4, -1, "", "abcdef"},
        {Call::read, Failure::short_io, 4, 2, "ab", "abcdef"},
        {Call::read, Failure::short_io, 1, -1, "", "abcdef"},  // one byte cannot be short
        {Call::write, Failure::fail, 4, 0, "", "abcdef"},
        {Call::write, Failure::short_io, 4, 0, "", "WXcdef"},  // half written, and false
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::seam::call_name(c.call)) + " " + std::to_string(c.size));
        platform::seam::memory_put_file(file_path, "abcdef");
        const platform::FileHandle f = platform::open_read_write(file_path);
        ASSERT_NE(f, no_file);
        platform::seam::set_fault(Fault{c.call, 1, false, c.failure});
        char buffer[8] = {};
        const std::int64_t result = c.call == Call::read
                                        ? platform::read_file(f, buffer, c.size)
                                        : std::int64_t{platform::write_file(f, "WXYZ", c.size)};
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::string(buffer), c.read);
        EXPECT_EQ(platform::seam::call_count(c.call), 1);
        EXPECT_EQ(platform::seam::fault_paths(), std::vector<std::string>{file_path});
        platform::seam::clear_fault();
        platform::close_file(f);
        EXPECT_EQ(bytes(), c.after);
    }
}

TEST_F(Seam, FaultsOnceOrFromThenOnAndNotesTheOpenFiles) {
    for (bool from_then_on : {false, true}) {
        SCOPED_TRACE(from_then_on ? "from then on" : "once");
        platform::seam::set_fault(Fault{Call::open, 2, from_then_on, Failure::fail});
        const platform::FileHandle first = platform::open_shared_read(file_path);
        EXPECT_NE(first, no_file);
        EXPECT_EQ(platform::open_shared_read("C:\\d\\second.txt"), no_file);
        const platform::FileHandle third = platform::open_shared_read(file_path);
        EXPECT_EQ(third == no_file, from_then_on);
        EXPECT_EQ(platform::seam::call_count(Call::open), 3);
        EXPECT_EQ(platform::seam::call_count(Call::read), 0) << "kinds are counted apart";
        std::vector<std::string> paths = {"C:\\d\\second.txt"};
        if (from_then_on) paths.push_back(file_path);
        EXPECT_EQ(platform::seam::fault_paths(), paths);

        EXPECT_EQ(platform::seam::open_paths().size(), from_then_on ? 1u : 2u);
        platform::close_file(first);
        platform::close_file(third);
        EXPECT_TRUE(platform::seam::open_paths().empty());
    }
}

TEST_F(Seam, ProgramsAreRecordedOrNotStartedAndTheClockIsTheTests) {
    // With the files in memory a program never starts: sh would give 7.
    EXPECT_EQ(platform::run_process("sh -c \"exit 7\""), 0);
    std::vector<std::string> log;
    platform::seam::record_processes(&log);
    EXPECT_EQ(platform::run_process("RERADA x.hta"), 0);
    EXPECT_EQ(log, std::vector<std::string>{"RERADA x.hta"});

    platform::seam::set_clock(1000);
    EXPECT_EQ(platform::monotonic_ms(), 1000u);
    platform::seam::advance_clock(250);
    EXPECT_EQ(platform::monotonic_ms(), 1250u);
    EXPECT_EQ(platform::seam::clock_reads(), 2);
}

}  // namespace
#endif
