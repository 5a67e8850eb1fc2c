// search/evaluate.cpp - the static evaluation.
#include "search/evaluate.h"

#include <bit>
#include <cstdint>
#include <initializer_list>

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

// The same terms in twentieths of a pawn, the unit of the exact tally.
constexpr int QUEEN_TW               = 200;
constexpr int ROOK_TW                = 100;
constexpr int BISHOP_TW              = 64;
constexpr int KNIGHT_TW              = 66;
constexpr int PAWN_TW                = 20;
constexpr int DOUBLED_PAWN_TW        = -10;
constexpr int ROOK_DEVELOPED_TW      = 3;
constexpr int KNIGHT_DEVELOPED_TW    = 5;
constexpr int KING_OUT_OF_HOME_TW    = -6;
constexpr int KING_SHELTERED_TW      = 4;
constexpr int PAWNS_SIDE_BY_SIDE_TW  = 2;
constexpr int PAWNS_ONE_ROW_APART_TW = 8;
constexpr int BISHOP_PAIR_TW         = 5;
constexpr int ROOK_PAIR_TW           = 4;
// clang-format on

// Each float term is the float nearest to its twentieths.
constexpr bool same_term(float value, int twentieths) {
    return value == static_cast<float>(twentieths) / 20.0f;
}
static_assert(same_term(QUEEN_VALUE, QUEEN_TW) && same_term(ROOK_VALUE, ROOK_TW) &&
              same_term(BISHOP_VALUE, BISHOP_TW) && same_term(KNIGHT_VALUE, KNIGHT_TW) &&
              same_term(PAWN_VALUE, PAWN_TW) && same_term(DOUBLED_PAWN, DOUBLED_PAWN_TW) &&
              same_term(ROOK_DEVELOPED, ROOK_DEVELOPED_TW) &&
              same_term(KNIGHT_DEVELOPED, KNIGHT_DEVELOPED_TW) &&
              same_term(KING_OUT_OF_HOME, KING_OUT_OF_HOME_TW) &&
              same_term(KING_SHELTERED, KING_SHELTERED_TW) &&
              same_term(PAWNS_SIDE_BY_SIDE, PAWNS_SIDE_BY_SIDE_TW) &&
              same_term(PAWNS_ONE_ROW_APART, PAWNS_ONE_ROW_APART_TW) &&
              same_term(BISHOP_PAIR, BISHOP_PAIR_TW) && same_term(ROOK_PAIR, ROOK_PAIR_TW));

constexpr int NO_PAWN = -1;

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

float king_placement(int side, int x, int y) {
    switch (king_place(side, x, y)) {
    case KingPlace::out_of_home:
        return KING_OUT_OF_HOME;
    case KingPlace::sheltered:
        return KING_SHELTERED;
    default:
        return 0.0f;
    }
}

// Index into the per-side pawn rows: 1 white, 2 black, 0 anything else.
constexpr int pawn_side_index(int side) {
    return (side == SIDE_WHITE || side == SIDE_BLACK) ? side : 0;
}

// Placement and material in twentieths of a piece of kind and side on (x, y), for its own
// side (knightmate: the kind-7 piece gets no development bonus).
constexpr int piece_twentieths(int kind, int side, int x, int y, bool knightmate) {
    switch (kind) {
    case KIND_QUEEN:
        return QUEEN_TW;
    case KIND_ROOK:
        return (off_back_row(side, y) ? ROOK_DEVELOPED_TW : 0) + ROOK_TW;
    case KIND_BISHOP:
        return BISHOP_TW;
    case KIND_KNIGHT:
        return (off_back_row(side, y) && !knightmate ? KNIGHT_DEVELOPED_TW : 0) + KNIGHT_TW;
    case KIND_KING:
        switch (king_place(side, x, y)) {
        case KingPlace::out_of_home:
            return KING_OUT_OF_HOME_TW;
        case KingPlace::sheltered:
            return KING_SHELTERED_TW;
        default:
            return 0;
        }
    case KIND_PAWN:
        return PAWN_TW;
    default:
        return 0;
    }
}

// piece_twentieths by variant (1 Knightmate), side index (pawn_side_index), kind and square.
struct PieceTable {
    std::int16_t twentieths[2][3][KIND_PAWN + 1][64];
};

constexpr PieceTable make_piece_table() {
    PieceTable table{};
    for (int knightmate = 0; knightmate < 2; ++knightmate)
        for (int side = 0; side < 3; ++side)
            for (int kind = 0; kind <= KIND_PAWN; ++kind)
                for (int i = 0; i < 64; ++i)
                    table.twentieths[knightmate][side][kind][i] = static_cast<std::int16_t>(
                        piece_twentieths(kind, side, i >> 3, i & 7, knightmate == 1));
    return table;
}

constexpr PieceTable PIECE_TABLE = make_piece_table();

int piece_twentieths(const Square& square, int x, int y) {
    if (square.kind > KIND_PAWN)
        return 0;
    const int variant = game_variant == VARIANT_KNIGHTMATE ? 1 : 0;
    return PIECE_TABLE.twentieths[variant][pawn_side_index(square.side)][square.kind][x * 8 + y];
}

// The same, counted for side: the other side's pieces count against it.
int signed_twentieths(const Square& square, int x, int y, int side) {
    const int value = piece_twentieths(square, x, y);
    return square.side == side ? value : -value;
}

