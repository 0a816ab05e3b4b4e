// libFuzzer target: a whole run, from the interpreter to the closed document,
// on an arbitrary print file with options chosen by the first input byte. The
// run's files are kept in memory (no file of the machine is touched) and the
// hand-off is recorded, never started.
#include <cstdio>
#include <cstdlib>

#include "run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = "C:\\ZALTMP";
    const fuzz::RunVerdict verdict =
        fuzz::check_run_case(folder, fuzz::split_run_input(data, size), true);
    if (verdict.rejected) return -1;
    if (!verdict.problem.empty()) {
        std::fprintf(stderr, "fuzz_run: %s\n", verdict.problem.c_str());
        std::abort();
    }
    return 0;
}
