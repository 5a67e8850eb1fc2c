// tools/bench_drive_unavailable.cpp - the bench commands that start the engine behind pipes,
// in a build without them (Windows): they say where to find them.
#include <cstdio>

#include "tools/bench.h"

namespace {

int unavailable(const char* command) {
    std::fprintf(stderr,
                 "%s: not in this build; the Linux build's quorvanel-bench %s drives this "
                 "engine through Wine\n",
                 command, command);
    return 2;
}

}  // namespace

int bench_ping_main(int, char**) {
    return unavailable("ping");
}

int bench_soak_main(int, char**) {
    return unavailable("soak");
}
