// The insides of the file-system helpers that their tests reach: the name
// generator's seed and draws, the directories that
// make_directory_path tries, and the attribute test of path_exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fsutil/files.h"
#include "platform/platform.h"

namespace fsutil {

// Creations of create_unique_file that may find their name taken before it
// gives up: more than a crowd of runs that draw in one clock tick can take
// from each other, and more than the draws of one seed while the clock stands
// still (after those the draws go on to other names), so a name held by a
// folder is passed even then.
constexpr int taken_name_attempts = 2000;
// create_unique_file with the number of taken names before it gives up given
// explicitly.
platform::FileHandle create_unique_file_giving_up_after(std::string& path, const std::string& dir,
                                                        const std::string& prefix,
                                                        const std::string& ext, int taken_limit);
// The name that one attempt of make_unique_name forms from a seed.
std::string unique_name_candidate(const std::string& dir, const std::string& prefix,
                                  const std::string& ext, std::uint32_t seed);
// The directories that make_directory_path tries to create, in order.
std::vector<std::string> directory_path_attempts(const std::string& path);
// True when attribute bits describe an ordinary file in the sense of path_exists.
bool is_ordinary_file(std::uint32_t attributes);

// The name generator's state seeded from a local time of day.
std::uint32_t seed_from_time(int hour, int minute, int second, int millisecond);
// One draw of the generator, in [0, 1).
double next_random(std::uint32_t& state);
// One random name character, 0-9 or A-Z.
char random_name_char(std::uint32_t& state);
// The name character for a draw r in [0, 1).
char name_char_for(double r);

}  // namespace fsutil
