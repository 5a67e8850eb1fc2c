// Move generation: the generator's list order, castling, en passant, promotions, Knightmate.
#include <gtest/gtest.h>

#include <algorithm>

#include "rules/board.h"
#include "rules/movegen.h"
#include "search/movepool.h"
#include "support/rules_env.h"

namespace {

using Texts = std::vector<std::string>;

Texts legal_moves(const char* fen, int side, int variant = VARIANT_NORMAL) {
    const Board board = test_board(fen, variant);
    Board       work{};
    movegen_legal(&work, &board, side);
    Texts texts = test_move_texts(work);
    movepool_free_list(&work);
    return texts;
}

Texts piece_moves(const char* fen, int x, int y, int variant = VARIANT_NORMAL) {
    const Board board = test_board(fen, variant);
    Board       work{};
    movegen_piece(&work, &board, x, y);
    Texts texts = test_move_texts(work);
    movepool_free_list(&work);
    return texts;
}

bool contains(const Texts& texts, const char* move) {
    return std::find(texts.begin(), texts.end(), move) != texts.end();
}

TEST(MoveGeneration, StartPositionListOrderFrontFirst) {
    const Texts expected = {"h2h4", "h2h3", "g1f3", "g1h3", "g2g4", "g2g3", "f2f4",
                            "f2f3", "e2e4", "e2e3", "d2d4", "d2d3", "c2c4", "c2c3",
                            "b1a3", "b1c3", "b2b4", "b2b3", "a2a4", "a2a3"};
    EXPECT_EQ(legal_moves("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", SIDE_WHITE),
              expected);
}

TEST(MoveGeneration, DoubleStepIsMarked) {
    const Board board = test_board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    Board       work{};
    movegen_legal(&work, &board, SIDE_WHITE);
    ASSERT_NE(work.link, nullptr);
    EXPECT_EQ(work.link->double_step, 1);        // h2h4
    EXPECT_EQ(work.link->next->double_step, 0);  // h2h3
    EXPECT_EQ(test_placement(work), test_placement(board)) << "the work record holds the position";
    movepool_free_list(&work);
}

TEST(MoveGeneration, PromotionsComeInTheOrderKnightQueenBishopRook) {
    EXPECT_EQ(piece_moves("3r3k/4P3/8/8/8/8/8/K7 w - -", 4, 1),
              (Texts{"e7d8n", "e7d8q", "e7d8b", "e7d8r", "e7e8n", "e7e8q", "e7e8b", "e7e8r"}));
}

TEST(MoveGeneration, EnPassantCapture) {
    EXPECT_TRUE(contains(piece_moves("4k3/8/8/3pP3/8/8/8/4K3 w - d6", 4, 3), "e5d6"));
    EXPECT_FALSE(contains(piece_moves("4k3/8/8/3pP3/8/8/8/4K3 w - -", 4, 3), "e5d6"));
    // The capture that would expose the own king along the row is dropped.
    EXPECT_FALSE(contains(legal_moves("8/8/8/K2pP2r/8/8/8/7k w - d6", SIDE_WHITE), "e5d6"));
}

struct CastlingCase {
    const char* name;
    const char* fen;
    bool        king_side;
    bool        queen_side;
};

// clang-format off
constexpr CastlingCase CASTLING[] = {
    {"both sides free",               "4k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
    {"passed-over f1 attacked",       "4k3/8/8/8/8/8/6b1/R3K2R w KQ -", false, true},
    {"destination attacked",          "4k3/8/8/8/8/8/7b/R3K2R w KQ -", false, true},
    {"in check: neither",             "4r2k/8/8/8/8/8/8/R3K2R w KQ -", false, false},
    {"king-side right lost",          "4k3/8/8/8/8/8/8/R3K2R w Q -", false, true},
    {"no rook in the corner",         "4k3/8/8/8/8/8/8/R3K2B w KQ -", false, true},
    {"queen side blocked on b1",      "4k3/8/8/8/8/8/8/RN2K2R w KQ -", true, false},
    {"b1 attacked does not matter",   "4k3/8/8/8/8/n7/8/R3K2R w KQ -", true, true},
};
// clang-format on

TEST(MoveGeneration, CastlingConditions) {
    for (const CastlingCase& c : CASTLING) {
        SCOPED_TRACE(c.name);
        const Texts king = piece_moves(c.fen, 4, 7);
        EXPECT_EQ(contains(king, "e1g1"), c.king_side);
        EXPECT_EQ(contains(king, "e1c1"), c.queen_side);
    }
}

TEST(MoveGeneration, InCheckOnlyMovesThatEndTheCheckSurvive) {
    EXPECT_EQ(legal_moves("4k3/8/8/8/8/8/8/r3K2R w K -", SIDE_WHITE),
              (Texts{"e1e2", "e1d2", "e1f2"}));
}

TEST(MoveGeneration, PinnedPieceIsFilteredOnlyByTheLegalGenerator) {
    const Board board = test_board("4r2k/8/8/8/8/8/4R3/4K3 w - -");
    Board       legal{};
    Board       all{};
    movegen_legal(&legal, &board, SIDE_WHITE);
    movegen_all(&all, &board, SIDE_WHITE);
    EXPECT_FALSE(contains(test_move_texts(legal), "e2d2"));
    EXPECT_TRUE(contains(test_move_texts(legal), "e2e8"));
    EXPECT_TRUE(contains(test_move_texts(all), "e2d2"));
    movepool_free_list(&legal);
    movepool_free_list(&all);
}

TEST(MoveGeneration, KnightmateMovements) {
    // The royal piece jumps like a knight; castling comes first in its list.
    EXPECT_EQ(piece_moves("4k3/8/8/8/8/8/8/4K2R w K -", 4, 7, VARIANT_KNIGHTMATE),
              (Texts{"e1d3", "e1f3", "e1g2", "e1c2", "e1g1"}));
    // Kind 7 steps like a king and never jumps.
    EXPECT_EQ(piece_moves("4k3/8/8/8/1M6/8/8/4K3 w - -", 1, 4, VARIANT_KNIGHTMATE),
              (Texts{"b4b5", "b4b3", "b4a4", "b4c4", "b4a5", "b4c5", "b4a3", "b4c3"}));
    // In check, only the jumps that end it survive.
    EXPECT_EQ(piece_moves("8/8/8/8/2K5/7r/8/2r1k3 w - -", 2, 4, VARIANT_KNIGHTMATE),
              (Texts{"c4b2", "c4d2", "c4b6", "c4d6", "c4e5", "c4a5"}));
}

TEST(MoveGeneration, FullPoolDropsMovesSilently) {
    const Board board = test_board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    Board       hog{};
    for (MoveSlot* s = movepool_alloc(); s != nullptr; s = movepool_alloc()) {
        s->next  = hog.link;
        hog.link = s;
    }
    Board work{};
    movegen_legal(&work, &board, SIDE_WHITE);
    EXPECT_EQ(work.link, nullptr);
    movepool_free_list(&hog);
    EXPECT_EQ(movepool_used, 0);
}

// The legal generator only tries moves on a copy when they could expose the royal piece; the
// rules define the filter as trying every move. Both must give the same lists, in the same order.
Texts literal_legal(const Board* board, int side) {
    Board all{};
    movegen_all(&all, board, side);
    Texts texts;
    for (const MoveSlot* m = all.link; m != nullptr; m = m->next) {
        Board copy;
        board_copy_position(&copy, board);
        board_make_slot_move(&copy, m);
        if (board_in_check(&copy, side) != 0)
            texts.push_back(test_move_text(*m));
    }
    movepool_free_list(&all);
    return texts;
}

int compare_tree(const Board* board, int side, int depth) {
    Board work{};
    movegen_legal(&work, board, side);
    int mismatches = test_move_texts(work) == literal_legal(board, side) ? 0 : 1;
    if (depth > 0)
        for (const MoveSlot* m = work.link; m != nullptr; m = m->next) {
            Board child;
            board_copy_position(&child, board);
            board_make_slot_move(&child, m);
            mismatches +=
                compare_tree(&child, board_other_side(static_cast<Side>(side)), depth - 1);
        }
    movepool_free_list(&work);
    return mismatches;
}

TEST(MoveGeneration, LegalListEqualsTryingEveryMove) {
    struct Tree {
        int         variant;
        const char* fen;
        int         side;
    };
    const Tree trees[] = {
        {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
        {VARIANT_NORMAL, "8/2p5/3p4/KP5r/1R3p2/6k1/4P1P1/8 w - -", 1},
        {VARIANT_NORMAL, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 1},
        {VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq -", 1},
        {VARIANT_KNIGHTMATE, "8/1P6/8/3k4/8/2M5/4P1p1/4K3 b - -", 2},
        {VARIANT_NORMAL, "7k/8/8/8/8/8/8/K5Rk w - -", 1},  // two royal pieces
    };
    for (const Tree& t : trees) {
        SCOPED_TRACE(t.fen);
        const Board board = test_board(t.fen, t.variant);
        EXPECT_EQ(compare_tree(&board, t.side, 2), 0);
    }
}

}  // namespace
