// libFuzzer target: the window stack on an arbitrary WinPush.tmp that lies
// above one valid record of another program. The file is kept in memory.
#include <cstdio>
#include <cstdlib>

#include "winpush_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = "C:\\ZALTMP";
    const std::string problem =
        fuzz::check_winpush_case(folder, fuzz::split_winpush_input(data, size));
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_winpush: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
