// tools/bench_args.cpp - reading the bench commands' arguments, and their defaults.
#include "tools/bench_args.h"

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

namespace {

// Checks numeric arguments and finds the default engine by swapping the running program's file
// name for the engine's.
constexpr int EXE_PATH_MAX = 4096;

}  // namespace

bool bench_parse_number(const char* text, long long low, long long high, long long* value) {
    char* end         = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno             = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < low || v > high)
        return false;
    *value = v;
    return true;
}

std::string bench_engine_beside() {
    char path[EXE_PATH_MAX];
    if (platform_exe_path(path, sizeof path) == 0)
        return "quorvanel";
    std::string       dir(path);
    const std::size_t slash = dir.find_last_of('/');
    // "/opt/bench" gives "/opt/quorvanel".
    return slash == std::string::npos ? "quorvanel" : dir.substr(0, slash + 1) + "quorvanel";
}
