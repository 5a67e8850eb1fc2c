// protocol/clock.h - the engine's clock, the per-move budget and the search stopwatch.
#pragma once

#include <cstdint>

inline constexpr int NO_CLOCK = -999999;  // marks a missing clock (not -1, not 0)

extern int           clock_seconds_left;   // time left on the engine's clock, or NO_CLOCK
extern int           clock_reset_seconds;  // value restored at each turn while moves_per_period < 1
extern int           moves_per_period;     // moves per time-control period; 0: whole game
extern int           moves_to_go;          // -1 no "level"; 0 none counted yet; n moves left
extern float         move_budget_seconds;  // thinking time aimed at for the current move
extern float         increment_seconds;    // increment of the first "level" that had one
extern std::int64_t  clock_mark;           // calendar second up to which time is charged
extern int           move_seconds_spent;   // seconds charged since the engine's turn began
extern std::uint32_t stopwatch_start_ticks;  // tick count when the stopwatch was started
extern int           clock_move_seconds;  // "st": seconds for every move, 0 without (kept by "new")

// Puts every clock variable but the stopwatch back to its start value; the mark becomes now.
void clock_clear();
// The "time" command: sets the clock from centiseconds and prints "# setting time %d".
void clock_set_time(int centiseconds);
// The "level" command: moves per period, base time and increment in centiseconds.
void clock_set_level(int moves_per_period_arg, int base_centiseconds, int increment_centiseconds);
// Start of an engine turn: charges the time since the last mark and starts the move's clock;
// without a clock it only starts counting the turn's seconds.
void clock_start_engine_move();
// Charges the time since the last charge to the current move (and to the clock, if any).
void clock_account_elapsed();
// "st": every move gets seconds of thinking, whatever the clock holds; 0 ends that.
void clock_set_move_time(int seconds);
// -1 while the search may go on; 0 when it is to stop and play its best move.
[[nodiscard]] int clock_may_continue();
// -1 when the engine has a clock, 0 when it has none.
[[nodiscard]] int clock_is_set();
// Starts the search stopwatch.
void stopwatch_start();
// Hundredths of a second since the stopwatch started; restarts it when the ticks ran backwards.
[[nodiscard]] int stopwatch_centiseconds();
