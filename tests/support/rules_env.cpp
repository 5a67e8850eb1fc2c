// tests/support/rules_env.cpp - positions for rules tests, and the move pool they need.
#include "support/rules_env.h"

#include <gtest/gtest.h>

#include "rules/fen.h"
#include "rules/movepool.h"

namespace {

// The pool is created once per run, as the engine does at start-up.
struct PoolEnvironment : testing::Environment {
    // A fatal failure here keeps gtest from running the tests, so none of them meets a pool that
    // failed to initialise.
    void SetUp() override { ASSERT_EQ(movepool_init(), 0); }
};
// Initialising this pointer is what registers the environment, ahead of RUN_ALL_TESTS; gtest then
// owns and deletes the object. Nothing reads the pointer.
[[maybe_unused]] testing::Environment* const pool_environment =
    testing::AddGlobalTestEnvironment(new PoolEnvironment);

}  // namespace

// The side read from the FEN is dropped, so callers supply it themselves. game_variant stays set
// after the call, and test_move_text depends on it.
Board test_board(const char* fen, int variant) {
    Board board{};
    int   side = 0;
    char  error[FEN_ERROR_MAX];
    EXPECT_EQ(fen_read(fen, variant, &board, &side, error), 0) << fen;
    game_variant = variant;
    return board;
}

std::string test_placement(const Board& board) {
    // Indexed by a square's kind: 1 is Q, 2 K, 3 R, 5 B, 7 N and 9 P; the blanks fill the numbers
    // between.
    static const char LETTERS[] = " QKR B N P";
    std::string       text;
    for (int y = 0; y < 8; ++y) {
        int empty = 0;
        for (int x = 0; x < 8; ++x) {
            const Square& sq = board.squares[x][y];
            if (sq.kind == KIND_EMPTY) {
                ++empty;
                continue;
            }
            // A run of empty squares is written when a piece ends it, or after the loop at the
            // rank's end: rooks alone on files a and h give "R6R", an empty rank "8".
            if (empty > 0)
                text += static_cast<char>('0' + empty);
            empty       = 0;
            char letter = LETTERS[sq.kind];
            text += sq.side == SIDE_WHITE ? letter : static_cast<char>(letter - 'A' + 'a');
        }
        if (empty > 0)
            text += static_cast<char>('0' + empty);
        if (y < 7)
            text += '/';
    }
    return text;
}

std::string test_move_text(const Move& m) {
    // y counts down from rank 8, so (4,6) to (4,4) gives "e2e4".
    std::string t = {static_cast<char>('a' + m.from_x), static_cast<char>('8' - m.from_y),
                     static_cast<char>('a' + m.to_x), static_cast<char>('8' - m.to_y)};
    if (m.promotion != 0) {
        // A front end calls Knightmate's king-stepping piece "m".
        const char* letters = game_variant == VARIANT_KNIGHTMATE ? " q r b m" : " q r b n";
        // Indexed by kind as well: 1 gives q, 3 r, 5 b, and 7 n or m.
        t += letters[m.promotion];
    }
    return t;
}

std::vector<std::string> test_move_texts(const Board& work) {
    std::vector<std::string> texts;
    for (const MoveSlot* m = work.link; m != nullptr; m = m->next)
        texts.push_back(test_move_text(m->move));
    return texts;
}
