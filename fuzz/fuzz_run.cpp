// libFuzzer target: a whole run, from the interpreter to the closed document,
// on an arbitrary print file with options chosen by the first input byte. The
// run's files are kept in memory (no file of the machine is touched) and the
// hand-off is recorded, never started.
#include "run_check.h"
#include "target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = "C:\\ZALTMP";
    const fuzz::RunVerdict verdict =
        fuzz::check_run_case(folder, fuzz::split_run_input(data, size), true);
    if (verdict.rejected) return -1;
    fuzz::stop_on_problem("fuzz_run", verdict.problem);
    return 0;
}
