// What the three fuzz targets share around their checks: the process's
// scratch folder and the end of the process on a broken rule.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/files.h"

namespace fuzz {

// Reports the rule that an input broke and ends the process, so that
// libFuzzer keeps the input; does nothing when problem is empty.
inline void stop_on_problem(const char* target, const std::string& problem) {
    if (problem.empty()) return;
    std::fprintf(stderr, "%s: %s\n", target, problem.c_str());
    std::abort();
}

}  // namespace fuzz
