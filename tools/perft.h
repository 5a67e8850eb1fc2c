// tools/perft.h - counting the leaves of the legal move tree.
#pragma once

#include <cstdint>

struct Board;

// Leaves of the legal move tree of the given depth, side to move first (movegen_legal).
[[nodiscard]] std::uint64_t perft_count(const Board* board, int side, int depth);
