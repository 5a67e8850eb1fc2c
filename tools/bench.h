// tools/bench.h - the commands of quorvanel-bench.
#pragma once

// quorvanel-bench perft [--variant normal|knightmate] [--fen FEN] DEPTH [--divide] [--warm-up]
int bench_perft_main(int argc, char** argv);
// quorvanel-bench search [--seed N] [--count N] [--post] [--warm-up]
int bench_search_main(int argc, char** argv);
// quorvanel-bench ping [--engine PATH] [--count N] [--think-count N]
int bench_ping_main(int argc, char** argv);
// quorvanel-bench soak [--engine PATH] [--games N] [--max-plies N] [--reply-ms N] [--valgrind]
int bench_soak_main(int argc, char** argv);
