// tools/bench_args.cpp - reading the numbers of the bench commands' arguments.
#include "tools/bench_args.h"

#include <cerrno>
#include <cstdlib>

bool bench_parse_number(const char* text, long long low, long long high, long long* value) {
    char* end         = nullptr;
    errno             = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < low || v > high)
        return false;
    *value = v;
    return true;
}
