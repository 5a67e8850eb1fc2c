// rules/board_geometry.cpp - jump and step targets and the rays of every square.
#include <array>
#include <bit>

#include "rules/board_geometry.h"

namespace {

// Builds the jump, step and ray tables at compile time, each indexed by square as x * 8 + y.
// Targets off the board are dropped and the rest keep the order of the steps, which fixes move
// order: square 0 gets knight targets 17, then 10. Ray lengths are counted from the ray sets, so
// the two agree.
template <int N> constexpr std::array<BoardTargets, 64> make_targets(const BoardStep (&steps)[N]) {
    std::array<BoardTargets, 64> table{};
    for (int i = 0; i < 64; ++i) {
        BoardTargets& t = table[i];
        for (const BoardStep& s : steps) {
            const int x = (i >> 3) + s.dx;
            const int y = (i & 7) + s.dy;
            if (board_on_board(x, y)) {
                t.squares[t.count++] = static_cast<std::uint8_t>(board_square_index(x, y));
                t.set |= board_square_bit(x, y);
            }
        }
    }
    return table;
}

// The squares from a square to the edge along each ray direction, as a set.
constexpr std::array<std::array<std::uint64_t, 8>, 64> make_ray_sets() {
    std::array<std::array<std::uint64_t, 8>, 64> table{};
    for (int i = 0; i < 64; ++i)
        for (int d = 0; d < 8; ++d) {
            const BoardStep& s = BOARD_RAY_STEPS[d];
            // The edge is tested on x and y because an index would wrap: from square 7, step (0,
            // +1) gives 8, on the next file.
            for (int x = (i >> 3) + s.dx, y = (i & 7) + s.dy; board_on_board(x, y);
                 x += s.dx, y += s.dy)
                table[i][d] |= board_square_bit(x, y);
        }
    return table;
}

// board_ray_first_piece has no edge test but this count; square 0 has 7 along direction 0 and 0
// along direction 1.
constexpr std::array<std::array<std::uint8_t, 8>, 64> make_ray_lengths() {
    const auto                                  sets = make_ray_sets();
    std::array<std::array<std::uint8_t, 8>, 64> table{};
    for (int i = 0; i < 64; ++i)
        for (int d = 0; d < 8; ++d)
            table[i][d] = static_cast<std::uint8_t>(std::popcount(sets[i][d]));
    return table;
}

}  // namespace

// constinit rejects run-time initialization, so other static initializers can already read these
// tables.
constinit const std::array<BoardTargets, 64> board_knight_targets =
    make_targets(BOARD_KNIGHT_JUMPS);
constinit const std::array<BoardTargets, 64> board_step_targets = make_targets(BOARD_RAY_STEPS);
constinit const std::array<std::array<std::uint64_t, 8>, 64> board_ray_sets    = make_ray_sets();
constinit const std::array<std::array<std::uint8_t, 8>, 64>  board_ray_lengths = make_ray_lengths();
