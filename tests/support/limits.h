// The test toolkit's guard on a test process that runs the program's code in
// itself (the unit tests, the fuzz targets): no file it writes may grow past
// file_size_limit, so that code which loops while writing a document stops at
// the limit and fails its test instead of filling the disk. The time limit of
// such a process is CTest's TIMEOUT (unit tests) or libFuzzer's -timeout.
#pragma once

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>

namespace zaltest {

// The most bytes a file written by a test may hold: 256 MiB, more than ten
// times the largest document of any test or benchmark (the 5,000-page report
// of the benchmarks makes some 20 MB). The same limit as FILE_SIZE_LIMIT in
// tests/pylib/zaltest.py; cmake/Tests.cmake reads this line for the tests
// that it runs under wine.
constexpr unsigned long long file_size_limit = 268435456;

// The message of a process stopped at the limit.
inline constexpr char file_size_message[] =
    "\nFAILED: a file grew past the tests' file-size limit (zaltest::file_size_limit): "
    "code that writes without end?\n";

#ifndef _WIN32
namespace detail {
// The file descriptors that the handler looks through: this process's limit of open files.
inline int open_file_limit = 1024;

// A write past the limit: empties the files that reached it, so that a
// stopped test leaves no such file behind, says so and ends the process as a
// failed test (and, under libFuzzer, as a finding whose input is kept).
inline void on_file_too_large(int) {
    for (int fd = 3; fd < open_file_limit; ++fd) {
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<unsigned long long>(info.st_size) >= file_size_limit) {
            const int ignored = ftruncate(fd, 0);
            static_cast<void>(ignored);
        }
    }
    const ssize_t ignored = write(2, file_size_message, sizeof file_size_message - 1);
    static_cast<void>(ignored);
    std::abort();
}
}  // namespace detail
#endif

// Puts this process under the file-size limit (an existing lower limit
// stays) and makes a write past it end the process with a message rather
// than a bare signal. Windows: nothing (its tests run under wine with the
// limit set from outside). Returns true, so that it can initialise a flag
// once per process.
inline bool install_file_size_limit() {
#ifndef _WIN32
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        detail::open_file_limit = static_cast<int>(std::min<rlim_t>(files.rlim_cur, 65536));
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > file_size_limit)) {
        limit.rlim_cur = static_cast<rlim_t>(file_size_limit);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    struct sigaction action {};
    action.sa_handler = detail::on_file_too_large;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
#endif
    return true;
}

}  // namespace zaltest
