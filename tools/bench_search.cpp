// tools/bench_search.cpp - the search command: a fixed suite of positions, each searched as the
// first search of a game, with nodes, chosen move, time and nodes per second. The total node
// count is the suite's signature: it changes only when the engine's behaviour changes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/input.h"
#include "platform/platform.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "rules/board.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "rules/movepool.h"
#include "search/search.h"
#include "tools/bench.h"
#include "tools/bench_args.h"
#include "tools/bench_search.h"

namespace {

struct BenchPosition {
    const char* name;
    int         variant;
    const char* fen;
};

// clang-format off
constexpr BenchPosition SUITE[] = {
    {"start",               VARIANT_NORMAL, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"italian",             VARIANT_NORMAL, "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
    {"sicilian",            VARIANT_NORMAL, "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
    {"queen's gambit",      VARIANT_NORMAL, "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4"},
    {"kiwipete",            VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"pinned bishops",      VARIANT_NORMAL, "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"isolated queen pawn", VARIANT_NORMAL, "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 10"},
    {"rook ending",         VARIANT_NORMAL, "8/2p5/3p4/KP5r/1R3p2/6k1/4P1P1/8 w - - 0 1"},
    {"rook and pawns",      VARIANT_NORMAL, "8/5pk1/6p1/8/3R4/6P1/r4PK1/8 w - - 0 1"},
    {"king and pawn",       VARIANT_NORMAL, "8/8/4k3/8/4P3/4K3/8/8 w - - 0 1"},
    {"mate in 2",           VARIANT_NORMAL, "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1"},
    {"knightmate start",    VARIANT_KNIGHTMATE, "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1"},
    {"knightmate open",     VARIANT_KNIGHTMATE, "r1bqkb1r/pppp1ppp/2m2m2/4p3/4P3/2M2M2/PPPP1PPP/R1BQKB1R w KQkq - 4 4"},
    {"knightmate centre",   VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq - 0 8"},
    {"knightmate fianchetto", VARIANT_KNIGHTMATE, "r2qk2r/pb1p1ppp/1pm1pm2/2p5/2P1P3/2MB1M2/PP1P1PPP/R2QK2R b KQkq - 1 7"},
};
// clang-format on
constexpr int SUITE_SIZE = static_cast<int>(sizeof SUITE / sizeof SUITE[0]);

struct SearchArgs {
    std::uint32_t seed    = BENCH_SEARCH_SEED;
    int           count   = SUITE_SIZE;  // the first this many positions are searched
    bool          post    = false;       // thinking lines, to compare scores and lines too
    bool          warm_up = false;       // the positions searched once untimed first
};

int bench_error(const char* what) {
    std::fprintf(stderr, "search: %s (usage: search [--seed N] [--count N] [--post] [--warm-up])\n",
                 what);
    return 2;
}

bool parse_args(int argc, char** argv, SearchArgs* args, const char** error) {
    for (int i = 0; i < argc; ++i) {
        long long value = 0;
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            if (!bench_parse_number(argv[++i], 0, UINT32_MAX, &value))
                return *error = "bad seed", false;
            args->seed = static_cast<std::uint32_t>(value);
        } else if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            if (!bench_parse_number(argv[++i], 1, SUITE_SIZE, &value))
                return *error = "bad count", false;
            args->count = static_cast<int>(value);
        } else if (std::strcmp(argv[i], "--post") == 0) {
            args->post = true;
        } else if (std::strcmp(argv[i], "--warm-up") == 0) {
            args->warm_up = true;
        } else {
            return *error = "bad argument", false;
        }
    }
    return true;
}

// The search polls the input channel from depth 4 on, and a poll that sees the end of
// standard input aborts the search. The channel therefore reads an idle pipe instead of
// standard input: its writing end stays open and nothing is ever written, so every poll
// finds nothing, whether the bench runs on a terminal, a pipe or a closed stdin, and the
// user's keystrokes never reach the dispatcher.
bool input_use_idle_pipe() {
    int fds[2];
    if (platform_pipe(fds) != 0)
        return false;
    input_channel_use_fd(fds[0]);
    return true;  // both ends stay open until the process ends
}

// The engine starts its input reader and reads the time of day before its first search, and
// so does the bench, outside the timed searches: both may start a thread (the time of day has
// one of its own on WebAssembly, where a thread is a Web Worker that loads the program).
void start_polled_services() {
    char* line = nullptr;
    static_cast<void>(input_poll_line(&line, 0));  // nothing is ever written to the idle pipe
    static_cast<void>(platform_time_seconds());
}

// Every search is the first one of a game without a clock: depths 2 to 5, the same root
// shuffle for the same seed, thinking lines only when asked for.
void prepare_search(int variant, std::uint32_t seed, bool post) {
    game_variant  = variant;
    search_count  = 0;
    post_thinking = post ? 1 : 0;
    clock_clear();
    platform_srand(seed);
}

// The positions searched once, untimed and unprinted; the timed searches start afresh.
int warm_up(const SearchArgs& args) {
    for (int i = 0; i < args.count; ++i) {
        BenchSearchResult result{};
        if (bench_search_position(i, args.seed, false, &result) != 0)
            return -1;
    }
    return 0;
}

void print_result(const char* name, const BenchSearchResult& r) {
    std::printf("%-22s nodes %10lld  move %-6s %8.3f s %12.0f nodes/s\n", name,
                static_cast<long long>(r.nodes), r.move, r.seconds,
                r.seconds > 0 ? static_cast<double>(r.nodes) / r.seconds : 0.0);
}

}  // namespace

int bench_search_suite_size() {
    return SUITE_SIZE;
}

const char* bench_search_position_name(int index) {
    return SUITE[index].name;
}

int bench_search_position(int index, std::uint32_t seed, bool post, BenchSearchResult* result) {
    const BenchPosition& p = SUITE[index];
    Board                board{};
    int                  side = SIDE_WHITE;
    char                 fen_error[FEN_ERROR_MAX];
    if (fen_read(p.fen, p.variant, &board, &side, fen_error) != 0) {
        std::fprintf(stderr, "search: position '%s': %s\n", p.name, fen_error);
        return -1;
    }
    prepare_search(p.variant, seed, post);
    int fx = 0, fy = 0, tx = 0, ty = 0, promotion = 0, double_step = 0;

    const std::int64_t nodes_before = search_node_total;
    const auto         start        = std::chrono::steady_clock::now();
    result->code = search_best_move(&board, &fx, &fy, &tx, &ty, &promotion, &double_step, side);
    result->seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result->nodes = search_node_total - nodes_before;
    if (result->code == 0)
        std::snprintf(result->move, sizeof result->move, "%s",
                      move_text(board.squares[fx][fy].kind, fx, fy, tx, ty, promotion));
    else
        std::snprintf(result->move, sizeof result->move, "none(%d)", result->code);
    return 0;
}

int bench_search_main(int argc, char** argv) {
    SearchArgs  args;
    const char* error = nullptr;
    if (!parse_args(argc, argv, &args, &error))
        return bench_error(error);
    if (movepool_init() != 0)
        return bench_error("cannot allocate the move pool");
    if (!input_use_idle_pipe())
        return bench_error("cannot open the idle input pipe");
    start_polled_services();

    // A program compiled as it runs (WebAssembly under a JavaScript engine) runs its first
    // searches in code compiled for a quick start, until the optimised code is ready: the
    // warm-up measures the speed the engine has after its first move, in every build alike.
    if (args.warm_up && warm_up(args) != 0)
        return 2;
    std::printf("search: %d positions, seed %u, depths 2 to 5\n", args.count, args.seed);
    std::int64_t total_nodes   = 0;
    double       total_seconds = 0.0;
    for (int i = 0; i < args.count; ++i) {
        BenchSearchResult result{};
        if (bench_search_position(i, args.seed, args.post, &result) != 0)
            return 2;
        print_result(SUITE[i].name, result);
        total_nodes += result.nodes;
        total_seconds += result.seconds;
    }
    std::printf("total nodes %lld  time %.3f s  %.0f nodes/s\n",
                static_cast<long long>(total_nodes), total_seconds,
                total_seconds > 0 ? static_cast<double>(total_nodes) / total_seconds : 0.0);
    return 0;
}
