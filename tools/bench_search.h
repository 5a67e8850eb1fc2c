// tools/bench_search.h - the search bench's fixed suite of positions, each searched as the first
// search of a game. Its node counts and chosen moves are the engine's signature.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t BENCH_SEARCH_SEED     = 1;   // the root shuffle's default seed
inline constexpr int           BENCH_SEARCH_MOVE_MAX = 15;  // characters of a result's move

struct BenchSearchResult {
    int          code;                             // search_best_move's result
    std::int64_t nodes;                            // nodes of every iteration
    char         move[BENCH_SEARCH_MOVE_MAX + 1];  // the chosen move's text, or "none(code)"
    double       seconds;
};

// Number of positions in the suite.
[[nodiscard]] int bench_search_suite_size();
// Name of suite position index (0 to size - 1).
const char* bench_search_position_name(int index);
// Searches suite position index as the first search of a game without a clock, the root shuffle
// seeded with seed, thinking lines printed when post: 0, or -1 when its FEN cannot be read. The
// move pool must exist and the input channel must read an input that stays open and idle.
[[nodiscard]] int bench_search_position(int index, std::uint32_t seed, bool post,
                                        BenchSearchResult* result);
