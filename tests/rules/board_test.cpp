// Board record: the start position, square queries and square updates.
#include <gtest/gtest.h>

#include "rules/board.h"
#include "support/rules_env.h"

namespace {

TEST(Board, StartPositionIsTheSameInBothVariants) {
    for (const int variant : {VARIANT_NORMAL, VARIANT_KNIGHTMATE}) {
        Board board{};
        // Stale values are planted first, so that the zeros expected below must come from the
        // setup itself and not from the empty braces.
        board.white_kingside_lost = 1;
        board.ep_active           = 1;
        board_setup_start(&board, variant);
        EXPECT_EQ(test_placement(board), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
        EXPECT_EQ(board.squares[4][7].kind, KIND_KING);
        EXPECT_EQ(board.squares[4][7].side, SIDE_WHITE);
        EXPECT_EQ(board.squares[3][0].kind, KIND_QUEEN);
        EXPECT_EQ(board.squares[3][0].side, SIDE_BLACK);
        EXPECT_EQ(board.white_kingside_lost, 0);
        EXPECT_EQ(board.ep_active, 0);
    }
}

TEST(Board, SquareQueries) {
    Board board{};
    board_setup_start(&board, VARIANT_NORMAL);
    // The answers use 0 for yes and -1 for no. A square is enterable when it is free or holds an
    // enemy, so a side's own piece and any square off the board give -1 throughout.
    struct Case {
        int x, y, side;
        int free, enemy, enterable;
    };
    // clang-format off
    const Case cases[] = {
        {4, 4, SIDE_WHITE,  0, -1,  0},  // empty square
        {4, 4, SIDE_BLACK,  0, -1,  0},
        {4, 6, SIDE_BLACK, -1,  0,  0},  // a White pawn, seen by Black
        {4, 6, SIDE_WHITE, -1, -1, -1},  // ... and by White
        {8, 0, SIDE_WHITE, -1, -1, -1},  // off the board
        {0, -1, SIDE_WHITE, -1, -1, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " side " << c.side);
        EXPECT_EQ(board_square_free(&board, c.x, c.y), c.free);
        EXPECT_EQ(board_square_enemy(&board, c.side, c.x, c.y), c.enemy);
        EXPECT_EQ(board_square_enterable(&board, c.side, c.x, c.y), c.enterable);
    }
}

TEST(Board, PuttingAPieceOnTheMarkedPawnClearsTheMarker) {
    Board board = test_board("4k3/8/8/8/4P3/8/8/4K3 b - e3");
    ASSERT_EQ(board.ep_active, 1);
    // The FEN names the passed square e3, but the marked pawn stands on e4, which is (4, 4). A
    // piece put on d5 leaves the marker alone; one put on e4 replaces the pawn and must clear it.
    board_put_piece(&board, 3, 3, KIND_QUEEN, SIDE_BLACK);
    EXPECT_EQ(board.ep_active, 1);
    board_put_piece(&board, 4, 4, KIND_QUEEN, SIDE_BLACK);
    EXPECT_EQ(board.ep_active, 0);
}

TEST(Board, ShiftingAnEmptySquareEmptiesTheDestination) {
    Board board{};
    board_setup_start(&board, VARIANT_NORMAL);
    // The source e4 is empty and the target e2 holds a White pawn: the emptiness is carried over
    // like a piece, so the pawn disappears.
    board_shift_piece(&board, 4, 4, 4, 6);
    EXPECT_EQ(board.squares[4][6].kind, KIND_EMPTY);
    EXPECT_EQ(board.squares[4][4].kind, KIND_EMPTY);
}

TEST(Board, CopyingKeepsTheDestinationLink) {
    Board from{};
    board_setup_start(&from, VARIANT_NORMAL);
    // Any non-null address will do here; it only has to differ from the null link in the
    // destination, so that a copied link would show.
    from.link = reinterpret_cast<MoveSlot*>(&from);
    Board to{};
    board_copy_position(&to, &from);
    EXPECT_EQ(to.link, nullptr);
    EXPECT_EQ(test_placement(to), test_placement(from));
}

// The squares that may take the marked pawn, as a set, against the plain question asked of
// each square, for a mark on every square and for none.
TEST(Board, EnPassantTakersAreTheSquaresBesideTheMarkedPawn) {
    Board board{};
    // A mark packs the square as x * 8 + y, so 35 is x 4, y 3. The pass with -1 has the same
    // coordinates as mark 0 and differs from it in ep_active alone.
    for (int mark = -1; mark < 64; ++mark) {
        board.ep_active      = mark >= 0 ? 1 : 0;
        board.ep_x           = static_cast<std::int8_t>(mark >= 0 ? mark >> 3 : 0);
        board.ep_y           = static_cast<std::int8_t>(mark >= 0 ? mark & 7 : 0);
        std::uint64_t beside = 0;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                if (board_beside_marked_pawn(&board, x, y))
                    beside |= board_square_bit(x, y);
        // Marks on the outer files matter most: such a pawn has a neighbour on one side only, and
        // a set built by shifting must not spill beyond the board.
        EXPECT_EQ(board_en_passant_takers(&board), beside) << "mark " << mark;
    }
}

}  // namespace
