// search/evaluate.cpp - the static evaluation.
#include "search/evaluate.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "rules/board.h"

namespace {

// clang-format off
// Every term in twentieths of a pawn, the unit of the exact tally; the float pass adds each as
// the float nearest to its twentieths (term).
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

constexpr PieceTable PIECE_TABLE = make_piece_table();

// The float terms of a piece other than a pawn, in the order the float pass adds them.
struct PieceTerms {
    float placement;
    float material;
};

// The float terms of piece_parts by variant (1 Knightmate), side index (pawn_side_index), kind and square.
struct TermTable {
    PieceTerms terms[2][3][KIND_PAWN][64];
};

constexpr TermTable make_term_table() {
    TermTable table{};
    for (int knightmate = 0; knightmate < 2; ++knightmate)
        for (int side = 0; side < 3; ++side)
            for (int kind = 0; kind < KIND_PAWN; ++kind)
                for (int i = 0; i < 64; ++i) {
                    const PieceParts parts =
                        piece_parts(kind, side, i >> 3, i & 7, knightmate == 1);
                    table.terms[knightmate][side][kind][i] = {term(parts.placement),
                                                              term(parts.material)};
                }
    return table;
}

constexpr TermTable TERM_TABLE = make_term_table();

// The tables' first index: 1 in Knightmate, 0 in normal chess.
int variant_index() {
    return game_variant == VARIANT_KNIGHTMATE ? 1 : 0;
}

int piece_twentieths(const Square& square, int x, int y) {
    if (square.kind > KIND_PAWN)
        return 0;
    return PIECE_TABLE
        .twentieths[variant_index()][pawn_side_index(square.side)][square.kind][x * 8 + y];
}

// The same, counted for side: the other side's pieces count against it.
int signed_twentieths(const Square& square, int x, int y, int side) {
    const int value = piece_twentieths(square, x, y);
    return square.side == side ? value : -value;
}

int own_kind(const Square& square, int side, PieceKind kind) {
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

constexpr PawnFileTable PAWN_FILE_TABLE = make_pawn_file_table();

// The float neighbour term of two files by PawnFileTable's highest index of each: 0 when
// either has no pawn or neither term applies.
struct NeighbourTerms {
    float terms[9][9];
};

constexpr NeighbourTerms make_neighbour_terms() {
    NeighbourTerms table{};
    for (int a = 0; a < 9; ++a)
        for (int b = 0; b < 9; ++b)
            table.terms[a][b] = term(PAWN_FILE_TABLE.neighbours[a][b]);
    return table;
}

constexpr NeighbourTerms NEIGHBOUR_TERMS = make_neighbour_terms();

// The pawn terms of side index s on file x in twentieths: its doubled pawns there and, for
// White and Black, its neighbour terms with file x + 1; counted for side.
int pawn_file_twentieths(const std::uint8_t (&pawn_rows)[3][8], int x, int s, int side) {
    const unsigned rows  = pawn_rows[s][x];
    int            total = PAWN_FILE_TABLE.doubled[rows];
    if (x < 7 && s != 0)
        total += PAWN_FILE_TABLE.neighbours[PAWN_FILE_TABLE.highest[rows]]
                                           [PAWN_FILE_TABLE.highest[pawn_rows[s][x + 1]]];
    return s == side ? total : -total;
}

// Doubled pawns and pawn neighbours of the whole board in twentieths.
int pawn_twentieths(const EvalTally& tally, int side) {
    int total = 0;
    for (int x = 0; x < 8; ++x)
        for (int s = 0; s < 3; ++s)
            total += pawn_file_twentieths(tally.pawn_rows, x, s, side);
    return total;
}

int pair_twentieths(int own_bishops, int own_rooks) {
    return (own_bishops == 2 ? BISHOP_PAIR_TW : 0) + (own_rooks == 2 ? ROOK_PAIR_TW : 0);
}

}  // namespace

namespace {

// The squares of file x, and those before square i in board order.
constexpr std::uint64_t file_squares(int x) {
    return std::uint64_t{0xff} << (x * 8);
}

constexpr std::uint64_t squares_before(int i) {
    return (std::uint64_t{1} << i) - 1;
}

// The two float additions the pass makes for the piece on square i, given whether a pawn of
// its side stands before it on its file: placement then material, or a pawn's value then its
// doubled-pawn term. Multiplying by the sign is exact, so each is the term or its negation. A
// term that does not apply is a zero, and so are both of an empty square: adding a zero
// leaves the score's bits as they are (see evaluate_position_among).
struct SquareTerms {
    float first;
    float second;
};

inline SquareTerms square_terms(const Square& square, int i, int side, bool pawn_before,
                                const PieceTerms (&terms)[3][KIND_PAWN][64]) {
    const int kind = square.kind;
    if (kind == KIND_EMPTY || kind > KIND_PAWN)
        return {0.0f, 0.0f};
    const float sign = square.side == side ? 1.0f : -1.0f;
    if (kind == KIND_PAWN)
        return {sign * term(PAWN_TW), pawn_before ? sign * term(DOUBLED_PAWN_TW) : 0.0f};
    const PieceTerms& t = terms[pawn_side_index(square.side)][kind][i];
    return {sign * t.placement, sign * t.material};
}

// The float pass part-way through a board.
struct PassState {
    float         score;
    int           own_bishops;
    int           own_rooks;
    std::uint64_t pawns[3];  // per side index, the pawns seen (board_square_bit)
};

// Adds the terms of the piece on square i, in board order after those of the squares before,
// and gives them.
inline SquareTerms pass_square(PassState* state, const Square& square, int i, int side,
                               const PieceTerms (&terms)[3][KIND_PAWN][64]) {
    std::uint64_t&    pawns = state->pawns[pawn_side_index(square.side)];
    const SquareTerms t = square_terms(square, i, side, (pawns & file_squares(i >> 3)) != 0, terms);
    state->score += t.first;
    state->score += t.second;
    state->own_bishops += own_kind(square, side, KIND_BISHOP);
    state->own_rooks += own_kind(square, side, KIND_ROOK);
    if (square.kind == KIND_PAWN)
        pawns |= std::uint64_t{1} << i;
    return t;
}

// The pawn neighbour terms that are not zeros, in the order the pass adds them: White then
// Black for each pair of neighbouring files, by the rows of the pawns with the greatest y.
// Gives how many were written (at most 14).
int neighbour_terms(const std::uint64_t (&pawns)[3], int side, float* out) {
    int count = 0;
    for (int x = 0; x < 7; ++x) {
        for (int s = SIDE_WHITE; s <= SIDE_BLACK; ++s) {
            const int   a = PAWN_FILE_TABLE.highest[(pawns[s] >> (8 * x)) & 0xff];
            const int   b = PAWN_FILE_TABLE.highest[(pawns[s] >> (8 * (x + 1))) & 0xff];
            const float t = NEIGHBOUR_TERMS.terms[a][b];
            if (t != 0.0f)
                out[count++] = s == side ? t : -t;
        }
    }
    return count;
}

// The pawn neighbour and pair terms after the squares' score.
float finish_terms(float score, const float* neighbours, int count, int own_bishops,
                   int own_rooks) {
    for (int k = 0; k < count; ++k)
        score += neighbours[k];
    if (own_bishops == 2)
        score += term(BISHOP_PAIR_TW);
    if (own_rooks == 2)
        score += term(ROOK_PAIR_TW);
    return score;
}

}  // namespace

// One pass over the squares adds placement and material in board order (the order of the
// float additions is part of the result) and counts the evaluated side's bishops and rooks.
// A term that does not apply is added as a zero: the score starts at +0 and a sum of floats
// becomes -0 only from two -0 terms, so adding a zero never changes its bits; for the same
// reason the neighbour terms that are zeros need not be added at all.
// Squares outside the set are empty and add nothing; the set's bits rise in board order.
float evaluate_position_among(const Board* board, int side, std::uint64_t occupied) {
    const auto&   terms   = TERM_TABLE.terms[variant_index()];
    const Square* squares = &board->squares[0][0];
    PassState     state{};
    for (; occupied != 0; occupied &= occupied - 1) {
        const int i = std::countr_zero(occupied);
        pass_square(&state, squares[i], i, side, terms);
    }
    float     neighbours[14];
    const int count = neighbour_terms(state.pawns, side, neighbours);
    return finish_terms(state.score, neighbours, count, state.own_bishops, state.own_rooks);
}

void evaluate_pass(const Board* board, int side, std::uint64_t occupied, EvalPass* pass) {
    const auto&   terms   = TERM_TABLE.terms[variant_index()];
    const Square* squares = &board->squares[0][0];
    PassState     state{};
    int           kept = 0;
    for (int i = 0; i < 64; ++i) {
        pass->score[i]       = state.score;
        pass->own_bishops[i] = static_cast<std::int8_t>(state.own_bishops);
        pass->own_rooks[i]   = static_cast<std::int8_t>(state.own_rooks);
        pass->kept_from[i]   = static_cast<std::uint8_t>(kept);
        if ((occupied >> i & 1) == 0)
            continue;
        const SquareTerms t = pass_square(&state, squares[i], i, side, terms);
        for (const float added : {t.first, t.second})
            if (added != 0.0f)
                pass->kept[kept++] = added;
    }
    pass->kept_from[64]   = static_cast<std::uint8_t>(kept);
    pass->score[64]       = state.score;
    pass->own_bishops[64] = static_cast<std::int8_t>(state.own_bishops);
    pass->own_rooks[64]   = static_cast<std::int8_t>(state.own_rooks);
    std::memcpy(pass->pawns, state.pawns, sizeof pass->pawns);
    pass->neighbour_count = neighbour_terms(state.pawns, side, pass->neighbours);
}

namespace {

// The pawns and the evaluated side's bishops and rooks of a board that differs from the
// pass's board only on the squares of changed: the pass's, with those squares read again.
struct ChangedCounts {
    std::uint64_t pawns[3];
    int           own_bishops;
    int           own_rooks;
};

ChangedCounts changed_counts(const Square* squares, int side, const EvalPass& pass,
                             std::uint64_t changed) {
    ChangedCounts counts;
    counts.own_bishops = pass.own_bishops[64];
    counts.own_rooks   = pass.own_rooks[64];
    for (int s = 0; s < 3; ++s)
        counts.pawns[s] = pass.pawns[s] & ~changed;
    for (; changed != 0; changed &= changed - 1) {
        const int     i      = std::countr_zero(changed);
        const Square& square = squares[i];
        // The pass's counts step up past square i by what its board held there.
        counts.own_bishops +=
            own_kind(square, side, KIND_BISHOP) - (pass.own_bishops[i + 1] - pass.own_bishops[i]);
        counts.own_rooks +=
            own_kind(square, side, KIND_ROOK) - (pass.own_rooks[i + 1] - pass.own_rooks[i]);
        if (square.kind == KIND_PAWN)
            counts.pawns[pawn_side_index(square.side)] |= std::uint64_t{1} << i;
    }
    return counts;
}

// The score after adding, to score, the pass's kept terms of the squares from first up to
// (not including) end.
float add_kept_terms(float score, const EvalPass& pass, int first, int end) {
    for (int k = pass.kept_from[first]; k < pass.kept_from[end]; ++k)
        score += pass.kept[k];
    return score;
}

// The files that hold a square of a set: each file's byte is folded onto its lowest bit,
// which then fills the byte again.
std::uint64_t files_of(std::uint64_t squares) {
    squares |= squares >> 1;
    squares |= squares >> 2;
    squares |= squares >> 4;
    return (squares & 0x0101010101010101u) * 0xff;
}

}  // namespace

float evaluate_position_changed(const Board* board, int side, const EvalPass& pass,
                                std::uint64_t changed) {
    const auto&         terms   = TERM_TABLE.terms[variant_index()];
    const Square*       squares = &board->squares[0][0];
    const ChangedCounts counts  = changed_counts(squares, side, pass, changed);
    const std::uint64_t pawns   = counts.pawns[0] | counts.pawns[1] | counts.pawns[2];
    // A pawn's doubled term depends on the pawns before it on its file: on the files of the
    // changed squares, the pawns are read again too. Every other square adds what it added
    // in the pass.
    const int           start  = std::countr_zero(changed);
    const std::uint64_t reread = (changed | (files_of(changed) & pawns)) & ~squares_before(start);
    float               score  = pass.score[start];
    int                 next   = start;  // the first square not added yet
    for (std::uint64_t rest = reread; rest != 0; rest &= rest - 1) {
        const int i                = std::countr_zero(rest);
        score                      = add_kept_terms(score, pass, next, i);
        const Square&       square = squares[i];
        const std::uint64_t before =
            counts.pawns[pawn_side_index(square.side)] & file_squares(i >> 3) & squares_before(i);
        const SquareTerms t = square_terms(square, i, side, before != 0, terms);
        score += t.first;
        score += t.second;
        next = i + 1;
    }
    score = add_kept_terms(score, pass, next, 64);
    // The neighbour terms are the pass's while the pawns are.
    if (counts.pawns[SIDE_WHITE] == pass.pawns[SIDE_WHITE] &&
        counts.pawns[SIDE_BLACK] == pass.pawns[SIDE_BLACK])
        return finish_terms(score, pass.neighbours, pass.neighbour_count, counts.own_bishops,
                            counts.own_rooks);
    float     neighbours[14];
    const int count = neighbour_terms(counts.pawns, side, neighbours);
    return finish_terms(score, neighbours, count, counts.own_bishops, counts.own_rooks);
}

float evaluate_position(const Board* board, int side) {
    return evaluate_position_among(board, side, ~std::uint64_t{0});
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
    std::memset(tally->pawn_rows, 0, sizeof tally->pawn_rows);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const Square& square = board->squares[x][y];
            if (square.kind == KIND_EMPTY)
                continue;
            tally->pieces += signed_twentieths(square, x, y, side);
            tally->own_bishops += own_kind(square, side, KIND_BISHOP);
            tally->own_rooks += own_kind(square, side, KIND_ROOK);
            if (square.kind == KIND_PAWN)
                tally->pawn_rows[pawn_side_index(square.side)][x] |= 1u << y;
        }
    }
    tally->pawns = pawn_twentieths(*tally, side);
}

