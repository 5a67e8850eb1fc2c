// search/evaluate.cpp - the static evaluation as a float pass over the squares, whole or resumed.
#include "search/evaluate.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "rules/board.h"
#include "search/evaluate_terms.h"

namespace {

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
