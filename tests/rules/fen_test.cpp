// The FEN reader: what it reads into a board, what it refuses, and why.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rules/board.h"
#include "rules/fen.h"

namespace {

TEST(FenReader, EnPassantMarkerOnThePawnBeyondTheTarget) {
    Board board{};
    int   side = 0;
    char  error[FEN_ERROR_MAX];
    ASSERT_EQ(fen_read("4k3/8/8/3Pp3/8/8/8/4K3 w - e6", VARIANT_NORMAL, &board, &side, error), 0);
    EXPECT_EQ(board.ep_active, 1);
    EXPECT_EQ(board.ep_x, 4);
    EXPECT_EQ(board.ep_y, 3);
}

TEST(FenReader, RejectsMalformedText) {
    const char* bad[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",            // seven ranks
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // nine files
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",   // side to move
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq -",   // castling
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9",  // en passant
        "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq -",   // M outside Knightmate
        "4k3/8/8/3Pn3/8/8/8/4K3 w - e6",  // no pawn beyond the en-passant target
        "4k3/8/8/3PP3/8/8/8/4K3 w - e6",  // the pawn beyond it is the mover's own
        "4k3/8/8/8/5p2/8/8/4K3 b - e3",   // black to move, nothing beyond e3
    };
    for (const char* fen : bad) {
        SCOPED_TRACE(fen);
        Board board{};
        int   side = 0;
        char  error[FEN_ERROR_MAX];
        EXPECT_EQ(fen_read(fen, VARIANT_NORMAL, &board, &side, error), -1);
    }
}

// The reason names the field refused, quoting it (at most 60 characters); a missing field
// is quoted as nothing, never as stale or unset text.
TEST(FenReader, ReasonQuotesTheRefusedField) {
    const std::string long_field(120, 'p');
    const std::string long_reason = "bad piece placement: '" + long_field.substr(0, 60) + "'";
    struct ReasonCase {
        std::string fen;
        std::string reason;
    };
    const ReasonCase cases[] = {
        {"", "bad piece placement: ''"},
        {"   ", "bad piece placement: ''"},
        {long_field + " w - -", long_reason},
        {"8/8/8/8/8/8/8/8", "bad side to move: ''"},
        {"8/8/8/8/8/8/8/8 x", "bad side to move: 'x'"},
        {"8/8/8/8/8/8/8/8 w " + long_field,
         "bad castling field: '" + long_field.substr(0, 60) + "'"},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board{};
        int   side = 0;
        char  error[FEN_ERROR_MAX];
        std::memset(error, '?', sizeof error);
        ASSERT_EQ(fen_read(c.fen.c_str(), VARIANT_NORMAL, &board, &side, error), -1);
        EXPECT_EQ(std::string(error), c.reason);
    }
}

}  // namespace
