// What the three fuzz targets share around their checks: the process's
// scratch folder, the end of the process on a broken rule, and the tests'
// file-size limit on the process (an input that makes the code write without
// end becomes a finding; libFuzzer's -timeout bounds its time).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/files.h"
#include "support/limits.h"

namespace fuzz {

// Installed once per target process, before its first input.
inline const bool file_size_limit_installed = zaltest::install_file_size_limit();

// Reports the rule that an input broke and ends the process, so that
// libFuzzer keeps the input; does nothing when problem is empty.
inline void stop_on_problem(const char* target, const std::string& problem) {
    if (problem.empty()) return;
    std::fprintf(stderr, "%s: %s\n", target, problem.c_str());
    std::abort();
}

}  // namespace fuzz
