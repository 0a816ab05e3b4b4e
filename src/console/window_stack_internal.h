// The window stack's number fields on their own, for its tests.
#pragma once

#include <string>

#include "console/window_stack.h"

namespace console {

// A whole number as exactly width decimal digits, without sign, zero-padded.
std::string zero_padded(long long value, int width);

}  // namespace console
