// libFuzzer target: the window stack on an arbitrary WinPush.tmp that lies
// above one valid record of another program.
#include "target.h"
#include "winpush_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& dir = zaltest::process_scratch_dir("zalprint-fuzz-winpush");
    fuzz::stop_on_problem("fuzz_winpush",
                          fuzz::check_winpush_case(dir, fuzz::split_winpush_input(data, size)));
    return 0;
}
