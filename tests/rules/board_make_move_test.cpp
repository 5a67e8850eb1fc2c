// Making moves: captures, castling's rook, en passant, castling rights, marker, promotion.
#include <gtest/gtest.h>

#include "rules/board.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "support/rules_env.h"

namespace {

// One move and the board expected after it. x counts files from a, and y counts rows from the top,
// so y 0 is rank 8 and y 7 is rank 1: e2-e4 is (4, 6) to (4, 4). A 1 in the castling bytes means
// the right is gone, so a FEN without any rights starts at "1111", and one with all four that
// loses White's queen side ends at "0010".
struct MakeMoveCase {
    const char* name;
    int         variant;
    const char* before;  // FEN
    int         fx, fy, tx, ty, promotion, double_step;
    const char* after;  // FEN placement
    int         ep_active;
    const char* lost;  // castling bytes afterwards, "bq bk wq wk"
};

// clang-format off
constexpr MakeMoveCase CASES[] = {
    {"double step sets the marker on the pawn", VARIANT_NORMAL,
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 6, 4, 4, 0, 1,
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", 1, "0000"},
    {"en-passant capture removes the double-stepped pawn", VARIANT_NORMAL,
     "4k3/8/8/8/3pP3/8/8/4K3 b - e3", 3, 4, 4, 5, 0, 0,
     "4k3/8/8/8/8/4p3/8/4K3", 0, "1111"},
    {"a later capture onto the passed square takes nothing more", VARIANT_NORMAL,
     "4k3/8/8/8/3pP3/4N3/8/4K3 b - -", 3, 4, 4, 5, 0, 0,
     "4k3/8/8/8/4P3/4p3/8/4K3", 0, "1111"},
    {"white castles king side", VARIANT_NORMAL,
     "4k3/8/8/8/8/8/8/4K2R w K -", 4, 7, 6, 7, 0, 0,
     "4k3/8/8/8/8/8/8/5RK1", 0, "1111"},
    {"black castles queen side", VARIANT_NORMAL,
     "r3k3/8/8/8/8/8/8/4K3 b q -", 4, 0, 2, 0, 0, 0,
     "2kr4/8/8/8/8/8/8/4K3", 0, "1111"},
    {"rook leaving the a-file costs queen-side castling", VARIANT_NORMAL,
     "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 0, 7, 0, 3, 0, 0,
     "r3k2r/8/8/R7/8/8/8/4K2R", 0, "0010"},
    {"rook arriving on a1 costs it too", VARIANT_NORMAL,
     "r3k2r/8/8/8/8/8/8/R2RK2R w KQkq -", 3, 7, 0, 7, 0, 0,
     "r3k2r/8/8/8/8/8/8/R3K2R", 0, "0010"},
    {"black rook leaving h8 costs only king-side castling", VARIANT_NORMAL,
     "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 7, 0, 7, 2, 0, 0,
     "r3k3/8/7r/8/8/8/8/R3K2R", 0, "0100"},
    {"a rook stepping onto the a-file off its corner costs nothing", VARIANT_NORMAL,
     "4k3/8/8/8/8/8/1R6/R3K3 w Q -", 1, 6, 0, 6, 0, 0,
     "4k3/8/8/8/8/8/R7/R3K3", 0, "1101"},
    {"a rook leaving the h-file off its corner costs nothing", VARIANT_NORMAL,
     "r3k2r/7r/8/8/8/8/8/4K3 b kq -", 7, 1, 5, 1, 0, 0,
     "r3k2r/5r2/8/8/8/8/8/4K3", 0, "0011"},
    {"a rook taken on its corner costs its owner that castling", VARIANT_NORMAL,
     "r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq -", 6, 6, 7, 7, 0, 0,
     "r3k2r/8/8/8/8/8/8/R3K2b", 0, "0001"},
    {"a black rook taking on a1 costs White's queen side only", VARIANT_NORMAL,
     "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 0, 0, 0, 7, 0, 0,
     "4k2r/8/8/8/8/8/8/r3K2R", 0, "1010"},
    {"any piece leaving a corner costs that corner's castling", VARIANT_KNIGHTMATE,
     "r3k2r/8/8/8/8/8/8/R3K2B w KQkq -", 7, 7, 6, 6, 0, 0,
     "r3k2r/8/8/8/8/8/6B1/R3K3", 0, "0001"},
    {"black pawn promotes to a knight", VARIANT_NORMAL,
     "4k3/8/8/8/8/8/4p3/K7 b - -", 4, 6, 4, 7, KIND_KNIGHT, 0,
     "4k3/8/8/8/8/8/8/K3n3", 0, "1111"},
    {"royal knight jump shifts no rook in Knightmate", VARIANT_KNIGHTMATE,
     "4k3/8/8/8/8/8/8/4K2R w K -", 4, 7, 6, 6, 0, 0,
     "4k3/8/8/8/8/8/6K1/7R", 0, "1111"},
    {"a move from an empty square does nothing", VARIANT_NORMAL,
     "4k3/8/8/8/4P3/8/8/4K3 b - e3", 0, 0, 0, 1, 0, 0,
     "4k3/8/8/8/4P3/8/8/4K3", 1, "1111"},
    {"a move off the board does nothing", VARIANT_NORMAL,
     "4k3/8/8/8/8/8/8/4K3 w - -", 4, 7, 4, 8, 0, 0,
     "4k3/8/8/8/8/8/8/4K3", 0, "1111"},
};
// clang-format on

std::string lost_bytes(const Board& b) {
    // Each flag of 0 or 1 becomes the digit '0' or '1', in the order the table uses. The casts are
    // needed because '0' plus an integer is an int, which braces will not narrow to char.
    return std::string{static_cast<char>('0' + b.black_queenside_lost),
                       static_cast<char>('0' + b.black_kingside_lost),
                       static_cast<char>('0' + b.white_queenside_lost),
                       static_cast<char>('0' + b.white_kingside_lost)};
}

TEST(MakeMove, MarkersCastlingPromotion) {
    for (const MakeMoveCase& c : CASES) {
        SCOPED_TRACE(c.name);
        // The FEN supplies the marker and the castling rights as well as the pieces. That is why
        // the move from an empty square still expects ep_active 1: a move that does nothing must
        // not even clear the marker.
        Board board = test_board(c.before, c.variant);
        // The marker decides what an en-passant move takes. Black's d4 to e3, (3, 4) to (4, 5),
        // removes the pawn on e4 when the FEN says e3, but leaves that pawn standing when the
        // field is "-".
        board_make_move(&board, c.fx, c.fy, c.tx, c.ty, c.promotion, c.double_step);
        EXPECT_EQ(test_placement(board), c.after);
        EXPECT_EQ(board.ep_active, c.ep_active);
        EXPECT_EQ(lost_bytes(board), c.lost);
    }
}

TEST(MakeMove, MarkerLivesThroughExactlyOneReply) {
    Board board = test_board("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
    // The last argument declares the double step. The marker then holds the square of the pawn
    // itself, d5 or (3, 3), and not the passed square d6 that a FEN would name.
    board_make_move(&board, 3, 1, 3, 3, 0, 1);  // d7-d5
    ASSERT_EQ(board.ep_active, 1);
    EXPECT_EQ(board.ep_x, 3);
    EXPECT_EQ(board.ep_y, 3);
    // The king steps from e1 to d1, although the pawn on e5 could have taken en passant. A single
    // unrelated reply is enough to drop the marker.
    board_make_move(&board, 4, 7, 3, 7, 0, 0);  // any other White reply
    EXPECT_EQ(board.ep_active, 0);
}

// Every square a move changes must be among the squares board_move_squares names: castling
// in both directions and both variants, en passant, promotions with and without a capture.
TEST(MakeMove, MoveSquaresHoldEveryChangedSquare) {
    struct Position {
        int         variant;
        const char* fen;
    };
    const Position positions[] = {
        {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"},
        {VARIANT_NORMAL, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"},
        {VARIANT_NORMAL, "4k3/8/8/8/3pP3/8/8/4K3 b - e3"},
        {VARIANT_NORMAL, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6"},
        {VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq -"},
        {VARIANT_KNIGHTMATE, "4k3/1P4P1/8/8/8/8/1p4p1/4K3 w - -"},
    };
    for (const Position& p : positions) {
        SCOPED_TRACE(p.fen);
        const Board board = test_board(p.fen, p.variant);
        // Moves are generated for both sides, whichever one the FEN has to move, so each position
        // tests twice the directions.
        for (int side = SIDE_WHITE; side <= SIDE_BLACK; ++side) {
            // The empty braces matter: they make link null, so the list starts empty and the loop
            // below ends at once if no move is generated.
            Board work{};
            movegen_all(&work, &board, side);
            for (const MoveSlot* m = work.link; m != nullptr; m = m->next) {
                Board after;
                // Every move is played on a fresh copy, as board has to stay the unchanged
                // "before" for the comparison and for the next move.
                board_copy_position(&after, &board);
                board_make_slot_move(&after, m);
                std::uint64_t changed = 0;
                for (int x = 0; x < 8; ++x)
                    for (int y = 0; y < 8; ++y) {
                        const Square& a = board.squares[x][y];
                        const Square& b = after.squares[x][y];
                        // Comparing whole squares also catches those that are neither start nor
                        // target. Castling king side changes four, e1, f1, g1 and h1, and en
                        // passant empties the captured pawn's square.
                        if (a.side != b.side || a.kind != b.kind || a.spare != b.spare)
                            changed |= board_square_bit(x, y);
                    }
                // This is a subset test: a changed square that is not named fails, while a named
                // square that did not change passes.
                EXPECT_EQ(changed & ~board_move_squares(&board, m->move), 0u)
                    << test_move_text(m->move);
            }
            // The slots come from a shared pool and must be given back, but only after the loop,
            // which still follows their next pointers.
            movepool_free_list(&work);
        }
    }
}

}  // namespace