int evaluate_tally_total(const EvalTally& tally) {
    return tally.pieces + tally.pawns + pair_twentieths(tally.own_bishops, tally.own_rooks);
}

namespace {

using PieceTwentieths = std::int16_t[3][KIND_PAWN + 1][64];

const PieceTwentieths& variant_twentieths() {
    return PIECE_TABLE.twentieths[variant_index()];
}

// A tally changed piece by piece; its pawn terms follow from the changed pawn rows at the end.
struct TallyChange {
    EvalTally tally;
    unsigned  pawn_files;  // files and side indexes whose pawns changed
    unsigned  pawn_sides;
};

// The piece on square i leaves (sign -1) or arrives (+1).
inline void change_piece(TallyChange* change, const PieceTwentieths& table, const Square& square,
                         int i, int sign, int side) {
    if (square.kind == KIND_EMPTY || square.kind > KIND_PAWN)
        return;
    const int  s     = pawn_side_index(square.side);
    const int  value = table[s][square.kind][i];
    const bool own   = square.side == side;
    EvalTally& tally = change->tally;
    tally.pieces += own ? sign * value : -sign * value;
    tally.own_bishops += own && square.kind == KIND_BISHOP ? sign : 0;
    tally.own_rooks += own && square.kind == KIND_ROOK ? sign : 0;
    if (square.kind == KIND_PAWN) {
        change->pawn_files |= 1u << (i >> 3);
        change->pawn_sides |= 1u << s;
        // The pawn's bit was set when it leaves and clear when it arrives.
        tally.pawn_rows[s][i >> 3] ^= static_cast<std::uint8_t>(1u << (i & 7));
    }
}

// Brings the pawn terms up to date: a file's pawns enter its own terms and those of the file
// before it. before is the tally the change started from.
void change_pawn_terms(TallyChange* change, const EvalTally& before, int side) {
    if (change->pawn_files == 0)
        return;
    const unsigned files_changed = change->pawn_files | (change->pawn_files >> 1);
    for (unsigned files = files_changed; files != 0; files &= files - 1) {
        const int x = std::countr_zero(files);
        for (unsigned sides = change->pawn_sides; sides != 0; sides &= sides - 1) {
            const int s = std::countr_zero(sides);
            change->tally.pawns += pawn_file_twentieths(change->tally.pawn_rows, x, s, side) -
                                   pawn_file_twentieths(before.pawn_rows, x, s, side);
        }
    }
}

// True when playing the move changes no square but its own two: the moving piece lands on the
// destination and nothing else moves, disappears or changes kind. Castling, promotion and
// taking en passant do more.
bool moves_plainly(const Board* before, const Move& move, const Square& moving) {
    if (moving.kind == KIND_EMPTY || move.promotion != 0)
        return false;
    if (moving.kind == KIND_KING)
        return !board_castling_step(move.from_x, move.from_y, move.to_x, move.to_y);
    if (moving.kind != KIND_PAWN)
        return true;
    // A pawn's move takes en passant only onto the file of a marked pawn beside its start.
    return !board_marked_pawn_at(before, move.to_x, move.from_y);
}

// The change of the pawn terms, for the pawns' own side, when a pawn steps along file x from
// row from_y to to_y among its side's pawns of rows (per file, bit y for a pawn on row y): the
// file keeps its count of pawns, so only the neighbour terms of the pawn with the greatest y
// can change.
inline int pawn_step_change(const std::uint8_t (&rows)[8], int x, int from_y, int to_y) {
    const unsigned after   = rows[x] ^ (1u << from_y) ^ (1u << to_y);
    const int      was_top = PAWN_FILE_TABLE.highest[rows[x]];
    const int      now_top = PAWN_FILE_TABLE.highest[after];
    if (was_top == now_top)
        return 0;
    int change = 0;
    if (x > 0) {
        const auto& beside = PAWN_FILE_TABLE.neighbours[PAWN_FILE_TABLE.highest[rows[x - 1]]];
        change += beside[now_top] - beside[was_top];
    }
    if (x < 7) {
        const int right = PAWN_FILE_TABLE.highest[rows[x + 1]];
        change +=
            PAWN_FILE_TABLE.neighbours[now_top][right] - PAWN_FILE_TABLE.neighbours[was_top][right];
    }
    return change;
}

}  // namespace

