// protocol/clock_any.h - the clock of the modes beyond the design (CECP with -a, and UCI): time
// used as players expect it at every control, in milliseconds. Sudden death spends about a
// thirtieth of what is left on a move, an increment is mostly spent each move, a period is
// spread evenly over its moves; a lag and a twentieth of the clock are always kept back, no
// move takes more than half of what is left or more than 30 seconds.
#pragma once

#include <cstdint>

inline constexpr long long CLOCK_ANY_MOVE_MS_MAX = 30000;  // no move is thought about longer

// The thinking time for one move: left_ms on the clock, increment_ms added after the move,
// period_moves moves to play in the current period this one included (0: the rest of the game).
[[nodiscard]] long long clock_any_budget_ms(long long left_ms, long long increment_ms,
                                            int period_moves);

// Forgets the clock of the last game (a new game).
void clock_any_clear();
// CECP's "time" (centiseconds) and "level" (base and increment in centiseconds), in
// milliseconds as the front end gave them.
void clock_any_note_time(int centiseconds);
void clock_any_note_level(int base_centiseconds, int increment_centiseconds);
// Start of an engine turn in CECP's mode for any front end, period_moves as the period counts
// it (0 none): without a fresh "time" the clock is charged with the last turn's thinking. The
// rule governs the turn's search when the clock is known and no fixed time per move is set.
void clock_any_start_cecp_turn(int period_moves);
// Start of a search with a budget in milliseconds and, when node_limit > 0, a limit on the
// nodes searched; the rule governs it until the next start.
void clock_any_start_search(long long budget_ms, long long node_limit);
// Whether the search under way is timed here rather than by the design's whole seconds.
[[nodiscard]] bool clock_any_governs();
// -1 while the search may go on, 0 when it is to stop and play its best move.
[[nodiscard]] int clock_any_may_continue();
// Milliseconds since the current search started.
[[nodiscard]] long long clock_any_elapsed_ms();
// Nodes of the current search's finished iterations.
[[nodiscard]] std::int64_t clock_any_nodes_done();
