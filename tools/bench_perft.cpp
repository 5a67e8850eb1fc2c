// tools/bench_perft.cpp - the perft command: leaf counts, time and leaves per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "rules/board.h"
#include "rules/fen.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "tools/bench.h"
#include "tools/bench_args.h"
#include "tools/perft.h"

namespace {

// Counts the leaves of the legal move tree below one position and prints the count, the time and
// the rate. The arguments become a PerftArgs, the position is read into a board, and the move pool
// is set up before any move is generated. The count comes from one perft_count call or, with
// --divide, from run_divide, which makes one call for each root move and adds up the results. Bad
// arguments, a bad position and a failed pool setup all end with status 2 through usage_error.
struct PerftArgs {
    int         variant = VARIANT_NORMAL;
    const char* fen     = nullptr;
    // Negative means not given yet, since 0 is a depth the user may ask for.
    int         depth   = -1;
    bool        divide  = false;
    bool        warm_up = false;  // a count one ply shallower first, untimed
};

int usage_error(const char* what) {
    std::fprintf(stderr,
                 "perft: %s (usage: perft [--variant normal|knightmate] [--fen FEN] "
                 "DEPTH [--divide] [--warm-up])\n",
                 what);
    return 2;
}

bool parse_depth(const char* text, int* depth) {
    long long value = 0;
    if (!bench_parse_number(text, 0, 20, &value))
        return false;
    *depth = static_cast<int>(value);
    return true;
}

bool parse_args(int argc, char** argv, PerftArgs* args, const char** error) {
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--divide") == 0) {
            args->divide = true;
        } else if (std::strcmp(a, "--warm-up") == 0) {
            args->warm_up = true;
        } else if (std::strcmp(a, "--variant") == 0 && i + 1 < argc) {
            const char* v = argv[++i];
            if (std::strcmp(v, "normal") == 0)
                args->variant = VARIANT_NORMAL;
            else if (std::strcmp(v, "knightmate") == 0)
                args->variant = VARIANT_KNIGHTMATE;
            else
                return *error = "unknown variant", false;
        } else if (std::strcmp(a, "--fen") == 0 && i + 1 < argc) {
            args->fen = argv[++i];
        } else if (args->depth < 0 && parse_depth(a, &args->depth)) {
            // The condition has already stored the depth. A second number fails its first half, as
            // depth is no longer negative, and ends as a bad argument.
            continue;
        } else {
            // An option that lacks its value also lands here, because the i + 1 < argc tests above
            // skip it.
            return *error = "bad argument", false;
        }
    }
    if (args->depth < 0)
        return *error = "missing depth", false;
    return true;
}

struct DivideLine {
    // Holds four characters for the squares, one for a promotion and the closing null.
    char          text[8];
    std::uint64_t leaves;
};

std::uint64_t run_divide(const Board* board, int side, int depth) {
    // work only holds the list of root moves; its slots come from the shared pool and stay taken
    // until movepool_free_list.
    Board work{};
    movegen_legal(&work, board, side);
    std::vector<DivideLine> lines;
    for (const MoveSlot* slot = work.link; slot != nullptr; slot = slot->next) {
        const Move& m = slot->move;
        Board       child;
        // Each move is played on a fresh copy, so nothing has to be taken back and board stays as
        // it was for the next one.
        board_copy_position(&child, board);
        board_make_listed_move(&child, m);
        DivideLine line{};
        // Rows count down from the eighth rank: from (4, 6) to (4, 4) reads "e2e4", as '8' - 6 is
        // '2' and '8' - 4 is '4'.
        std::snprintf(line.text, sizeof line.text, "%c%c%c%c%s", 'a' + m.from_x, '8' - m.from_y,
                      'a' + m.to_x, '8' - m.to_y,
                      m.promotion == 0   ? ""
                      : m.promotion == 1 ? "q"
                      : m.promotion == 3 ? "r"
                      : m.promotion == 5 ? "b"
                                         : "n");
        // The root move has used one ply, so depth must be at least 1 here; the caller sends depth
        // 0 straight to perft_count.
        line.leaves = perft_count(&child, board_other_side(static_cast<Side>(side)), depth - 1);
        lines.push_back(line);
    }
    movepool_free_list(&work);
    // Sorting by text makes the listing independent of the order in which moves are generated.
    std::sort(lines.begin(), lines.end(), [](const DivideLine& a, const DivideLine& b) {
        return std::strcmp(a.text, b.text) < 0;
    });
    std::uint64_t total = 0;
    for (const DivideLine& line : lines) {
        std::printf("%s: %llu\n", line.text, static_cast<unsigned long long>(line.leaves));
        total += line.leaves;
    }
    return total;
}

}  // namespace

int bench_perft_main(int argc, char** argv) {
    PerftArgs   args;
    const char* error = nullptr;
    if (!parse_args(argc, argv, &args, &error))
        return usage_error(error);

    // The variant is set globally and also passed to fen_read. It picks the start position too,
    // unless a FEN was given.
    game_variant    = args.variant;
    const char* fen = args.fen != nullptr                  ? args.fen
                      : args.variant == VARIANT_KNIGHTMATE ? FEN_KNIGHTMATE_START
                                                           : FEN_START;
    Board       board{};
    int         side = SIDE_WHITE;
    char        fen_error[FEN_ERROR_MAX];
    if (fen_read(fen, args.variant, &board, &side, fen_error) != 0)
        return usage_error(fen_error);
    if (movepool_init() != 0)
        return usage_error("cannot allocate the move pool");

    // As the search bench's warm-up: the count's code is optimised before it is timed.
    if (args.warm_up && args.depth > 1)
        static_cast<void>(perft_count(&board, side, args.depth - 1));
    // With --divide the measured time also covers sorting and printing the lines.
    const auto          start  = std::chrono::steady_clock::now();
    const std::uint64_t leaves = args.divide && args.depth > 0
                                     ? run_divide(&board, side, args.depth)
                                     : perft_count(&board, side, args.depth);
    const double        seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A count too quick for the clock to measure prints a rate of 0 instead of dividing by zero.
    std::printf("perft %d: %llu leaves in %.3f s, %.0f leaves/s (pool peak %d)\n", args.depth,
                static_cast<unsigned long long>(leaves), seconds,
                seconds > 0 ? static_cast<double>(leaves) / seconds : 0.0, movepool_peak());
    return 0;
}
