// The file-size limit of the unit tests: installed once for the whole test
// process (tests/support/limits.h), so that a run of the program's code that
// writes without end stops at the limit and fails its test; and the proof
// that it is in force, on a real file and on a file in memory behind the
// seam: a write that would pass it ends the process with the toolkit's
// message. The real write lands beyond a hole, so no disk is used; the
// memory one meets a lower limit set for it.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "support/files.h"
#include "support/limits.h"

namespace {

const bool file_size_limit_installed = zaltest::install_file_size_limit();

TEST(RunLimitsDeathTest, AWritePastTheFileSizeLimitFailsTheTest) {
    ASSERT_TRUE(file_size_limit_installed);
    zaltest::TempFolder folder("zalprint-limit");
    const std::string path = (folder.dir / "endless.bin").string();
    EXPECT_DEATH(
        {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            std::fseek(file, static_cast<long>(zaltest::file_size_limit) - 1, SEEK_SET);
            std::fputs("past the limit", file);
            std::fclose(file);
        },
        "file-size limit");
    EXPECT_DEATH(
        {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1 << 20;
            setrlimit(RLIMIT_FSIZE, &limit);
            platform::seam::use_memory_files(true);
            const platform::FileHandle file = platform::create_shared_write("C:\\endless.bin");
            const std::string block(1 << 16, 'x');
            for (int i = 0; i <= 16; ++i) platform::write_file(file, block.data(), block.size());
        },
        "file-size limit");
}

}  // namespace

#endif
