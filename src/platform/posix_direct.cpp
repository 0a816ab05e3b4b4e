// The program's choice of POSIX calls: the system's own, none of them ever
// failed on purpose. Test builds link posix_seam.cpp in its place.
#include "platform/posix_calls.h"

namespace platform::backend {

const Calls& calls_in_use() { return direct_calls; }

}  // namespace platform::backend
