// What the two backends' seams share (test builds only): the planned faults
// and the counts of calls by kind, the files open and the paths of faulted
// calls, the log of recorded programs, and the test clocks. posix_seam.cpp and
// win32_seam.cpp wrap their backend's table of system calls with these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform::seam_core {

// Counts a call of a kind; the planned fault that makes it fail, or nullptr.
// The path it concerns is noted when it fails.
const seam::Fault* fault_for(seam::Call call, const std::string& path);
// The same for a call on an open file, which concerns the path it was opened by.
const seam::Fault* fault_for_file(seam::Call call, FileHandle file);
// How many of size bytes a faulted read or write moves before it fails: the
// first half for a short one (of a single byte, none), else none.
std::size_t part_moved(const seam::Fault& fault, std::size_t size);

// Told of each file an opening call opened, with the path it was opened by.
void file_opened(FileHandle file, const std::string& path);
// Told of each close, before the file is closed.
void file_closed(FileHandle file);
// Forgets every file noted open (the files in memory went with them).
void forget_open_files();

// Where recorded programs go; nullptr while programs are started.
std::vector<std::string>* process_log();

// The test clocks. Each gives false while the system's clock is in use.
bool test_monotonic_ms(std::uint64_t& ms);  // a read of the test clock
bool test_sleep(std::uint64_t ms);          // the test clock moves on instead
bool test_local_time(LocalTimeOfDay& time);
bool test_utc(UtcDateTime& time);

}  // namespace platform::seam_core
