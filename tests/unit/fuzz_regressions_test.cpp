// Replays the seed corpus of each fuzz target (fuzz/corpus/<target>/) and the
// inputs that a target once failed on (fuzz/regressions/<target>/) through the
// same checks as the fuzz targets, one input per file in the target's input
// format. Natively only: the checks use the in-memory console.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/ini_check.h"
#include "fuzz/run_check.h"
#include "fuzz/winpush_check.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// The bytes of an input as the split functions take them.
const std::uint8_t* data_of(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

std::string check_ini(const fs::path& dir, const std::string& bytes) {
    return fuzz::check_ini_case(dir, fuzz::split_ini_input(data_of(bytes), bytes.size()));
}

std::string check_run(const fs::path& dir, const std::string& bytes) {
    // No hand-off: a unit test starts no command interpreter.
    const fuzz::RunVerdict verdict =
        fuzz::check_run_case(dir, fuzz::split_run_input(data_of(bytes), bytes.size()), false);
    return verdict.rejected ? "the input was rejected as too large to judge" : verdict.problem;
}

std::string check_winpush(const fs::path& dir, const std::string& bytes) {
    return fuzz::check_winpush_case(dir, fuzz::split_winpush_input(data_of(bytes), bytes.size()));
}

// A fuzz target: its name and the check of one input (empty: no rule broken).
struct Target {
    const char* name;
    std::string (*check)(const fs::path& dir, const std::string& input);
};

// Names the target in test reports.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

const Target targets[] = {
    {"fuzz_ini", check_ini},
    {"fuzz_run", check_run},
    {"fuzz_winpush", check_winpush},
};

// The files of the target's corpus and regression folders, in name order.
std::vector<fs::path> inputs_of(const std::string& target) {
    const fs::path fuzz_dir = zaltest::repository_dir() / "fuzz";
    std::vector<fs::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fuzz_dir / folder / target, error))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzRegressions : public testing::TestWithParam<Target> {};

TEST_P(FuzzRegressions, EveryInputPassesTheTargetsChecks) {
    const Target& target = GetParam();
    const std::vector<fs::path> files = inputs_of(target.name);
    ASSERT_FALSE(files.empty()) << "no inputs for " << target.name;
    zaltest::TempFolder dir("zalprint-fuzz-regressions");
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.parent_path().filename().string() + "/" + file.filename().string());
        EXPECT_EQ(target.check(dir.dir, zaltest::read_bytes(file)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, testing::ValuesIn(targets),
                         [](const testing::TestParamInfo<Target>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace

#endif  // _WIN32
