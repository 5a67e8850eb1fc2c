// tools/bench_main.cpp - quorvanel-bench: perft, search and ping benchmarks, and the soak.
#include <cstdio>
#include <cstring>

#include "tools/bench.h"

// Hands control to the command named by the first argument and returns its result as the exit
// status. The command's own arguments start at index 0: for "search --count 2" it gets "--count"
// and "2".
int main(int argc, char** argv) {
    // argc is tested first because argv[1] is null when no command is given.
    if (argc >= 2 && std::strcmp(argv[1], "perft") == 0)
        return bench_perft_main(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "search") == 0)
        return bench_search_main(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "ping") == 0)
        return bench_ping_main(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "soak") == 0)
        return bench_soak_main(argc - 2, argv + 2);
    // Reached without a command or with an unknown one.
    std::fprintf(stderr,
                 "usage: quorvanel-bench perft [--variant normal|knightmate] [--fen FEN] "
                 "DEPTH [--divide] [--warm-up]\n"
                 "       quorvanel-bench search [--seed N] [--count N] [--post] [--warm-up]\n"
                 "       quorvanel-bench ping [--engine PATH] [--count N] "
                 "[--think-count N]\n"
                 "       quorvanel-bench soak [--engine PATH] [--games N] "
                 "[--max-plies N] [--reply-ms N] [--valgrind]\n");
    return 2;
}
