// The POSIX backend opens regular files only, as the suite's Windows files
// always are: a named pipe or a device never reaches the readers.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "support/suite.h"

namespace {

TEST(PosixFiles, OpensNoNamedPipeOrDevice) {
    namespace fs = std::filesystem;
    zaltest::TempFolder folder;
    const fs::path& dir = folder.dir;
    std::string fifo = (dir / "zalprint.tmp").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string zero = (dir / "Sessio.ini").string();
    fs::create_symlink("/dev/zero", zero);

    for (const std::string& path : {fifo, zero}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::open_shared_read(path), platform::no_file);
        EXPECT_EQ(platform::open_read_write(path), platform::no_file);
    }
}

TEST(PosixFiles, NamesWithNulOrNothingNameNoFile) {
    namespace fs = std::filesystem;
    zaltest::TempFolder folder;
    const fs::path& dir = folder.dir;
    std::string kept = (dir / "report.txt").string();
    platform::close_file(platform::create_shared_write(kept));
    std::string with_nul = kept + std::string(1, '\0') + ".hta";

    EXPECT_EQ(platform::create_shared_write(with_nul), platform::no_file);
    EXPECT_FALSE(platform::delete_file(with_nul));
    EXPECT_EQ(platform::file_attributes(with_nul), platform::invalid_attributes);
    EXPECT_TRUE(fs::exists(kept)) << "the name before the NUL must stay untouched";

    platform::DirEntry entry;
    EXPECT_FALSE(platform::find_first_entry("", entry));
    EXPECT_EQ(platform::run_process(std::string("false\0x", 7)), 0);
}

TEST(PosixProcesses, BackslashesBeforeAQuoteSplitAsOnWindows) {
    // 2n backslashes and a quote give n backslashes, the quote opening or
    // closing a quoted part; 2n+1 give n and a literal quote; backslashes
    // elsewhere are literal.
    zaltest::SuiteFolder suite;
    const std::string recorder = suite.recorder("recorder").string();
    EXPECT_EQ(platform::run_process("\"" + recorder + "\" " +
                                    R"(2\\"x y"z 3\\\"q a\b "c\\\\" "d\\\\\"e" tail)"),
              0);
    const std::vector<std::vector<std::string>> expected = {
        {recorder, R"(2\x yz)", R"(3\"q)", R"(a\b)", R"(c\\)", R"(d\\"e)", "tail"}};
    EXPECT_EQ(suite.calls(), expected);
}

}  // namespace
#endif
