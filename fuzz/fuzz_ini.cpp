// libFuzzer target: the INI reader on arbitrary file bytes and arbitrary
// section and key arguments.
#include "ini_check.h"
#include "target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& dir = zaltest::process_scratch_dir("zalprint-fuzz-ini");
    fuzz::stop_on_problem("fuzz_ini", fuzz::check_ini_case(dir, fuzz::split_ini_input(data, size)));
    return 0;
}
