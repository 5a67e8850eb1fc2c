// Attack and check detection in both variants, and whether a side can move.
#include <gtest/gtest.h>

#include <cstdlib>

#include "rules/board.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "support/rules_env.h"
#include "tools/perft.h"

namespace {

struct CheckCase {
    const char* name;
    int         variant;
    const char* fen;
    int         side;
    int         in_check;  // 0 attacked, -1 not
};

// clang-format off
constexpr CheckCase CASES[] = {
    {"start position, White", VARIANT_NORMAL, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 1, -1},
    {"start position, Black", VARIANT_NORMAL, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 2, -1},
    {"rook on the open file", VARIANT_NORMAL, "4k3/8/8/8/4R3/8/8/K7 w - -", 2, 0},
    {"rook behind a pawn", VARIANT_NORMAL, "4k3/4p3/8/8/4R3/8/8/K7 w - -", 2, -1},
    {"pawn attacks diagonally forward (d7 vs e8)", VARIANT_NORMAL, "4k3/3P4/8/8/8/8/8/K7 w - -", 2, 0},
    {"pawn attacks diagonally forward (d7 vs c8)", VARIANT_NORMAL, "2k5/3P4/8/8/8/8/8/K7 w - -", 2, 0},
    {"pawn does not attack straight ahead", VARIANT_NORMAL, "3k4/3P4/8/8/8/8/8/K7 w - -", 2, -1},
    {"black pawn attacks downwards", VARIANT_NORMAL, "k7/8/8/8/8/8/3p4/4K3 w - -", 1, 0},
    {"pinned bishop still gives check", VARIANT_NORMAL, "4r3/8/8/7k/8/8/4B3/4K3 w - -", 2, 0},
    {"bishop blocked by an enemy piece", VARIANT_NORMAL, "7k/8/8/8/3r4/8/1B6/K7 w - -", 2, -1},
    {"bishop blocked by its own piece", VARIANT_NORMAL, "7k/6N1/8/8/8/8/1B6/K7 w - -", 2, -1},
    {"queen along a diagonal", VARIANT_NORMAL, "7k/8/8/8/8/8/8/Q6K w - -", 2, 0},
    {"queen along a row", VARIANT_NORMAL, "Q6k/8/8/8/8/8/8/7K w - -", 2, 0},
    {"knight jump", VARIANT_NORMAL, "7k/8/6N1/8/8/8/8/K7 w - -", 2, 0},
    {"adjacent king", VARIANT_NORMAL, "8/8/8/3kK3/8/8/8/8 w - -", 2, 0},
    {"no royal piece, never in check", VARIANT_NORMAL, "8/8/8/3R4/8/8/8/K7 w - -", 2, -1},
    {"two royal pieces: the first in board order counts", VARIANT_NORMAL, "7k/8/8/8/8/8/8/K5Rk w - -", 2, -1},
    {"two royal pieces: the first attacked", VARIANT_NORMAL, "6Rk/8/8/8/8/8/8/K6k w - -", 2, 0},
    {"Knightmate: royal piece attacks like a knight", VARIANT_KNIGHTMATE, "8/8/8/8/8/3k4/8/4K3 w - -", 2, 0},
    {"Knightmate: royal piece does not attack next to it", VARIANT_KNIGHTMATE, "8/8/8/8/8/8/3k4/4K3 w - -", 2, -1},
    {"Knightmate: kind 7 attacks next to it", VARIANT_KNIGHTMATE, "8/8/8/8/8/8/3k4/4M2K w - -", 2, 0},
    {"Knightmate: kind 7 does not jump", VARIANT_KNIGHTMATE, "8/8/8/8/8/3k4/8/4M2K w - -", 2, -1},
};
// clang-format on

TEST(CheckDetection, Table) {
    for (const CheckCase& c : CASES) {
        SCOPED_TRACE(c.name);
        const Board board = test_board(c.fen, c.variant);
        EXPECT_EQ(board_in_check(&board, c.side), c.in_check);
        EXPECT_EQ(king_safety_filter, 1);
    }
}

TEST(CheckDetection, SquareAttackedLooksAtTheOtherSideOfThePieceThere) {
    const Board board = test_board("4k3/8/8/8/8/8/3r4/4K3 w - -");
    EXPECT_EQ(board_square_attacked(&board, 4, 7), -1);  // the rook on d2 does not see e1
    EXPECT_EQ(board_square_attacked(&board, 3, 6), 0);   // the rook on d2 by the White king
    EXPECT_EQ(board_square_attacked(&board, 4, 4), -1);  // empty square
    EXPECT_EQ(board_square_attacked(&board, 9, 4), -1);  // off the board
}

TEST(CheckDetection, MateAndStalemateNeedBothAnswers) {
    const Board mate      = test_board("7k/6Q1/6K1/8/8/8/8/8 b - -");
    const Board stalemate = test_board("7k/8/6QK/8/8/8/8/8 b - -");
    EXPECT_EQ(board_has_legal_move(&mate, SIDE_BLACK), -1);
    EXPECT_EQ(board_in_check(&mate, SIDE_BLACK), 0);
    EXPECT_EQ(board_has_legal_move(&stalemate, SIDE_BLACK), -1);
    EXPECT_EQ(board_in_check(&stalemate, SIDE_BLACK), -1);
    EXPECT_EQ(board_has_legal_move(&mate, SIDE_WHITE), 0);
    EXPECT_EQ(movepool_used, 0) << "every list is given back";
}

// The check test computes its answer from rays and jump targets; the rules define it by asking
// every enemy piece whether it reaches the royal piece, which these functions do as written:
// cheap geometric pre-tests, a walk along a diagonal, and otherwise the trial test, which plays
// each of the piece's generated moves (the filter off) on a copy and looks at the target.
int literal_trial_reaches(const Board* board, int x1, int y1, int x2, int y2) {
    const Side attacker = board->squares[x1][y1].side;
    Board      work{};
    movegen_piece(&work, board, x1, y1);
    int answer = -1;
    for (const MoveSlot* m = work.link; m != nullptr && answer != 0; m = m->next) {
        Board copy;
        board_copy_position(&copy, board);
        board_make_slot_move(&copy, m);
        const Square& target = copy.squares[x2][y2];
        if (target.kind == KIND_EMPTY || target.side == attacker)
            answer = 0;
    }
    movepool_free_list(&work);
    return answer;
}

// Walks the diagonal from (x1, y1) to (x2, y2): 0 when the bishop or queen gets there.
int literal_diagonal_walk(const Board* board, int x1, int y1, int x2, int y2) {
    const Side attacker = board->squares[x1][y1].side;
    const int  dx       = x2 > x1 ? 1 : -1;
    const int  dy       = y2 > y1 ? 1 : -1;
    for (int x = x1 + dx, y = y1 + dy;; x += dx, y += dy) {
        const Square& sq        = board->squares[x][y];
        const bool    is_target = x == x2 && y == y2;
        if (sq.kind != KIND_EMPTY)
            return is_target && sq.side != attacker ? 0 : -1;
        if (is_target)
            return 0;
    }
}

bool on_one_diagonal(int x1, int y1, int x2, int y2) {
    return x1 != x2 && y1 != y2 && x2 >= 0 && x2 <= 7 && y2 >= 0 && y2 <= 7 &&
           std::abs(x2 - x1) == std::abs(y2 - y1);
}

// 0 if the piece on (x1, y1) can move to or take on (x2, y2); -1 otherwise.
int literal_piece_reaches(const Board* board, int x1, int y1, int x2, int y2) {
    switch (board->squares[x1][y1].kind) {
    case KIND_PAWN:
        if (std::abs(x2 - x1) > 1 || std::abs(y2 - y1) > 1)
            return -1;
        return literal_trial_reaches(board, x1, y1, x2, y2);
    case KIND_BISHOP:
        if (!on_one_diagonal(x1, y1, x2, y2))
            return -1;
        return literal_diagonal_walk(board, x1, y1, x2, y2);
    case KIND_QUEEN:
        if (on_one_diagonal(x1, y1, x2, y2) && literal_diagonal_walk(board, x1, y1, x2, y2) == 0)
            return 0;
        [[fallthrough]];  // a queen that did not get there diagonally tries the rook's lines
    case KIND_ROOK:
        if (x1 != x2 && y1 != y2)
            return -1;
        return literal_trial_reaches(board, x1, y1, x2, y2);
    default:
        return literal_trial_reaches(board, x1, y1, x2, y2);
    }
}

int literal_in_check(const Board* board, int side) {
    int rx = 0;
    int ry = 0;
    if (board_find_royal(board, side, &rx, &ry) != 0)
        return -1;
    king_safety_filter  = 0;
    const Side attacker = board_other_side(static_cast<Side>(side));
    int        answer   = -1;
    for (int x = 0; x < 8 && answer != 0; ++x)
        for (int y = 0; y < 8 && answer != 0; ++y)
            if (board->squares[x][y].kind != KIND_EMPTY && board->squares[x][y].side == attacker &&
                literal_piece_reaches(board, x, y, rx, ry) == 0)
                answer = 0;
    king_safety_filter = 1;
    return answer;
}

// The reference's own pre-tests and walks, on the cases that tell them apart.
TEST(CheckDetection, LiteralPieceReachesTargetsByKind) {
    const Board board = test_board("7k/8/8/8/8/5p2/1B4P1/K2R4 w - -");
    EXPECT_EQ(literal_piece_reaches(&board, 1, 6, 7, 0), 0);   // bishop b2 to h8
    EXPECT_EQ(literal_piece_reaches(&board, 1, 6, 2, 5), 0);   // bishop to an empty square
    EXPECT_EQ(literal_piece_reaches(&board, 1, 6, 0, 7), -1);  // own king on a1
    EXPECT_EQ(literal_piece_reaches(&board, 6, 6, 5, 5), 0);   // pawn g2 takes f3
    // An empty target counts as reached as soon as the piece has any move at all.
    EXPECT_EQ(literal_piece_reaches(&board, 6, 6, 7, 5), 0);   // pawn g2 "to" h3
    EXPECT_EQ(literal_piece_reaches(&board, 6, 6, 7, 3), -1);  // ... but never two files away
    EXPECT_EQ(literal_piece_reaches(&board, 3, 7, 3, 0), 0);   // rook d1 to d8
    EXPECT_EQ(literal_piece_reaches(&board, 3, 7, 4, 6), -1);  // not off its lines
}

// The mismatches node_mismatches finds at every node of the tree below board, side to move,
// depth plies deep (illegal moves too: positions with a royal piece en prise or taken).
int tree_mismatches(const Board* board, int side, int depth, int (*node_mismatches)(const Board*)) {
    return test_tree_sum(
        board, side, depth, movegen_all,
        [node_mismatches](const Board* node, int, const Board&) { return node_mismatches(node); });
}

const TestTree CHECK_TREES[] = {
    {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
    {VARIANT_NORMAL, "8/2p5/3p4/KP5r/1R3p2/6k1/4P1P1/8 w - -", 1},
    {VARIANT_NORMAL, "7k/8/8/8/8/8/8/K5Rk w - -", 1},
    {VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq -", 1},
    {VARIANT_KNIGHTMATE, "8/1P6/8/3k4/8/2M5/4P1p1/4K3 b - -", 2},
};

void expect_no_mismatch_in_trees(int (*node_mismatches)(const Board*)) {
    for (const TestTree& t : CHECK_TREES) {
        SCOPED_TRACE(t.fen);
        const Board board = test_board(t.fen, t.variant);
        EXPECT_EQ(tree_mismatches(&board, t.side, 2, node_mismatches), 0);
    }
}

int check_mismatches(const Board* board) {
    int mismatches = 0;
    for (const int s : {SIDE_WHITE, SIDE_BLACK})
        if (board_in_check(board, s) != literal_in_check(board, s))
            ++mismatches;
    return mismatches;
}

TEST(CheckDetection, AgreesWithAskingEveryEnemyPiece) {
    expect_no_mismatch_in_trees(check_mismatches);
}

// board_attacked_by_sets answers from the occupancy, with squares lifted from it; the plain
// form is board_attacked_by on a board with those squares cleared. Compared on every square,
// for both attackers, with nothing lifted and with each royal piece lifted.
int sets_mismatches(const Board* board) {
    const BoardOccupancy occupancy = board_occupancy(board);
    int                  lifts[3]  = {-1, -1, -1};
    for (const int s : {SIDE_WHITE, SIDE_BLACK}) {
        int x = 0;
        int y = 0;
        if (board_find_royal(board, s, &x, &y) == 0)
            lifts[s] = board_square_index(x, y);
    }
    int mismatches = 0;
    for (const int lift : lifts) {
        Board         cleared;
        std::uint64_t lifted = 0;
        board_copy_position(&cleared, board);
        if (lift >= 0) {
            board_clear_square(&cleared, lift >> 3, lift & 7);
            lifted = board_square_bit(lift >> 3, lift & 7);
        }
        for (const int attacker : {SIDE_WHITE, SIDE_BLACK})
            for (int i = 0; i < 64; ++i)
                if (board_attacked_by_sets(board, i >> 3, i & 7, attacker, occupancy, lifted) !=
                    (board_attacked_by(&cleared, i >> 3, i & 7, attacker) == 0))
                    ++mismatches;
    }
    return mismatches;
}

TEST(CheckDetection, SetsAgreeWithTheBoardWithLiftedSquaresCleared) {
    expect_no_mismatch_in_trees(sets_mismatches);
}

}  // namespace
