// The program's choice of POSIX calls: the system's own table, and no call
// ever fails. Test builds link posix_seam.cpp in its place.
#include "platform/posix_calls.h"

namespace platform::backend {

const Calls& calls_in_use() { return direct_calls; }

bool call_fails(seam::Call, const std::string&) { return false; }

bool file_call_fails(seam::Call, FileHandle, std::size_t&) { return false; }

void file_opened(FileHandle, const std::string&) {}

void file_closed(FileHandle) {}

}  // namespace platform::backend
