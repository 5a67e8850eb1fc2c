// Perft: leaf counts of the legal move tree, the main correctness net of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "rules/board.h"
#include "rules/fen.h"
#include "rules/movepool.h"
#include "support/rules_env.h"
#include "tools/perft.h"

namespace {

struct PerftCase {
    int           variant;
    const char*   fen;
    int           depth;
    std::uint64_t leaves;
};

// Normal chess: the published counts of the usual engine-testing positions (checked here against
// Stockfish 15.1's "go perft"). Knightmate: counts from Fairy-Stockfish 11.1 (Debian
// fairy-stockfish, UCI_Variant knightmate, "go perft N"), frozen after review.
// clang-format off
constexpr PerftCase CASES[] = {
    {VARIANT_NORMAL, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1, 48},
    {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2, 2039},
    {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
    {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
    {VARIANT_NORMAL, "8/2p5/3p4/KP5r/1R3p2/6k1/4P1P1/8 w - - 0 1", 5, 970511},
    {VARIANT_NORMAL, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {VARIANT_NORMAL, "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {VARIANT_NORMAL, "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {VARIANT_NORMAL, "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
    {VARIANT_KNIGHTMATE, "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1", 5, 3249033},
    {VARIANT_KNIGHTMATE, "r1bqkb1r/pppp1ppp/2m2m2/4p3/4P3/2M2M2/PPPP1PPP/R1BQKB1R w KQkq - 4 4", 4, 768608},
    {VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq - 0 8", 4, 1998463},
    {VARIANT_KNIGHTMATE, "r2qk2r/pb1p1ppp/1pm1pm2/2p5/2P1P3/2MB1M2/PP1P1PPP/R2QK2R b KQkq - 1 7", 4, 1234438},
    {VARIANT_KNIGHTMATE, "rmbqkbmr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RMBQKBMR w KQkq f6 0 4", 4, 258816},
    {VARIANT_KNIGHTMATE, "4k3/1P4P1/8/8/8/8/1p4p1/4K3 w - - 0 1", 5, 203592},
    {VARIANT_KNIGHTMATE, "8/8/8/3k4/8/2M5/4P3/4K3 w - - 0 1", 6, 378277},
    // Castling after rooks stepped onto or off the a- and h-files away from their corners,
    // and after a corner rook moved: counts on which Fairy-Stockfish 11.1 and Sjaak II 1.4.1
    // agree.
    {VARIANT_NORMAL, "4k3/8/8/8/8/8/1R6/R3K3 w Q -", 3, 3839},
    {VARIANT_NORMAL, "4k3/8/8/8/8/8/6R1/4K2R w K -", 3, 3591},
    {VARIANT_NORMAL, "R3k3/8/8/8/8/8/8/R3K3 w Q -", 3, 2086},
    {VARIANT_NORMAL, "r3k3/8/8/8/8/8/r7/4K3 b q -", 3, 1835},
    {VARIANT_KNIGHTMATE, "4k3/8/8/8/8/8/1R6/R3K3 w Q -", 3, 2897},
    {VARIANT_KNIGHTMATE, "r3k3/8/8/8/8/8/r7/4K3 b q -", 3, 1525},
};
// clang-format on

// The case's position, with the game's variant set to its own.
void set_up(const PerftCase& c, Board* board, int* side) {
    char error[FEN_ERROR_MAX];
    ASSERT_EQ(fen_read(c.fen, c.variant, board, side, error), 0) << error;
    game_variant = c.variant;
}

TEST(Perft, KnownCounts) {
    for (const PerftCase& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.fen << " depth " << c.depth);
        Board board{};
        int   side = 0;
        ASSERT_NO_FATAL_FAILURE(set_up(c, &board, &side));
        movepool_reset_peak();
        EXPECT_EQ(perft_count(&board, side, c.depth), c.leaves);
        EXPECT_LT(movepool_peak(), MOVEPOOL_SIZE) << "a full pool would drop moves silently";
        EXPECT_EQ(movepool_used, 0);
    }
}

// Perft as the rules define it: every ply's moves listed in pool slots and each one played,
// the last ply's too.
std::uint64_t literal_perft(const Board* board, int side, int depth) {
    if (depth <= 0)
        return 1;
    Board work{};
    movegen_legal(&work, board, side);
    std::uint64_t leaves = 0;
    for (const MoveSlot* m = work.link; m != nullptr; m = m->next) {
        Board child;
        board_copy_position(&child, board);
        board_make_slot_move(&child, m);
        leaves += literal_perft(&child, board_other_side(static_cast<Side>(side)), depth - 1);
    }
    movepool_free_list(&work);
    return leaves;
}

// perft_count counts the last ply's moves and carries facts to it; the leaves and the pool's
// peak are those of the literal form.
TEST(Perft, EqualsListingAndPlayingEveryPly) {
    for (const PerftCase& c : CASES) {
        const int depth = std::min(c.depth, 3);
        SCOPED_TRACE(testing::Message() << c.fen << " depth " << depth);
        Board board{};
        int   side = 0;
        ASSERT_NO_FATAL_FAILURE(set_up(c, &board, &side));
        movepool_reset_peak();
        const std::uint64_t literal      = literal_perft(&board, side, depth);
        const int           literal_peak = movepool_peak();
        movepool_reset_peak();
        EXPECT_EQ(perft_count(&board, side, depth), literal);
        EXPECT_EQ(movepool_peak(), literal_peak);
    }
}

}  // namespace
