// protocol/clock.h - the engine's clock, the per-move budget and the search stopwatch.
#pragma once

inline constexpr int NO_CLOCK = -999999;

// Charges the time since the last charge to the current move.
void clock_account_elapsed();
// -1 while the search may go on; 0 when it is to stop and play its best move.
[[nodiscard]] int clock_may_continue();
// -1 when the engine has a clock, 0 when it has none.
[[nodiscard]] int clock_is_set();
// Starts the search stopwatch.
void stopwatch_start();
// Hundredths of a second since the stopwatch started.
[[nodiscard]] int stopwatch_centiseconds();