int own_kind(const Square& square, int side, PieceKind kind) {
    return square.kind == kind && square.side == side ? 1 : 0;
}

// The pawn terms of side index s on file x in twentieths: its doubled pawns there and, for
// White and Black, its neighbour terms with file x + 1; counted for side.
int pawn_file_twentieths(const EvalTally& tally, int x, int s, int side) {
    const int sign  = s == side ? 1 : -1;
    int       total = 0;
    if (tally.pawn_count[s][x] > 1)
        total += sign * DOUBLED_PAWN_TW * (tally.pawn_count[s][x] - 1);
    if (x == 7 || s == 0)
        return total;
    const int a = tally.pawn_row[s][x];
    const int b = tally.pawn_row[s][x + 1];
    if (a == NO_PAWN || b == NO_PAWN)
        return total;
    if (a == b)
        total += sign * PAWNS_SIDE_BY_SIDE_TW;
    if (a == b + 1 || a == b - 1)
        total += sign * PAWNS_ONE_ROW_APART_TW;
    return total;
}

// Doubled pawns and pawn neighbours of the whole board in twentieths.
int pawn_twentieths(const EvalTally& tally, int side) {
    int total = 0;
    for (int x = 0; x < 8; ++x)
        for (int s = 0; s < 3; ++s)
            total += pawn_file_twentieths(tally, x, s, side);
    return total;
}

// Counts the pawns of file x afresh.
void tally_pawn_file(EvalTally* tally, const Board* board, int x) {
    for (int s = 0; s < 3; ++s) {
        tally->pawn_count[s][x] = 0;
        tally->pawn_row[s][x]   = NO_PAWN;
    }
    for (int y = 0; y < 8; ++y) {
        const Square& square = board->squares[x][y];
        if (square.kind != KIND_PAWN)
            continue;
        const int s = pawn_side_index(square.side);
        ++tally->pawn_count[s][x];
        tally->pawn_row[s][x] = static_cast<std::int8_t>(y);
    }
}

int pair_twentieths(int own_bishops, int own_rooks) {
    return (own_bishops == 2 ? BISHOP_PAIR_TW : 0) + (own_rooks == 2 ? ROOK_PAIR_TW : 0);
}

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

void evaluate_tally(const Board* board, int side, EvalTally* tally) {
    tally->pieces      = 0;
    tally->own_bishops = 0;
    tally->own_rooks   = 0;
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const Square& square = board->squares[x][y];
            if (square.kind == KIND_EMPTY)
                continue;
            tally->pieces += signed_twentieths(square, x, y, side);
            tally->own_bishops += own_kind(square, side, KIND_BISHOP);
            tally->own_rooks += own_kind(square, side, KIND_ROOK);
        }
        tally_pawn_file(tally, board, x);
    }
    tally->pawns = pawn_twentieths(*tally, side);
}

int evaluate_tally_total(const EvalTally& tally) {
    return tally.pieces + tally.pawns + pair_twentieths(tally.own_bishops, tally.own_rooks);
}

int evaluate_tally_after(const EvalTally& tally, const Board* before, const Board* after,
                         std::uint64_t changed, int side) {
    int           pieces      = tally.pieces;
    int           bishops     = tally.own_bishops;
    int           rooks       = tally.own_rooks;
    unsigned      pawn_files  = 0;  // files and side indexes whose pawns changed
    unsigned      pawn_sides  = 0;
    const auto&   table       = PIECE_TABLE.twentieths[game_variant == VARIANT_KNIGHTMATE ? 1 : 0];
    const Square* was_squares = &before->squares[0][0];
    const Square* now_squares = &after->squares[0][0];
    for (; changed != 0; changed &= changed - 1) {
        const int     i   = std::countr_zero(changed);
        const Square& was = was_squares[i];
        const Square& now = now_squares[i];
        if (was.kind == now.kind && was.side == now.side)
            continue;
        for (const int sign : {-1, 1}) {
            const Square& square = sign < 0 ? was : now;
            if (square.kind == KIND_EMPTY || square.kind > KIND_PAWN)
                continue;
            const int  value = table[pawn_side_index(square.side)][square.kind][i];
            const bool own   = square.side == side;
            pieces += own ? sign * value : -sign * value;
            bishops += own && square.kind == KIND_BISHOP ? sign : 0;
            rooks += own && square.kind == KIND_ROOK ? sign : 0;
            if (square.kind == KIND_PAWN) {
                pawn_files |= 1u << (i >> 3);
                pawn_sides |= 1u << pawn_side_index(square.side);
            }
        }
    }
    int pawns = tally.pawns;
    if (pawn_files != 0) {
        EvalTally moved = tally;
        for (unsigned files = pawn_files; files != 0; files &= files - 1)
            tally_pawn_file(&moved, after, std::countr_zero(files));
        // A file's pawns enter its own terms and those of the file before it.
        for (unsigned files = pawn_files | (pawn_files >> 1); files != 0; files &= files - 1) {
            const int x = std::countr_zero(files);
            for (unsigned sides = pawn_sides; sides != 0; sides &= sides - 1) {
                const int s = std::countr_zero(sides);
                pawns += pawn_file_twentieths(moved, x, s, side) -
                         pawn_file_twentieths(tally, x, s, side);
            }
        }
    }
    return pieces + pawns + pair_twentieths(bishops, rooks);
}
