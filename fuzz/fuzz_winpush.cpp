// libFuzzer target: the window stack on an arbitrary WinPush.tmp that lies
// above one valid record of another program. The file is kept in memory.
#include "target.h"
#include "winpush_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = "C:\\ZALTMP";
    fuzz::stop_on_problem("fuzz_winpush",
                          fuzz::check_winpush_case(folder, fuzz::split_winpush_input(data, size)));
    return 0;
}
