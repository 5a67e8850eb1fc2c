// rules/board_geometry.cpp - jump and step targets and ray lengths of every square.
#include "rules/board.h"

namespace {

template <int N> constexpr std::array<BoardTargets, 64> make_targets(const BoardStep (&steps)[N]) {
    std::array<BoardTargets, 64> table{};
    for (int i = 0; i < 64; ++i) {
        BoardTargets& t = table[i];
        for (const BoardStep& s : steps) {
            const int x = (i >> 3) + s.dx;
            const int y = (i & 7) + s.dy;
            if (board_on_board(x, y))
                t.squares[t.count++] = static_cast<std::uint8_t>(board_square_index(x, y));
        }
    }
    return table;
}

constexpr std::array<std::array<std::uint8_t, 8>, 64> make_ray_lengths() {
    std::array<std::array<std::uint8_t, 8>, 64> table{};
    for (int i = 0; i < 64; ++i)
        for (int d = 0; d < 8; ++d) {
            const BoardStep& s = BOARD_RAY_STEPS[d];
            int              n = 0;
            for (int x = (i >> 3) + s.dx, y = (i & 7) + s.dy; board_on_board(x, y);
                 x += s.dx, y += s.dy)
                ++n;
            table[i][d] = static_cast<std::uint8_t>(n);
        }
    return table;
}

}  // namespace

constinit const std::array<BoardTargets, 64> board_knight_targets =
    make_targets(BOARD_KNIGHT_JUMPS);
constinit const std::array<BoardTargets, 64> board_step_targets = make_targets(BOARD_RAY_STEPS);
constinit const std::array<std::array<std::uint8_t, 8>, 64> board_ray_lengths = make_ray_lengths();
