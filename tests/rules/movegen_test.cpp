// Move generation: the generator's list order, castling, en passant, promotions, Knightmate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "rules/royal_safety.h"
#include "search/evaluate.h"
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
    EXPECT_EQ(work.link->move.double_step, 1);        // h2h4
    EXPECT_EQ(work.link->next->move.double_step, 0);  // h2h3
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
    {"passed-over d1 attacked",       "4k3/8/8/8/8/8/2b5/R3K2R w KQ -", true, false},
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
            texts.push_back(test_move_text(m->move));
    }
    movepool_free_list(&all);
    return texts;
}

// The nodes of the tree of depth plies from board, each node's moves from generate, where
// agrees(node, side, node's list) fails.
template <typename Agrees>
int tree_mismatches(const Board* board, int side, int depth, TestGenerator generate,
                    const Agrees& agrees) {
    return test_tree_sum(board, side, depth, generate,
                         [&agrees](const Board* node, int node_side, const Board& work) {
                             return agrees(node, node_side, work) ? 0 : 1;
                         });
}

// Trees with checks, pins, en passant, promotions, castling and two royal pieces.
const TestTree LEGALITY_TREES[] = {
    {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
    {VARIANT_NORMAL, "8/2p5/3p4/KP5r/1R3p2/6k1/4P1P1/8 w - -", 1},
    {VARIANT_NORMAL, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 1},
    {VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq -", 1},
    {VARIANT_KNIGHTMATE, "rmbqkbmr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RMBQKBMR w KQkq f6", 1},
    {VARIANT_KNIGHTMATE, "8/1P6/8/3k4/8/2M5/4P1p1/4K3 b - -", 2},
    {VARIANT_NORMAL, "7k/8/8/8/8/8/8/K5Rk w - -", 1},    // two royal pieces
    {VARIANT_NORMAL, "8/6k1/6k1/8/8/8/8/K6R b - -", 2},  // the first steps past the second
};

TEST(MoveGeneration, LegalListEqualsTryingEveryMove) {
    for (const TestTree& t : LEGALITY_TREES) {
        SCOPED_TRACE(t.fen);
        const Board board  = test_board(t.fen, t.variant);
        const auto  agrees = [](const Board* node, int side, const Board& work) {
            return test_move_texts(work) == literal_legal(node, side);
        };
        EXPECT_EQ(tree_mismatches(&board, t.side, 2, movegen_legal, agrees), 0);
    }
}

// Perft counts its last ply's moves without listing them: the count equals the legal list's
// length at every node of the trees.
TEST(MoveGeneration, LegalCountEqualsTheLegalListsLength) {
    for (const TestTree& t : LEGALITY_TREES) {
        SCOPED_TRACE(t.fen);
        const Board board  = test_board(t.fen, t.variant);
        const auto  agrees = [](const Board* node, int side, const Board& work) {
            const int counted = movegen_legal_count(node, board_royal_safety(node, side),
                                                     board_occupancy(node), side);
            return counted == static_cast<int>(test_move_texts(work).size());
        };
        EXPECT_EQ(tree_mismatches(&board, t.side, 2, movegen_legal, agrees), 0);
    }
}

// The search tries for legality only the moves from its trial squares, for sides with one royal
// piece at most. At every node of the trees with no more, every other move is surely safe and
// leaves the royal piece unattacked when played.
bool trial_squares_hold_every_risk(const Board* node, int side, const Board& work) {
    if (count_pieces(node, SIDE_WHITE, KIND_KING) > 1 ||
        count_pieces(node, SIDE_BLACK, KIND_KING) > 1)
        return true;
    const RoyalSafety   safety = board_royal_safety(node, side);
    const std::uint64_t trial  = board_trial_squares(safety, node);
    for (const MoveSlot* m = work.link; m != nullptr; m = m->next) {
        const Move& move = m->move;
        if ((trial & board_square_bit(move.from_x, move.from_y)) != 0)
            continue;
        Board copy;
        board_copy_position(&copy, node);
        board_make_slot_move(&copy, m);
        if (!board_move_surely_safe(safety, node, move.from_x, move.from_y, move.to_x) ||
            board_in_check(&copy, side) == 0)
            return false;
    }
    return true;
}

TEST(MoveGeneration, TrialSquaresHoldEveryMoveThatMayExposeTheRoyalPiece) {
    for (const TestTree& t : LEGALITY_TREES) {
        SCOPED_TRACE(t.fen);
        const Board board = test_board(t.fen, t.variant);
        EXPECT_EQ(tree_mismatches(&board, t.side, 2, movegen_all, trial_squares_hold_every_risk),
                  0);
    }
}

// The pinned pieces in the plain form: while the royal piece is not attacked, those of the
// side's other pieces whose square, cleared, leaves it attacked.
std::uint64_t literal_pinned(const Board* node, int side) {
    if (board_in_check(node, side) == 0)
        return 0;
    int rx = -1;
    int ry = -1;
    if (board_find_royal(node, side, &rx, &ry) != 0)
        return 0;
    std::uint64_t pinned = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            if (node->squares[x][y].side != side || (x == rx && y == ry))
                continue;
            Board cleared;
            board_copy_position(&cleared, node);
            board_clear_square(&cleared, x, y);
            if (board_in_check(&cleared, side) == 0)
                pinned |= board_square_bit(x, y);
        }
    return pinned;
}

TEST(MoveGeneration, PinnedPiecesEqualThoseWhoseSquareClearedExposesTheRoyalPiece) {
    int pinned = 0;  // nodes with a pinned piece, lest the trees have none
    for (const TestTree& t : LEGALITY_TREES) {
        SCOPED_TRACE(t.fen);
        const Board board  = test_board(t.fen, t.variant);
        const auto  agrees = [&pinned](const Board* node, int side, const Board&) {
            const std::uint64_t literal = literal_pinned(node, side);
            pinned += literal != 0 ? 1 : 0;
            return board_royal_safety(node, side).pinned == literal;
        };
        EXPECT_EQ(tree_mismatches(&board, t.side, 2, movegen_all, agrees), 0);
    }
    EXPECT_GT(pinned, 0);
}

// The moves perft's count plays on a copy to test them: only those its faster tests cannot
// answer. Each count is worked out by hand, below its position.
struct TrialCase {
    const char* name;
    int         variant;
    const char* fen;
    int         side;
    int         trials;
};

// clang-format off
constexpr TrialCase TRIALS[] = {
    // The royal piece's own steps, back and forward in board order, are answered on the board.
    {"lone kings",            VARIANT_NORMAL,     "4k3/8/8/8/8/8/8/4K3 w - -", 1, 0},
    {"lone royal jumps",      VARIANT_KNIGHTMATE, "4k3/8/8/8/8/8/8/4K3 w - -", 1, 0},
    // The pinned rook's thirteen moves.
    {"pinned rook",           VARIANT_NORMAL,     "4r2k/8/8/8/8/8/4R3/4K3 w - -", 1, 13},
    // The capture en passant alone: e5e6 is surely safe.
    {"en passant",            VARIANT_NORMAL,     "4k3/8/8/3pP3/8/8/8/4K3 w - d6", 1, 1},
    // In check: the rook's nine moves, not the king's five steps.
    {"in check",              VARIANT_NORMAL,     "4k3/8/8/8/8/8/8/r3K2R w K -", 1, 9},
    // Castling shifts a rook too, so both castlings are played on a copy; the king's five
    // steps are not.
    {"castling",              VARIANT_NORMAL,     "4k3/8/8/8/8/8/8/R3K2R w KQ -", 1, 2},
    // The first king's steps past the second (h6, h7, h8), and all seven of the second's.
    {"two kings",             VARIANT_NORMAL,     "8/6k1/6k1/8/8/8/8/K6R b - -", 2, 10},
};
// clang-format on

TEST(MoveGeneration, LegalCountTriesOnlyTheMovesItsTestsCannotAnswer) {
    for (const TrialCase& c : TRIALS) {
        SCOPED_TRACE(c.name);
        const Board        board  = test_board(c.fen, c.variant);
        const std::int64_t before = movegen_trials;
        const int          count  = movegen_legal_count(&board, board_royal_safety(&board, c.side),
                                                        board_occupancy(&board), c.side);
        EXPECT_EQ(movegen_trials - before, c.trials);
        EXPECT_EQ(count, static_cast<int>(literal_legal(&board, c.side).size()));
    }
}

// The search lists a depth-2 node's replies a piece at a time, from the last piece in board
// order back, meeting each piece's newest first, and counts those a cut-off left ungenerated
// (the pieces before some square) without listing them. At every node of the trees, the
// pieces' lists met that way are the whole list, and the count of the pieces before each
// square is the length of their list.
bool piece_lists_agree(const Board* node, int side, const Board& work) {
    const RoyalSafety    safety    = board_royal_safety(node, side);
    const BoardOccupancy occupancy = board_occupancy(node);
    const std::uint64_t  pieces    = occupancy.of_side[side];
    Texts                met;
    for (int i = 63; i >= 0; --i) {
        if ((pieces >> i & 1) == 0)
            continue;
        Move     moves[64];
        MoveList list{moves, 0, 64};
        movegen_piece_list(&list, node, safety, occupancy, i >> 3, i & 7);
        for (int r = list.count - 1; r >= 0; --r)
            met.push_back(test_move_text(moves[r]));
    }
    bool agrees = met == test_move_texts(work);
    for (int k = 0; k <= 64; ++k) {
        const std::uint64_t before = k == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1;
        Move                moves[512];
        MoveList            whole{moves, 0, 512};
        movegen_pieces_list(&whole, node, safety, occupancy, pieces & before);
        agrees = agrees && movegen_pieces_count(node, safety, occupancy, static_cast<Side>(side),
                                                pieces & before) == whole.count;
    }
    return agrees;
}

TEST(MoveGeneration, PieceListsAndCountsEqualTheWholeList) {
    for (const TestTree& t : LEGALITY_TREES) {
        SCOPED_TRACE(t.fen);
        const Board board = test_board(t.fen, t.variant);
        EXPECT_EQ(tree_mismatches(&board, t.side, 2, movegen_all, piece_lists_agree), 0);
    }
}

// A marker no FEN sets (the reader drops a target that cannot be one): the pawn beyond the
// target, a piece of the mover's own on it. No capture en passant is listed, nor counted.
TEST(MoveGeneration, PieceCountsWithAMarkerBehindAnOwnPiece) {
    Board board     = test_board("4k3/8/4N3/3Pp3/8/8/8/4K3 w - -");
    board.ep_x      = 4;  // e5
    board.ep_y      = 3;
    board.ep_active = 1;
    EXPECT_EQ(tree_mismatches(&board, SIDE_WHITE, 2, movegen_all, piece_lists_agree), 0);
}

// The search carries the royal pieces' squares and the occupied squares from node to node
// instead of looking for them on every board. Along every line of the trees, the carried
// facts and check answers equal those worked out afresh.
int first_royal_index(const Board* board, int side) {
    int x = 0;
    int y = 0;
    return board_find_royal(board, side, &x, &y) == 0 ? board_square_index(x, y) : -1;
}

bool same_occupancy(const BoardOccupancy& a, const BoardOccupancy& b) {
    return std::memcmp(a.of_side, b.of_side, sizeof a.of_side) == 0;
}

int carried_fact_mismatches(const Board* board, int side, const RoyalSafety& carried,
                            const BoardOccupancy& occupancy, int depth) {
    const RoyalSafety fresh = board_royal_safety(board, side);
    int mismatches = carried.has_royal != fresh.has_royal || carried.attacked != fresh.attacked ||
                             carried.pinned != fresh.pinned ||
                             carried.royal != first_royal_index(board, side)
                         ? 1
                         : 0;
    if (!same_occupancy(occupancy, board_occupancy(board)))
        ++mismatches;
    if (carried.other_royal != ROYAL_NOT_LOOKED_FOR &&
        carried.other_royal != first_royal_index(board, board_other_side(side)))
        ++mismatches;
    Board work{};
    movegen_all(&work, board, side);
    for (const MoveSlot* m = work.link; m != nullptr; m = m->next) {
        const Move move = m->move;
        Board      child;
        board_copy_position(&child, board);
        board_make_slot_move(&child, m);
        const bool in_check = board_in_check(&child, side) == 0;
        if (board_royal_attacked_after(carried, board, &child, move, side) != in_check)
            ++mismatches;
        if (board_royal_attacked_after(carried, board, &child, move, side, &occupancy) != in_check)
            ++mismatches;
        const Side mover = static_cast<Side>(side);
        if (board_royal_steps_first(carried, board, occupancy, move.from_x, move.from_y, move.to_x,
                                    move.to_y, mover) &&
            board_royal_step_attacked(board, occupancy, move.from_x, move.from_y, move.to_x,
                                      move.to_y, mover) != in_check)
            ++mismatches;
        if (depth > 0) {
            const BoardOccupancy after =
                board_occupancy_after(occupancy, &child, board_move_squares(board, move));
            mismatches += carried_fact_mismatches(
                &child, board_other_side(side),
                board_royal_safety_after(carried, board, &child, after, move, side), after,
                depth - 1);
        }
    }
    movepool_free_list(&work);
    return mismatches;
}

TEST(MoveGeneration, FactsCarriedAlongALineEqualFreshOnes) {
    const TestTree trees[] = {
        {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
        {VARIANT_NORMAL, "8/2p5/3p4/KP5r/1R3p2/6k1/4P1P1/8 w - -", 1},
        {VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq -", 1},
        {VARIANT_KNIGHTMATE, "8/1P6/8/3k4/8/2M5/4P1p1/4K3 b - -", 2},
        {VARIANT_NORMAL, "7k/8/8/8/8/8/8/K5Rk w - -", 1},    // two royal pieces, one to take
        {VARIANT_NORMAL, "k7/8/8/8/8/8/1q6/K1K5 w - -", 1},  // two royal pieces to move
        {VARIANT_NORMAL, "k7/8/8/8/8/8/K7/K7 w - -", 1},     // the first passes the second
        {VARIANT_NORMAL, "8/8/8/8/8/8/8/Kk6 w - -", 1},      // one royal piece takes the other
    };
    for (const TestTree& t : trees) {
        SCOPED_TRACE(t.fen);
        const Board board = test_board(t.fen, t.variant);
        EXPECT_EQ(carried_fact_mismatches(&board, t.side, board_royal_safety(&board, t.side),
                                          board_occupancy(&board), 2),
                  0);
    }
}

// The search and perft take their lists in the pool's stack: the same moves as the pool's
// list (read newest first), with the pool's use and peak moving exactly as slot by slot.
struct ListForm {
    const char*   name;
    TestGenerator pool_form;
    void (*list_form)(MoveList* list, const Board* board, int side);
};

// The search hands the list form the royal piece's safety and the occupied squares it has
// worked out already.
void all_list_with_safety(MoveList* list, const Board* board, int side) {
    const BoardOccupancy occupancy = board_occupancy(board);
    movegen_pieces_list(list, board, board_royal_safety(board, side), occupancy,
                        occupancy.of_side[side]);
}

// Perft does the same for its legal lists.
void legal_list_with_safety(MoveList* list, const Board* board, int side) {
    movegen_legal_list(list, board, board_royal_safety(board, side), board_occupancy(board), side);
}

constexpr ListForm LIST_FORMS[] = {{"all", movegen_all, all_list_with_safety},
                                   {"legal", movegen_legal, movegen_legal_list},
                                   {"legal with safety", movegen_legal, legal_list_with_safety}};

// The texts of a list form's moves, newest first, with the pool's use and peak while it is
// taken.
struct ListReading {
    Texts texts;
    int   used;
    int   peak;
};

ListReading read_list_form(const ListForm& form, const Board* board, int side) {
    MoveList list = movepool_list_begin();
    form.list_form(&list, board, side);
    movepool_list_commit(list);
    ListReading reading{{}, movepool_used, movepool_peak()};
    for (int i = list.count - 1; i >= 0; --i) {
        const Move& move = list.moves[i];
        reading.texts.push_back(test_move_text(move) + (move.double_step == 1 ? "*" : ""));
    }
    movepool_list_end(list);
    return reading;
}

ListReading read_pool_form(const ListForm& form, const Board* board, int side) {
    Board work{};
    form.pool_form(&work, board, side);
    ListReading reading{{}, movepool_used, movepool_peak()};
    for (const MoveSlot* m = work.link; m != nullptr; m = m->next)
        reading.texts.push_back(test_move_text(m->move) + (m->move.double_step == 1 ? "*" : ""));
    movepool_free_list(&work);
    return reading;
}

void expect_same_reading(const ListReading& pool, const ListReading& list) {
    EXPECT_EQ(list.texts, pool.texts);
    EXPECT_EQ(list.used, pool.used);
    EXPECT_EQ(list.peak, pool.peak);
}

TEST(MoveGeneration, ListFormsEqualThePoolLists) {
    const TestTree trees[] = {
        {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
        {VARIANT_NORMAL, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 1},
        {VARIANT_NORMAL, "8/2p5/3p4/KP5r/1R3p2/6k1/4P1P1/8 w - -", 1},
        {VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq -", 1},
        {VARIANT_NORMAL, "8/6k1/6k1/8/8/8/8/K6R b - -", 2},  // the first king steps past the second
    };
    for (const ListForm& form : LIST_FORMS)
        for (const TestTree& t : trees) {
            SCOPED_TRACE(std::string(form.name) + " " + t.fen);
            const Board board  = test_board(t.fen, t.variant);
            const auto  agrees = [&form](const Board* node, int side, const Board&) {
                // The node's own pool list is taken: both forms stack on top of it.
                movepool_reset_peak();
                const ListReading pool = read_pool_form(form, node, side);
                movepool_reset_peak();
                const ListReading list = read_list_form(form, node, side);
                return list.texts == pool.texts && list.used == pool.used && list.peak == pool.peak;
            };
            EXPECT_EQ(tree_mismatches(&board, t.side, 2, form.pool_form, agrees), 0);
        }
    EXPECT_EQ(movepool_used, 0);
}

TEST(MoveGeneration, ListFormsKeepWhatANearlyFullPoolKeeps) {
    const Board board = test_board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (const int left : {0, 1, 7, 19, 20, 21})
        for (const ListForm& form : LIST_FORMS) {
            SCOPED_TRACE(std::string(form.name) + " with free slots " + std::to_string(left));
            Board hog{};
            while (movepool_used < MOVEPOOL_SIZE - left) {
                MoveSlot* s = movepool_alloc();
                s->next     = hog.link;
                hog.link    = s;
            }
            movepool_reset_peak();
            const ListReading pool = read_pool_form(form, &board, SIDE_WHITE);
            movepool_reset_peak();
            const ListReading list = read_list_form(form, &board, SIDE_WHITE);
            EXPECT_EQ(static_cast<int>(pool.texts.size()), std::min(left, 20));
            expect_same_reading(pool, list);
            movepool_free_list(&hog);
        }
    EXPECT_EQ(movepool_used, 0);
}

// The generator walks precomputed jump targets and ray lengths; the rules define it by stepping
// from the square in the listed direction orders and testing each target for the edge. This
// literal generator follows those words, move by move, and must give movegen_all's list.
class LiteralGenerator {
  public:
    LiteralGenerator(const Board* board, int side) : board_(board) {
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                if (board->squares[x][y].kind != KIND_EMPTY && board->squares[x][y].side == side)
                    piece(x, y);
        std::reverse(moves_.begin(), moves_.end());  // each move is put at the front
    }
    const Texts& moves() const { return moves_; }

  private:
    static constexpr int DIAGONAL[4][2]   = {{+1, +1}, {-1, +1}, {+1, -1}, {-1, -1}};
    static constexpr int ORTHOGONAL[4][2] = {{+1, 0}, {-1, 0}, {0, +1}, {0, -1}};
    static constexpr int JUMPS[8][2]      = {{-2, +1}, {-2, -1}, {+2, +1}, {+2, -1},
                                             {+1, -2}, {-1, -2}, {+1, +2}, {-1, +2}};

    void add(int fx, int fy, int tx, int ty, int promotion = 0, int double_step = 0) {
        if (tx < 0 || tx > 7 || ty < 0 || ty > 7)
            return;
        const Move m{static_cast<std::int8_t>(fx),        static_cast<std::int8_t>(fy),
                     static_cast<std::int8_t>(tx),        static_cast<std::int8_t>(ty),
                     static_cast<std::int8_t>(promotion), static_cast<std::int8_t>(double_step)};
        moves_.push_back(test_move_text(m) + (double_step == 1 ? "*" : ""));
    }
    void rays(int x, int y, const int (&steps)[4][2], bool single) {
        const Side mover = board_->squares[x][y].side;
        for (const auto& s : steps)
            for (int tx = x + s[0], ty = y + s[1]; tx >= 0 && tx <= 7 && ty >= 0 && ty <= 7;
                 tx += s[0], ty += s[1]) {
                const Square& target = board_->squares[tx][ty];
                if (target.kind != KIND_EMPTY && target.side == mover)
                    break;
                add(x, y, tx, ty);
                if (target.kind != KIND_EMPTY || single)
                    break;
            }
    }
    void jumps(int x, int y) {
        const Side mover = board_->squares[x][y].side;
        for (const auto& j : JUMPS)
            if (board_square_enterable(board_, mover, x + j[0], y + j[1]) == 0)
                add(x, y, x + j[0], y + j[1]);
    }
    void pawn(int x, int y) {
        const Side side    = board_->squares[x][y].side;
        const int  d       = side == SIDE_WHITE ? -1 : +1;
        const bool promote = y == (side == SIDE_WHITE ? 1 : 6);
        if (board_square_free(board_, x, y + d) == 0) {
            if (promote) {
                for (const int p : {KIND_ROOK, KIND_BISHOP, KIND_QUEEN, KIND_KNIGHT})
                    add(x, y, x, y + d, p);
            } else {
                add(x, y, x, y + d);
                if (y == (side == SIDE_WHITE ? 6 : 1) &&
                    board_square_free(board_, x, y + 2 * d) == 0)
                    add(x, y, x, y + 2 * d, 0, 1);
            }
        }
        for (const int t : {x - 1, x + 1}) {
            if (t < 0 || t > 7)
                continue;
            if (board_square_enemy(board_, side, t, y + d) == 0) {
                if (promote) {
                    for (const int p : {KIND_ROOK, KIND_BISHOP, KIND_QUEEN, KIND_KNIGHT})
                        add(x, y, t, y + d, p);
                } else {
                    add(x, y, t, y + d);
                }
            }
            if (board_square_enemy(board_, side, t, y) == 0 && board_->ep_active == 1 &&
                board_->ep_x == t && board_->ep_y == y &&
                board_square_enterable(board_, side, t, y + d) == 0)
                add(x, y, t, y + d);
        }
    }
    bool passed_over_attacked(int x, int y, int px) const {
        Board copy;
        board_copy_position(&copy, board_);
        board_shift_piece(&copy, x, y, px, y);
        king_safety_filter  = 0;
        const bool attacked = board_square_attacked(&copy, px, y) == 0;
        king_safety_filter  = 1;
        return attacked;
    }
    void castling(int x, int y) {
        const Side side = board_->squares[x][y].side;
        if (x != 4 || board_in_check(board_, side) == 0)
            return;
        const bool white    = side == SIDE_WHITE;
        auto       own_rook = [&](int rx) {
            return board_->squares[rx][y].kind == KIND_ROOK && board_->squares[rx][y].side == side;
        };
        auto empty = [&](int fx) { return board_->squares[fx][y].kind == KIND_EMPTY; };
        if ((white ? board_->white_kingside_lost : board_->black_kingside_lost) == 0 &&
            own_rook(7) && empty(5) && empty(6) && !passed_over_attacked(x, y, 5))
            add(x, y, 6, y);
        if ((white ? board_->white_queenside_lost : board_->black_queenside_lost) == 0 &&
            own_rook(0) && empty(1) && empty(2) && empty(3) && !passed_over_attacked(x, y, 3))
            add(x, y, 2, y);
    }
    void piece(int x, int y) {
        const bool knightmate = game_variant == VARIANT_KNIGHTMATE;
        switch (board_->squares[x][y].kind) {
        case KIND_PAWN:
            pawn(x, y);
            break;
        case KIND_BISHOP:
            rays(x, y, DIAGONAL, false);
            break;
        case KIND_ROOK:
            rays(x, y, ORTHOGONAL, false);
            break;
        case KIND_QUEEN:
            rays(x, y, DIAGONAL, false);
            rays(x, y, ORTHOGONAL, false);
            break;
        case KIND_KING:
            if (knightmate) {
                castling(x, y);
                jumps(x, y);
            } else {
                rays(x, y, DIAGONAL, true);
                rays(x, y, ORTHOGONAL, true);
                castling(x, y);
            }
            break;
        case KIND_KNIGHT:
            if (knightmate) {
                rays(x, y, DIAGONAL, true);
                rays(x, y, ORTHOGONAL, true);
            } else {
                jumps(x, y);
            }
            break;
        default:
            break;
        }
    }

    const Board* board_;
    Texts        moves_;
};

Texts generated_texts(const Board& work) {
    Texts texts;
    for (const MoveSlot* m = work.link; m != nullptr; m = m->next)
        texts.push_back(test_move_text(m->move) + (m->move.double_step == 1 ? "*" : ""));
    return texts;
}

// A set-up position may mark a pawn whose target square holds a piece of the side to move (the
// FEN reader never gives one): no pawn takes en passant onto it, in the list or in the count.
TEST(MoveGeneration, EnPassantNeverOntoAnOwnPiece) {
    Board board         = test_board("4k3/8/3N4/3pP3/8/8/8/4K3 w - -");
    board.ep_active     = 1;  // the black pawn on d5 has just double-stepped
    board.ep_x          = 3;
    board.ep_y          = 3;
    const Texts literal = LiteralGenerator(&board, SIDE_WHITE).moves();
    Board       work{};
    movegen_all(&work, &board, SIDE_WHITE);
    EXPECT_EQ(generated_texts(work), literal);
    movepool_free_list(&work);
    const BoardOccupancy occupancy = board_occupancy(&board);
    EXPECT_EQ(movegen_pieces_count(&board, board_royal_safety(&board, SIDE_WHITE), occupancy,
                                   SIDE_WHITE, occupancy.of_side[SIDE_WHITE]),
              static_cast<int>(literal.size()));
}

TEST(MoveGeneration, ListEqualsSteppingFromEverySquare) {
    // Pieces on every edge and corner, castling both ways, en passant and promotions.
    const TestTree trees[] = {
        {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
        {VARIANT_NORMAL, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 1},
        {VARIANT_NORMAL, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", 1},
        {VARIANT_NORMAL, "Q6q/1R4r1/8/3NN3/3nn3/8/1B4b1/K6k w - -", 1},
        {VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq -", 1},
        {VARIANT_KNIGHTMATE, "m3k2m/1P6/8/3q4/8/2M5/4P1p1/M3K2M b - -", 2},
    };
    for (const TestTree& t : trees) {
        SCOPED_TRACE(t.fen);
        const Board board  = test_board(t.fen, t.variant);
        const auto  agrees = [](const Board* node, int side, const Board& work) {
            return generated_texts(work) == LiteralGenerator(node, side).moves();
        };
        EXPECT_EQ(tree_mismatches(&board, t.side, 2, movegen_all, agrees), 0);
    }
}

}  // namespace
