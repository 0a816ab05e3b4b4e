// Unique file names: the clock-seeded generator and the name it forms.
#include <cmath>
#include <cstring>

#include "fsutil/files_internal.h"
#include "text/text_rules.h"

namespace fsutil {

namespace {

// The prefix part: trimmed, at most 3 characters.
std::string name_prefix(const std::string& prefix) { return text::trim(prefix).substr(0, 3); }

// The extension part: trimmed, without one leading dot, at most 3 characters.
std::string name_extension(const std::string& ext) {
    std::string out = text::trim(ext);
    if (!out.empty() && out[0] == '.') out.erase(0, 1);
    return out.substr(0, 3);
}

}  // namespace

// The bit pattern of the single nearest to 100 x the seconds since midnight.
std::uint32_t seed_from_time(int hour, int minute, int second, int millisecond) {
    // 100 x seconds since midnight is milliseconds / 10; its nearest single is the seed.
    long long milliseconds = hour * 3600000LL + minute * 60000LL + second * 1000LL + millisecond;
    float hundredths = static_cast<float>(static_cast<double>(milliseconds) / 10.0);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &hundredths, sizeof bits);
    return bits;
}

// x = x * 134775813 + 1 mod 2^32; r = (x div 2) / 2^31.
double next_random(std::uint32_t& state) {
    state = state * 134775813u + 1u;
    return static_cast<double>(state >> 1) / 2147483648.0;
}

// 0-9 or A-Z for a draw r in [0, 1), all 36 equally likely.
char name_char_for(double r) {
    int c = 48 + static_cast<int>(std::floor(36 * r));
    if (c >= 58) c += 7;
    return static_cast<char>(c);
}

char random_name_char(std::uint32_t& state) { return name_char_for(next_random(state)); }

namespace {

// Attempts with one unchanged seed after which the generator simply goes on
// drawing: a clock that never moves must not hold the run for ever.
constexpr int frozen_clock_attempts = 1000;

// The name of one attempt, drawn from the generator state.
std::string candidate_from_state(const std::string& dir, const std::string& prefix,
                                 const std::string& ext, std::uint32_t& state) {
    std::string head = name_prefix(prefix);
    std::string extension = name_extension(ext);
    std::string name = text::with_final_separator(text::trim(dir), true) + head;
    for (std::size_t i = head.size(); i < 8; ++i) name += random_name_char(state);
    if (!extension.empty()) name += "." + extension;
    return name;
}

}  // namespace

std::string unique_name_candidate(const std::string& dir, const std::string& prefix,
                                  const std::string& ext, std::uint32_t seed) {
    return candidate_from_state(dir, prefix, ext, seed);
}

namespace {

// What the name loop makes of a name it drew.
enum class Verdict { take, draw_again, give_up };

// The name loop: every attempt seeds from the clock, so attempts while it
// shows one time give one name, until it moves. judge says whether a name
// is taken; empty when it gives up.
template <typename Judge>
std::string name_loop(const std::string& dir, const std::string& prefix, const std::string& ext,
                      Judge judge) {
    std::uint32_t state = 0, last_seed = 0;
    int repeats = 0;
    for (bool first = true;; first = false) {
        const platform::LocalTimeOfDay t = platform::local_time_of_day();
        std::uint32_t seed = seed_from_time(t.hour, t.minute, t.second, t.millisecond);
        if (first || seed != last_seed) {
            repeats = 0;
            last_seed = state = seed;
        } else if (repeats < frozen_clock_attempts) {
            ++repeats;
            state = seed;
        }  // else the clock stands still: the state goes on from the last draws
        std::string name = candidate_from_state(dir, prefix, ext, state);
        const Verdict verdict = judge(name);
        if (verdict == Verdict::take) return name;
        if (verdict == Verdict::give_up) return {};
    }
}

}  // namespace

std::string make_unique_name(const std::string& dir, const std::string& prefix,
                             const std::string& ext) {
    return name_loop(dir, prefix, ext, [](const std::string& name) {
        return path_exists(name) ? Verdict::draw_again : Verdict::take;
    });
}

// The existence test and the creation are two steps: another process may
// take the name in between, and creating it anyway would cut that process's
// file. The creation itself refuses a name in use, so the loop goes on past
// it as past a name the existence test finds. Names that the existence test
// misses but the creation finds taken (a folder, a read-only file) come back
// with every draw while the clock stands still: taken_limit creations that
// find their name taken, the first included, end the attempts.
platform::FileHandle create_unique_file_giving_up_after(std::string& path, const std::string& dir,
                                                        const std::string& prefix,
                                                        const std::string& ext, int taken_limit) {
    bool taken = false;
    platform::FileHandle file = platform::create_new_write(path, taken);
    int taken_count = 1;
    if (file != platform::no_file || !taken || taken_count >= taken_limit) return file;
    name_loop(dir, prefix, ext, [&](const std::string& name) {
        if (path_exists(name)) return Verdict::draw_again;
        file = platform::create_new_write(name, taken);
        if (file != platform::no_file) {
            path = name;
            return Verdict::take;
        }
        return taken && ++taken_count < taken_limit ? Verdict::draw_again : Verdict::give_up;
    });
    return file;
}

platform::FileHandle create_unique_file(std::string& path, const std::string& dir,
                                        const std::string& prefix, const std::string& ext) {
    return create_unique_file_giving_up_after(path, dir, prefix, ext, taken_name_attempts);
}

}  // namespace fsutil