void evaluate_tally_update(const EvalTally& tally, const Board* before, const Board* after,
                           std::uint64_t changed, int side, EvalTally* out) {
    const PieceTwentieths& table       = variant_twentieths();
    const Square*          was_squares = &before->squares[0][0];
    const Square*          now_squares = &after->squares[0][0];
    TallyChange            change{tally, 0, 0};
    for (; changed != 0; changed &= changed - 1) {
        const int     i   = std::countr_zero(changed);
        const Square& was = was_squares[i];
        const Square& now = now_squares[i];
        if (was.kind == now.kind && was.side == now.side)
            continue;
        change_piece(&change, table, was, i, -1, side);
        change_piece(&change, table, now, i, +1, side);
    }
    change_pawn_terms(&change, tally, side);
    *out = change.tally;
}

EvalMoveTallies evaluate_move_tallies(const EvalTally& tally, int side, int mover) {
    return {&tally,
            side,
            evaluate_tally_total(tally),
            mover == side ? 1 : -1,
            variant_twentieths()[pawn_side_index(mover)],
            &tally.pawn_rows[pawn_side_index(mover)]};
}

namespace {

// What a move changes in the tally when that follows from the move alone.
struct AloneChange {
    int pieces;  // of the pieces term
    int pawns;   // of the pawn terms
};

// The commonest moves change only the moving piece's own terms: a piece's move onto an empty
// square changes only its placement, unless it is a pawn's (which may promote or take en
// passant) or the royal piece castles; a pawn's step ahead changes only the pawn terms of its
// file and the files beside it. For those, true and the change in *change; false for any other.
inline bool tally_change_alone(const EvalMoveTallies& tallies, const Board* before,
                               const Move& move, AloneChange* change) {
    const Square& moving = before->squares[move.from_x][move.from_y];
    if (before->squares[move.to_x][move.to_y].kind != KIND_EMPTY || moving.kind == KIND_EMPTY)
        return false;
    if (moving.kind == KIND_PAWN) {
        if (move.from_x != move.to_x || move.promotion != 0)
            return false;
        *change = {0, tallies.mover_sign * pawn_step_change(*tallies.mover_pawn_rows, move.from_x,
                                                            move.from_y, move.to_y)};
        return true;
    }
    if (moving.kind == KIND_KING &&
        board_castling_step(move.from_x, move.from_y, move.to_x, move.to_y))
        return false;
    const auto& placed = tallies.mover_terms[moving.kind];
    const int   from   = board_square_index(move.from_x, move.from_y);
    const int   to     = board_square_index(move.to_x, move.to_y);
    *change            = {tallies.mover_sign * (placed[to] - placed[from]), 0};
    return true;
}

}  // namespace

