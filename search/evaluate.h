// search/evaluate.h - the static evaluation: a single-precision score in pawn units for one side.
#pragma once

#include <cstdint>

struct Board;
struct Move;

// The evaluation counted exactly, in twentieths of a pawn. Every term of the evaluation is a
// whole number of twentieths, and evaluate_position rounds only its float additions: on any
// board it stays within 0.005 of the tally / 20 (at most 158 additions of partial sums below
// 700). Two boards whose tallies differ therefore compare in floats as their tallies do.
struct EvalTally {
    int          pieces;           // placement and material of every piece
    int          pawns;            // doubled pawns and pawn neighbours
    int          own_bishops;      // the evaluated side's bishops
    int          own_rooks;        // and rooks
    std::uint8_t pawn_rows[3][8];  // per file, bit y set for a pawn on row y: [0] of neither
                                   // side, [1] white, [2] black
};

// The nearest whole number of twentieths of a pawn to a score, halves away from zero: the tally
// a float score stands for. A float times 20 has at most 29 significant bits, so in a double
// the product and the half added to it are exact: cutting the fraction off then rounds as
// std::lround would, without its library call.
[[nodiscard]] inline int score_twentieths(float score) {
    const double clamped = score < -1.0e6f ? -1.0e6 : score > 1.0e6f ? 1.0e6 : score;
    const double scaled  = clamped * 20.0;
    return static_cast<int>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
}

// Score of the board for side (1 white, 2 black); higher is better for side. Looks only at
// the pieces: material, rook/knight/king placement, doubled pawns, pawn neighbours and the
// bishop and rook pairs.
[[nodiscard]] float evaluate_position(const Board* board, int side);
// The same, for a board whose pieces all stand on squares of occupied (a set of board_square_bit):
// only those squares are read.
[[nodiscard]] float evaluate_position_among(const Board* board, int side, std::uint64_t occupied);
// The float score's pass over a board for side: its score before each square, what it adds
// at each, its counts and the board's pawns. A board that differs from this one only on a few
// squares takes the additions of the others from it. A zero added leaves the score's bits as
// they are (see evaluate_position_among), so only the terms that are not zeros are kept.
struct EvalPass {
    float         score[65];        // before each square; [64] after the last
    float         kept[128];        // the terms added that are not zeros, in the order added
    std::uint8_t  kept_from[65];    // the first of them at or after each square; [64] the count
    std::int8_t   own_bishops[65];  // the evaluated side's seen before each square
    std::int8_t   own_rooks[65];
    std::uint64_t pawns[3];  // by side index (see EvalTally), as sets of board_square_bit
    int           neighbour_count;
    float         neighbours[14];  // the pawn neighbour terms that are not zeros, in order
};
// The pass over a board whose pieces all stand on squares of occupied.
void evaluate_pass(const Board* board, int side, std::uint64_t occupied, EvalPass* pass);
// evaluate_position(board, side), for a board that differs from the pass's board only on the
// squares of changed (a set of board_square_bit): the pass resumes at the first of them, and
// only those squares are read again. The search's leaves resume their grandparent's pass, with
// the squares both moves changed.
[[nodiscard]] float evaluate_position_changed(const Board* board, int side, const EvalPass& pass,
                                              std::uint64_t changed);
// Number of squares holding a piece of that side and kind.
[[nodiscard]] int count_pieces(const Board* board, int side, int kind);
// Tallies board for side.
void evaluate_tally(const Board* board, int side, EvalTally* tally);
// The tally in twentieths.
[[nodiscard]] int evaluate_tally_total(const EvalTally& tally);
// The tally after a change of the board comes in four pieces. evaluate_tally_update states the
// rule for any change, square by square. A move made by one side (the mover) mostly changes
// only the moving piece's own terms, which then follow from the move alone:
// evaluate_move_tallies gathers what the mover's moves from one board share, and from it
// evaluate_tally_after_move gives the full tally after a move (for the nodes that hand it on)
// and evaluate_tally_total_after_move only its total, without the board after (for the leaves).
// Both give what evaluate_tally_update gives.

// The tally of after, a board that differs from before (whose tally is given) at most on the
// squares of changed (a set of board_square_bit), written to out (not the given tally).
void evaluate_tally_update(const EvalTally& tally, const Board* before, const Board* after,
                           std::uint64_t changed, int side, EvalTally* out);
// What the tallies after the moves of one side (the mover) from one board share, worked out
// once for all of them: the board's tally for side and its total, and the mover's terms.
struct EvalMoveTallies {
    const EvalTally* tally;
    int              side;
    int              total;                 // evaluate_tally_total(*tally)
    int              mover_sign;            // 1 when the mover is side, -1 otherwise
    const std::int16_t (*mover_terms)[64];  // a mover's piece's terms in twentieths by kind, square
    const std::uint8_t (*mover_pawn_rows)[8];  // the mover's pawns in *tally (see EvalTally)
};
[[nodiscard]] EvalMoveTallies evaluate_move_tallies(const EvalTally& tally, int side, int mover);
// The tally of after, reached from before, the board of tallies, by a move of the mover's that
// changed the squares of changed, written to out (not the tally of tallies).
void evaluate_tally_after_move(const EvalMoveTallies& tallies, const Board* before,
                               const Board* after, const Move& move, std::uint64_t changed,
                               EvalTally* out);
// The total tally after a move of the mover's played on before, the board of tallies, if it
// changes only its own two squares (no castling, promotion or taking en passant): true and the
// total in *total. false, and *total unchanged, for any other move.
[[nodiscard]] bool evaluate_tally_total_after_move(const EvalMoveTallies& tallies,
                                                   const Board* before, const Move& move,
                                                   int* total);
