// Platform services that are the same on every system: the runtime's random generator and
// the asctime text, built on the system's local time.
#include "platform/platform.h"

#include <cstdio>

namespace {

// The generator starts as if seeded with 1, like the runtime it reproduces.
std::uint32_t rand_state = 1;

char asctime_text[64];

// The local time, or the zero time (day 0 of January 1900) when the system cannot tell it,
// as a zeroed tm reads.
PlatformLocalTime local_time_or_zero(std::int64_t t) {
    PlatformLocalTime parts{};
    if (platform_local_time(t, &parts) != 0) {
        parts      = PlatformLocalTime{};
        parts.year = 1900;
    }
    return parts;
}

}  // namespace

void platform_srand(std::uint32_t seed) {
    rand_state = seed;
}

int platform_rand() {
    rand_state = rand_state * 214013u + 2531011u;
    return static_cast<int>((rand_state >> 16) & 0x7FFFu);
}

const char* platform_asctime(std::int64_t t) {
    static const char       day_names[7][4]    = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char       month_names[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const PlatformLocalTime parts              = local_time_or_zero(t);
    std::snprintf(asctime_text, sizeof asctime_text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n",
                  day_names[parts.weekday % 7], month_names[parts.month % 12], parts.day,
                  parts.hour, parts.minute, parts.second, parts.year);
    return asctime_text;
}

void platform_local_hms(std::int64_t t, int* hour, int* minute, int* second) {
    const PlatformLocalTime parts = local_time_or_zero(t);
    *hour                         = parts.hour;
    *minute                       = parts.minute;
    *second                       = parts.second;
}