void evaluate_tally_after_move(const EvalMoveTallies& tallies, const Board* before,
                               const Board* after, const Move& move, std::uint64_t changed,
                               EvalTally* out) {
    AloneChange change;
    if (!tally_change_alone(tallies, before, move, &change)) {
        evaluate_tally_update(*tallies.tally, before, after, changed, tallies.side, out);
        return;
    }
    *out = *tallies.tally;
    out->pieces += change.pieces;
    out->pawns += change.pawns;
    const Square& moving = before->squares[move.from_x][move.from_y];
    if (moving.kind == KIND_PAWN)  // its step moves its bit along its file
        out->pawn_rows[pawn_side_index(moving.side)][move.from_x] ^=
            static_cast<std::uint8_t>((1u << move.from_y) ^ (1u << move.to_y));
}

namespace {

// The total tally after a capture that changes only its own two squares: the taken piece
// leaves, and the moving piece leaves its square for the taken one's.
int capture_total(const EvalMoveTallies& tallies, const Square& moving, const Square& taken,
                  int from, int to) {
    const PieceTwentieths& table = variant_twentieths();
    TallyChange            change{*tallies.tally, 0, 0};
    change_piece(&change, table, taken, to, -1, tallies.side);
    change_piece(&change, table, moving, from, -1, tallies.side);
    change_piece(&change, table, moving, to, +1, tallies.side);
    change_pawn_terms(&change, *tallies.tally, tallies.side);
    return evaluate_tally_total(change.tally);
}

}  // namespace

bool evaluate_tally_total_after_move(const EvalMoveTallies& tallies, const Board* before,
                                     const Move& move, int* total) {
    AloneChange change;
    if (tally_change_alone(tallies, before, move, &change)) {
        *total = tallies.total + change.pieces + change.pawns;
        return true;
    }
    const Square& moving = before->squares[move.from_x][move.from_y];
    if (!moves_plainly(before, move, moving))
        return false;
    *total = capture_total(tallies, moving, before->squares[move.to_x][move.to_y],
                           board_square_index(move.from_x, move.from_y),
                           board_square_index(move.to_x, move.to_y));
    return true;
}
