// rules/fen.h - reading a position from Forsyth-Edwards notation ("setboard", bench, tests).
#pragma once

struct Board;

inline constexpr int FEN_ERROR_MAX = 120;

// Reads text into board and *side (1 white, 2 black). Normal chess: K royal, N knight;
// Knightmate: K royal, M the piece that steps like a king. A missing castling right sets the
// matching lost byte; an en-passant target sets the marker on the pawn that has just
// double-stepped, and one that cannot be (occupied, wrong row, no opponent's pawn beyond it)
// is read as "-". 0 on success; -1 with a one-line reason in error.
[[nodiscard]] int fen_read(const char* text, int variant, Board* board, int* side,
                           char (&error)[FEN_ERROR_MAX]);

inline constexpr const char* FEN_START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline constexpr const char* FEN_KNIGHTMATE_START =
    "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1";
