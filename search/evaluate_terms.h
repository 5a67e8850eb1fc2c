// search/evaluate_terms.h - the evaluation's terms and the tables both its passes read: the float
// pass (evaluate.cpp) and the exact tally (evaluate_tally.cpp).
#pragma once

#include <bit>
#include <cstdint>

#include "rules/board.h"

// clang-format off
// Every term in twentieths of a pawn, the unit of the exact tally; the float pass adds each as
// the float nearest to its twentieths (term).
inline constexpr int QUEEN_TW               = 200;
inline constexpr int ROOK_TW                = 100;
inline constexpr int BISHOP_TW              = 64;
inline constexpr int KNIGHT_TW              = 66;
inline constexpr int PAWN_TW                = 20;
inline constexpr int DOUBLED_PAWN_TW        = -10;
inline constexpr int ROOK_DEVELOPED_TW      = 3;
inline constexpr int KNIGHT_DEVELOPED_TW    = 5;
inline constexpr int KING_OUT_OF_HOME_TW    = -6;
inline constexpr int KING_SHELTERED_TW      = 4;
inline constexpr int PAWNS_SIDE_BY_SIDE_TW  = 2;
inline constexpr int PAWNS_ONE_ROW_APART_TW = 8;
inline constexpr int BISHOP_PAIR_TW         = 5;
inline constexpr int ROOK_PAIR_TW           = 4;
// clang-format on

constexpr float term(int twentieths) {
    return static_cast<float>(twentieths) / 20.0f;
}

// The float terms are the evaluation's decimal values, to the bit.
static_assert(term(QUEEN_TW) == 10.0f && term(ROOK_TW) == 5.0f && term(BISHOP_TW) == 3.2f &&
              term(KNIGHT_TW) == 3.3f && term(PAWN_TW) == 1.0f && term(DOUBLED_PAWN_TW) == -0.5f &&
              term(ROOK_DEVELOPED_TW) == 0.15f && term(KNIGHT_DEVELOPED_TW) == 0.25f &&
              term(KING_OUT_OF_HOME_TW) == -0.3f && term(KING_SHELTERED_TW) == 0.2f &&
              term(PAWNS_SIDE_BY_SIDE_TW) == 0.1f && term(PAWNS_ONE_ROW_APART_TW) == 0.4f &&
              term(BISHOP_PAIR_TW) == 0.25f && term(ROOK_PAIR_TW) == 0.2f);

// Rows y 7 (White) and y 0 (Black) are the back rows; any other side has none.
constexpr bool off_back_row(int side, int y) {
    return (side == SIDE_WHITE && y != 7) || (side == SIDE_BLACK && y != 0);
}

enum class KingPlace { out_of_home, centre, sheltered };

// The king is safest on its two home rows, away from the open centre files d and e.
constexpr KingPlace king_place(int side, int x, int y) {
    if ((side == SIDE_WHITE && y <= 5) || (side == SIDE_BLACK && y >= 2))
        return KingPlace::out_of_home;
    return (x == 3 || x == 4) ? KingPlace::centre : KingPlace::sheltered;
}

// Index into the per-side pawn rows: 1 white, 2 black, 0 anything else.
constexpr int pawn_side_index(int side) {
    return (side == SIDE_WHITE || side == SIDE_BLACK) ? side : 0;
}

// The terms of a piece of kind and side on (x, y) for its own side, in twentieths, in the
// order the float pass adds them: placement first (0 where there is none), then material (0
// for the king). Knightmate's kind-7 piece steps like a king: no bonus for leaving home.
struct PieceParts {
    int placement;
    int material;
};

constexpr PieceParts piece_parts(int kind, int side, int x, int y, bool knightmate) {
    switch (kind) {
    case KIND_QUEEN:
        return {0, QUEEN_TW};
    case KIND_ROOK:
        return {off_back_row(side, y) ? ROOK_DEVELOPED_TW : 0, ROOK_TW};
    case KIND_BISHOP:
        return {0, BISHOP_TW};
    case KIND_KNIGHT:
        return {off_back_row(side, y) && !knightmate ? KNIGHT_DEVELOPED_TW : 0, KNIGHT_TW};
    case KIND_KING:
        switch (king_place(side, x, y)) {
        case KingPlace::out_of_home:
            return {KING_OUT_OF_HOME_TW, 0};
        case KingPlace::sheltered:
            return {KING_SHELTERED_TW, 0};
        default:
            return {0, 0};
        }
    case KIND_PAWN:
        return {0, PAWN_TW};
    default:
        return {0, 0};
    }
}

// A piece's terms summed, by variant (1 Knightmate), side index (pawn_side_index), kind and square.
struct PieceTable {
    std::int16_t twentieths[2][3][KIND_PAWN + 1][64];
};

constexpr PieceTable make_piece_table() {
    PieceTable table{};
    for (int knightmate = 0; knightmate < 2; ++knightmate)
        for (int side = 0; side < 3; ++side)
            for (int kind = 0; kind <= KIND_PAWN; ++kind)
                for (int i = 0; i < 64; ++i) {
                    const PieceParts parts =
                        piece_parts(kind, side, i >> 3, i & 7, knightmate == 1);
                    table.twentieths[knightmate][side][kind][i] =
                        static_cast<std::int16_t>(parts.placement + parts.material);
                }
    return table;
}

inline constexpr PieceTable PIECE_TABLE = make_piece_table();

// The tables' first index: 1 in Knightmate, 0 in normal chess.
inline int variant_index() {
    return game_variant == VARIANT_KNIGHTMATE ? 1 : 0;
}

inline int own_kind(const Square& square, int side, PieceKind kind) {
    return square.kind == kind && square.side == side ? 1 : 0;
}

// The pawn terms of one file, in twentieths for the pawns' own side, looked up from the file's
// set of pawn rows (bit y for a pawn on row y) and the next file's: the doubled pawns by how
// many the file holds, the neighbour terms by the rows of the pawns with the greatest y
// (index 0 when a file has no pawn, row + 1 otherwise).
struct PawnFileTable {
    std::int8_t doubled[256];
    std::int8_t highest[256];
    std::int8_t neighbours[9][9];
};

constexpr PawnFileTable make_pawn_file_table() {
    PawnFileTable table{};
    for (unsigned rows = 0; rows < 256; ++rows) {
        const int count = std::popcount(rows);
        table.doubled[rows] =
            static_cast<std::int8_t>(count > 1 ? DOUBLED_PAWN_TW * (count - 1) : 0);
        table.highest[rows] = static_cast<std::int8_t>(std::bit_width(rows));
    }
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b)
            table.neighbours[a + 1][b + 1] =
                static_cast<std::int8_t>((a == b ? PAWNS_SIDE_BY_SIDE_TW : 0) +
                                         (a == b + 1 || a == b - 1 ? PAWNS_ONE_ROW_APART_TW : 0));
    return table;
}

inline constexpr PawnFileTable PAWN_FILE_TABLE = make_pawn_file_table();
