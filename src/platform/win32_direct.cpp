// The program's choice of Windows calls: the system's own, none of them ever
// failed on purpose. Test builds link win32_seam.cpp in its place.
#include "platform/win32_calls.h"

namespace platform::win32 {

const Calls& calls_in_use() { return direct_calls; }

}  // namespace platform::win32
