// Move texts: reading, checking received moves, writing.
#include <gtest/gtest.h>

#include <string>

#include "rules/board.h"
#include "rules/move.h"
#include "rules/movepool.h"
#include "support/rules_env.h"

namespace {

// Coordinates count files from a = 0 and rows from the eighth rank down, so a square's y is 8
// minus its rank: "e2e4" reads as (4, 6) to (4, 4).
struct ParseCase {
    const char* text;
    int         side;
    int         result;
    // Rows that expect -1 leave these at zero, where they are not compared. In the table "q" reads
    // as promotion 1, "k" as 2 and "n" as 7, while 0 means no promotion letter.
    int         fx = 0, fy = 0, tx = 0, ty = 0, promotion = 0;
};

// clang-format off
constexpr ParseCase PARSE[] = {
    {"e2e4",   1,  0, 4, 6, 4, 4, 0},
    {"E2E4",   1,  0, 4, 6, 4, 4, 0},
    {"e7e8q",  1,  0, 4, 1, 4, 0, 1},
    {"a7a8k",  1,  0, 0, 1, 0, 0, 2},
    {"b2b1n",  2,  0, 1, 6, 1, 7, 7},
    {"O-O",    1,  0, 4, 7, 6, 7, 0},
    {"o-o",    2,  0, 4, 0, 6, 0, 0},
    {"O-O-O",  2,  0, 4, 0, 2, 0, 0},
    {"e7e8Q",  1, -1},
    {"e7e8x",  1, -1},
    {"0-0",    1, -1},
    {"e2e4 ",  1, -1},
    {"e2e",    1, -1},
    {"e9e4",   1, -1},
    {"i2i4",   1, -1},
    {"",       1, -1},
};
// clang-format on

TEST(MoveText, Reading) {
    // move_parse takes no variant argument, so the global has to be set before the first row is
    // read.
    game_variant = VARIANT_NORMAL;
    for (const ParseCase& c : PARSE) {
        SCOPED_TRACE(c.text);
        // -9 is neither a coordinate nor a promotion value, so an output left unwritten cannot
        // pass for a real one such as 0.
        int fx = -9, fy = -9, tx = -9, ty = -9, promotion = -9;
        ASSERT_EQ(move_parse(c.text, c.side, &fx, &fy, &tx, &ty, &promotion), c.result);
        if (c.result != 0) {
            EXPECT_EQ(fx, -9) << "no coordinate is written on failure";
            continue;
        }
        EXPECT_EQ(fx, c.fx);
        EXPECT_EQ(fy, c.fy);
        EXPECT_EQ(tx, c.tx);
        EXPECT_EQ(ty, c.ty);
        EXPECT_EQ(promotion, c.promotion);
    }
}

// Knightmate's king-stepping piece (kind 7) is "m" to a front end; normal chess has no "m".
TEST(MoveText, KingSteppingPieceIsLetterMInKnightmateOnly) {
    // The two halves of a row are independent: the written text comes from a fixed knight
    // promotion, not from what was read. The last row therefore refuses "m" and still expects
    // "e7e8n".
    struct LetterCase {
        int         variant;
        const char* read;
        int         result;  // of move_parse; kind 7 when read
        const char* written;
    };
    // clang-format off
    constexpr LetterCase CASES[] = {
        {VARIANT_KNIGHTMATE, "e7e8m",  0, "e7e8m"},
        {VARIANT_KNIGHTMATE, "e7e8n",  0, "e7e8m"},
        {VARIANT_NORMAL,     "e7e8n",  0, "e7e8n"},
        {VARIANT_NORMAL,     "e7e8m", -1, "e7e8n"},
    };
    // clang-format on
    for (const LetterCase& c : CASES) {
        SCOPED_TRACE(std::string(c.read) + (c.variant == VARIANT_KNIGHTMATE ? " knightmate" : ""));
        game_variant = c.variant;
        int fx = 0, fy = 0, tx = 0, ty = 0, promotion = 0;
        EXPECT_EQ(move_parse(c.read, SIDE_WHITE, &fx, &fy, &tx, &ty, &promotion), c.result);
        if (c.result == 0) {
            EXPECT_EQ(promotion, KIND_KNIGHT);
        }
        EXPECT_STREQ(move_text(KIND_PAWN, 4, 1, 4, 0, KIND_KNIGHT), c.written);
        // Only the letter of kind 7 depends on the variant; the queen's stays "q" in both.
        EXPECT_STREQ(move_text(KIND_PAWN, 4, 1, 4, 0, KIND_QUEEN), "e7e8q");
    }
    // The global outlives this test. The last row happens to be normal chess already, but this
    // keeps later tests independent of the order of the rows.
    game_variant = VARIANT_NORMAL;
}

// A diagram (the FEN reader) knows only the variant's own letters; a front end may also write
// Knightmate's king-stepping piece as "n".
TEST(MoveText, PieceLettersInDiagramsAndFromFrontEnds) {
    // A kind of -1 means the letter names no piece for that reader. The 'Q' row pins that an
    // upper-case letter is refused by both functions.
    struct LetterKindCase {
        int  variant;
        char letter;
        int  diagram_kind;
        int  front_end_kind;
    };
    // clang-format off
    constexpr LetterKindCase CASES[] = {
        {VARIANT_NORMAL,     'k', KIND_KING,   KIND_KING},
        {VARIANT_NORMAL,     'q', KIND_QUEEN,  KIND_QUEEN},
        {VARIANT_NORMAL,     'r', KIND_ROOK,   KIND_ROOK},
        {VARIANT_NORMAL,     'b', KIND_BISHOP, KIND_BISHOP},
        {VARIANT_NORMAL,     'p', KIND_PAWN,   KIND_PAWN},
        {VARIANT_NORMAL,     'n', KIND_KNIGHT, KIND_KNIGHT},
        {VARIANT_NORMAL,     'm', -1,          -1},
        {VARIANT_KNIGHTMATE, 'k', KIND_KING,   KIND_KING},
        {VARIANT_KNIGHTMATE, 'm', KIND_KNIGHT, KIND_KNIGHT},
        {VARIANT_KNIGHTMATE, 'n', -1,          KIND_KNIGHT},
        {VARIANT_KNIGHTMATE, 'Q', -1,          -1},
        {VARIANT_NORMAL,     'x', -1,          -1},
    };
    // clang-format on
    for (const LetterKindCase& c : CASES) {
        // The letter is made a string first, since adding a char to a literal would move a pointer
        // instead of joining text.
        SCOPED_TRACE(std::string(1, c.letter) +
                     (c.variant == VARIANT_KNIGHTMATE ? " knightmate" : ""));
        game_variant = c.variant;
        // This function is told the variant, while move_letter_kind below has only the global to
        // go by, so both must come from the same row.
        EXPECT_EQ(move_diagram_letter_kind(c.letter, c.variant), c.diagram_kind);
        EXPECT_EQ(move_letter_kind(c.letter), c.front_end_kind);
    }
    game_variant = VARIANT_NORMAL;
}

// A result of 3 is a refusal and 0 a plain legal move, but the legal double step gives 6, so a
// nonzero result alone does not mean refused.
struct CheckCase {
    const char* name;
    const char* fen;
    // The side passed to the check is this one, not the FEN's: the third row has white to move in
    // its text, yet asks for side 2 and is refused.
    int         side;
    const char* move;
    int         result;
};

// clang-format off
constexpr CheckCase CHECKS[] = {
    {"double step",                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, "e2e4", 6},
    {"single step",                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, "e2e3", 0},
    {"piece of the other side",    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 2, "e2e4", 3},
    {"empty from-square",          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, "e4e5", 3},
    {"knight with a promotion",    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, "g1f3q", 3},
    {"promotion to the king kind", "7k/4P3/8/8/8/8/8/K7 w - -", 1, "e7e8k", 3},
    {"promotion to a queen",       "7k/4P3/8/8/8/8/8/K7 w - -", 1, "e7e8q", 0},
    {"promotion letter missing",   "7k/4P3/8/8/8/8/8/K7 w - -", 1, "e7e8", 3},
    {"castling by squares",        "4k3/8/8/8/8/8/8/4K2R w K -", 1, "e1g1", 0},
    {"castling by name",           "4k3/8/8/8/8/8/8/4K2R w K -", 1, "O-O", 0},
    {"pinned piece off its line",  "4r2k/8/8/8/8/8/4R3/4K3 w - -", 1, "e2d2", 3},
    {"pinned piece along its line","4r2k/8/8/8/8/8/4R3/4K3 w - -", 1, "e2e8", 0},
};
// clang-format on

TEST(MoveCheck, ReceivedMoves) {
    for (const CheckCase& c : CHECKS) {
        SCOPED_TRACE(c.name);
        const Board board = test_board(c.fen);
        int         fx = 0, fy = 0, tx = 0, ty = 0, promotion = 0;
        // Each text must parse, so that a refusal can come only from the check. "e7e8k" is such a
        // case: it reads well as promotion 2 and is then refused with 3.
        ASSERT_EQ(move_parse(c.move, c.side, &fx, &fy, &tx, &ty, &promotion), 0);
        EXPECT_EQ(move_check_user(&board, c.side, fx, fy, tx, ty, promotion), c.result);
    }
    // Checked after all the rows, so a list kept on either an accepting or a refusing path shows
    // up here.
    EXPECT_EQ(movepool_used, 0) << "every list is given back";
}

// Each call has one end off the board and the other on it: first y = 8, one row below e1, then x =
// -1 with e2 as the target. Both give the same 3 as an illegal move.
TEST(MoveCheck, OffBoardCoordinatesAreNotLegal) {
    const Board board = test_board("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(move_find(&board, 1, 4, 7, 4, 8, 0), 3);
    EXPECT_EQ(move_find(&board, 1, -1, 7, 4, 6, 0), 3);
}

TEST(MoveText, Writing) {
    game_variant = VARIANT_NORMAL;
    EXPECT_STREQ(move_text(KIND_KING, 4, 7, 6, 7, 0), "O-O");
    EXPECT_STREQ(move_text(KIND_KING, 4, 0, 2, 0, 0), "O-O-O");
    // The squares are those of castling, but without the king kind they are written plainly.
    EXPECT_STREQ(move_text(KIND_EMPTY, 4, 7, 6, 7, 0), "e1g1");
    // A king's step of one file is no castling; the two cases above shift it by two.
    EXPECT_STREQ(move_text(KIND_KING, 4, 7, 5, 7, 0), "e1f1");
    EXPECT_STREQ(move_text(KIND_PAWN, 4, 1, 4, 0, KIND_KNIGHT), "e7e8n");
    EXPECT_STREQ(move_text(KIND_PAWN, 4, 1, 4, 0, KIND_QUEEN), "e7e8q");
    // Reading accepts "k" as a promotion letter, but writing drops it, so such a move does not
    // come back as the same text.
    EXPECT_STREQ(move_text(KIND_PAWN, 4, 1, 4, 0, KIND_KING), "e7e8");

    const Board board = test_board("4k3/8/8/8/8/8/8/4K2R w K -", VARIANT_KNIGHTMATE);
    // The royal piece jumps like a knight here, so it can shift two files without castling. From
    // (4, 7) to (6, 6) the row changes too, and the text must be squares, not "O-O".
    EXPECT_STREQ(move_text_listed(&board, Move{4, 7, 6, 6, 0, 0}), "e1g2");
}

}  // namespace
