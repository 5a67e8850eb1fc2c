// rules/board_geometry.h - the board's lines: knight jumps, king steps and the rays of every
// square as tables, and the ray walks of the generator and the attack tests.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "rules/board.h"

// One step (dx, dy) on the board.
struct BoardStep {
    int dx;
    int dy;
};

// clang-format off
// These orders fix the order of the generated moves. Ray directions 0-3 are diagonal, 4-7
// orthogonal.
inline constexpr BoardStep BOARD_RAY_STEPS[8]    = {{+1, +1}, {-1, +1}, {+1, -1}, {-1, -1},
                                                    {+1, 0},  {-1, 0},  {0, +1},  {0, -1}};
inline constexpr BoardStep BOARD_KNIGHT_JUMPS[8] = {{-2, +1}, {-2, -1}, {+2, +1}, {+2, -1},
                                                    {+1, -2}, {-1, -2}, {+1, +2}, {-1, +2}};
// clang-format on
inline constexpr int BOARD_FIRST_DIAGONAL   = 0;
inline constexpr int BOARD_FIRST_ORTHOGONAL = 4;

// The squares (board_square_index) one knight jump, or one step along the eight ray
// directions, away from a square, in the order of the steps; steps off the board are left out.
struct BoardTargets {
    int           count;
    std::uint8_t  squares[8];
    std::uint64_t set;  // the same squares as a set of board_square_bit
};
extern const std::array<BoardTargets, 64> board_knight_targets;
extern const std::array<BoardTargets, 64> board_step_targets;
// How many squares lie between a square and the edge along each of BOARD_RAY_STEPS.
extern const std::array<std::array<std::uint8_t, 8>, 64> board_ray_lengths;
// Those squares, as a set of board_square_bit.
extern const std::array<std::array<std::uint64_t, 8>, 64> board_ray_sets;

// Does nothing with the empty squares a ray walk passes.
struct BoardPassEmpty {
    void operator()(int) const {}
};

// Walks from square from (board_square_index) along ray direction d, handing each empty
// square passed to on_empty, and returns the first square holding a piece; -1 when the ray
// reaches the edge first. The ray walk of the generator's sliders and of board_attacked_by; the
// tests answered from the occupancy find the nearest piece with board_ray_nearest instead.
template <class OnEmpty = BoardPassEmpty>
inline int board_ray_first_piece(const Square* squares, int from, int d, OnEmpty on_empty = {}) {
    const BoardStep& s     = BOARD_RAY_STEPS[d];
    const int        delta = board_square_index(s.dx, s.dy);
    int              t     = from;
    for (int n = board_ray_lengths[from][d]; n > 0; --n) {
        t += delta;
        if (squares[t].kind != KIND_EMPTY)
            return t;
        on_empty(t);
    }
    return -1;
}

// The nearest square of blockers, a set of squares on the ray from a square along direction
// d: the lowest square index along a direction that steps forward in board order, the highest
// along the others.
inline int board_ray_nearest(std::uint64_t blockers, int d) {
    const BoardStep& s = BOARD_RAY_STEPS[d];
    return board_square_index(s.dx, s.dy) > 0 ? std::countr_zero(blockers)
                                              : 63 - std::countl_zero(blockers);
}

// The squares a slider on square from reaches along the line of ray directions Forward, which
// steps forward in board order, and Back, which steps back: along each up to the first square
// of occupied met, that one included. The ray walk of board_ray_first_piece on sets of squares,
// by the obstruction difference: the squares from the nearest blocker back (the line's first
// square without one) up to the nearest blocker forward (its last without one).
template <int Forward, int Back>
inline std::uint64_t board_line_reach(int from, std::uint64_t occupied) {
    static_assert(board_square_index(BOARD_RAY_STEPS[Forward].dx, BOARD_RAY_STEPS[Forward].dy) ==
                  -board_square_index(BOARD_RAY_STEPS[Back].dx, BOARD_RAY_STEPS[Back].dy));
    static_assert(board_square_index(BOARD_RAY_STEPS[Forward].dx, BOARD_RAY_STEPS[Forward].dy) > 0);
    const std::uint64_t forward = board_ray_sets[from][Forward];
    const std::uint64_t back    = board_ray_sets[from][Back];
    const std::uint64_t above   = forward & occupied;
    // 63 ^ countl_zero is the highest square's index, a single instruction where there is one.
    const std::uint64_t from_below = ~std::uint64_t{0}
                                     << (63 ^ std::countl_zero((back & occupied) | 1));
    const std::uint64_t up_to_above = 2 * (above & (~above + 1)) + from_below;
    return (forward | back) & up_to_above;
}

// The squares a bishop, or a rook, on square from reaches (board_line_reach along its two
// lines); a queen reaches both. Forced inline: left to itself, the compiler calls them from the
// search's counts, which then pay for the call.
[[gnu::always_inline]] inline std::uint64_t board_diagonal_reach(int from, std::uint64_t occupied) {
    return board_line_reach<0, 3>(from, occupied) | board_line_reach<2, 1>(from, occupied);
}
[[gnu::always_inline]] inline std::uint64_t board_orthogonal_reach(int           from,
                                                                   std::uint64_t occupied) {
    return board_line_reach<4, 5>(from, occupied) | board_line_reach<6, 7>(from, occupied);
}
