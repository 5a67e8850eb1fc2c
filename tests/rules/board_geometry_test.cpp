// The board's lines: the set form of a slider's reach against the plain ray walk, over every
// square and many occupancies.
#include <gtest/gtest.h>

#include <cstdint>

#include "rules/board.h"
#include "rules/board_geometry.h"

namespace {

// A fixed stream of 64-bit sets (xorshift), thinned by and-ing draws together so that sparse,
// middling and dense occupancies all occur.
struct SetStream {
    std::uint64_t state = 0x9e3779b97f4a7c15;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::uint64_t set(int thinning) {
        std::uint64_t s = next();
        for (int k = 0; k < thinning; ++k)
            s &= next();
        return s;
    }
};

// The squares reached from square from along ray directions [first, first + 4), walked square
// by square on coordinates up to the edge or the first occupied square, that one included.
std::uint64_t walked_reach(int from, int first, std::uint64_t occupied) {
    std::uint64_t reach = 0;
    for (int d = first; d < first + 4; ++d) {
        const BoardStep& s = BOARD_RAY_STEPS[d];
        for (int x = (from >> 3) + s.dx, y = (from & 7) + s.dy; board_on_board(x, y);
             x += s.dx, y += s.dy) {
            reach |= board_square_bit(x, y);
            if ((occupied & board_square_bit(x, y)) != 0)
                break;
        }
    }
    return reach;
}

TEST(BoardGeometry, SliderReachEqualsTheRayWalk) {
    SetStream stream;
    int       mismatches = 0;
    for (int k = 0; k < 400; ++k) {
        // The slider's own square may be occupied or not: neither changes its reach.
        const std::uint64_t occupied = k == 0 ? 0 : k == 1 ? ~std::uint64_t{0} : stream.set(k % 3);
        for (int from = 0; from < 64; ++from) {
            mismatches += board_diagonal_reach(from, occupied) !=
                          walked_reach(from, BOARD_FIRST_DIAGONAL, occupied);
            mismatches += board_orthogonal_reach(from, occupied) !=
                          walked_reach(from, BOARD_FIRST_ORTHOGONAL, occupied);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
