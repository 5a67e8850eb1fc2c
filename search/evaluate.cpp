// search/evaluate.cpp - the static evaluation.
#include "search/evaluate.h"

#include "rules/board.h"

namespace {

// clang-format off
constexpr float QUEEN_VALUE          = 10.0f;
constexpr float ROOK_VALUE           = 5.0f;
constexpr float BISHOP_VALUE         = 3.2f;
constexpr float KNIGHT_VALUE         = 3.3f;
constexpr float PAWN_VALUE           = 1.0f;
constexpr float DOUBLED_PAWN         = -0.5f;
constexpr float ROOK_DEVELOPED       = 0.15f;
constexpr float KNIGHT_DEVELOPED     = 0.25f;
constexpr float KING_OUT_OF_HOME     = -0.3f;
constexpr float KING_SHELTERED       = 0.2f;
constexpr float PAWNS_SIDE_BY_SIDE   = 0.1f;
constexpr float PAWNS_ONE_ROW_APART  = 0.4f;
constexpr float BISHOP_PAIR          = 0.25f;
constexpr float ROOK_PAIR            = 0.2f;
// clang-format on

constexpr int NO_PAWN = -1;

// Rows y 7 (White) and y 0 (Black) are the back rows; any other side has none.
bool off_back_row(int side, int y) {
    return (side == SIDE_WHITE && y != 7) || (side == SIDE_BLACK && y != 0);
}

// The king is safest on its two home rows, away from the open centre files d and e.
float king_placement(int side, int x, int y) {
    if ((side == SIDE_WHITE && y <= 5) || (side == SIDE_BLACK && y >= 2))
        return KING_OUT_OF_HOME;
    return (x == 3 || x == 4) ? 0.0f : KING_SHELTERED;
}

// Index into the per-side pawn rows: 1 white, 2 black, 0 anything else.
int pawn_side_index(int side) { return (side == SIDE_WHITE || side == SIDE_BLACK) ? side : 0; }

}  // namespace

// One pass over the squares adds placement and material in board order (the order of the
// float additions is part of the result) and counts the evaluated side's bishops and rooks.
float evaluate_position(const Board* board, int side) {
    float score = 0.0f;
    int   pawn_row[3][8];  // row of the last pawn seen per side and file, NO_PAWN if none
    for (auto& rows : pawn_row)
        for (int& row : rows)
            row = NO_PAWN;
    int own_bishops = 0;
    int own_rooks   = 0;

    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const Square& square = board->squares[x][y];
            if (square.kind == KIND_EMPTY)
                continue;  // adds nothing
            const int   s    = square.side;
            const bool  own  = s == side;
            const float sign = own ? 1.0f : -1.0f;
            switch (square.kind) {
            case KIND_QUEEN:
                score += sign * QUEEN_VALUE;
                break;
            case KIND_ROOK:
                if (off_back_row(s, y))
                    score += sign * ROOK_DEVELOPED;
                score += sign * ROOK_VALUE;
                own_rooks += own ? 1 : 0;
                break;
            case KIND_BISHOP:
                score += sign * BISHOP_VALUE;
                own_bishops += own ? 1 : 0;
                break;
            case KIND_KNIGHT:
                // In Knightmate this piece steps like a king: no bonus for leaving home.
                if (off_back_row(s, y) && game_variant != VARIANT_KNIGHTMATE)
                    score += sign * KNIGHT_DEVELOPED;
                score += sign * KNIGHT_VALUE;
                break;
            case KIND_KING: {
                const float place = king_placement(s, x, y);
                if (place != 0.0f)
                    score += sign * place;
                break;
            }
            case KIND_PAWN: {
                int& last_row = pawn_row[pawn_side_index(s)][x];
                score += sign * PAWN_VALUE;
                if (last_row != NO_PAWN)
                    score += sign * DOUBLED_PAWN;
                last_row = y;  // rows rise, so this ends as the pawn nearest White's side
                break;
            }
            default:
                break;
            }
        }
    }

    // Pawns on neighbouring files support each other: White then Black for each file pair.
    for (int x = 0; x < 7; ++x) {
        for (int s = SIDE_WHITE; s <= SIDE_BLACK; ++s) {
            const int a = pawn_row[s][x];
            const int b = pawn_row[s][x + 1];
            if (a == NO_PAWN || b == NO_PAWN)
                continue;
            const float sign = (s == side) ? 1.0f : -1.0f;
            if (a == b)
                score += sign * PAWNS_SIDE_BY_SIDE;
            if (a == b + 1 || a == b - 1)
                score += sign * PAWNS_ONE_ROW_APART;
        }
    }

    if (own_bishops == 2)
        score += BISHOP_PAIR;
    if (own_rooks == 2)
        score += ROOK_PAIR;
    return score;
}

int count_pieces(const Board* board, int side, int kind) {
    int count = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            if (board->squares[x][y].side == side && board->squares[x][y].kind == kind)
                ++count;
    return count;
}
