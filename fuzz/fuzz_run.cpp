// libFuzzer target: a whole run, from the interpreter to the closed document,
// on an arbitrary print file with options chosen by the first input byte.
#include "run_check.h"
#include "target.h"

namespace {

// True when no command interpreter is configured, so that a hand-off fails to start.
bool hand_off_is_harmless() {
    static const bool harmless = platform::get_env("COMSPEC").empty();
    return harmless;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& dir = zaltest::process_scratch_dir("zalprint-fuzz-run");
    const fuzz::RunVerdict verdict =
        fuzz::check_run_case(dir, fuzz::split_run_input(data, size), hand_off_is_harmless());
    if (verdict.rejected) return -1;
    fuzz::stop_on_problem("fuzz_run", verdict.problem);
    return 0;
}
