// protocol/clock.cpp - the engine's clock, the per-move budget and the search stopwatch.
#include "protocol/clock.h"

#include <cstdio>

#include "frontend/output.h"
#include "platform/platform.h"
#include "protocol/clock_any.h"

int           clock_seconds_left    = NO_CLOCK;
int           clock_reset_seconds   = NO_CLOCK;
int           moves_per_period      = 0;
int           moves_to_go           = -1;
float         move_budget_seconds   = 0.0f;
float         increment_seconds     = 0.0f;
std::int64_t  clock_mark            = 0;
int           move_seconds_spent    = 0;
std::uint32_t stopwatch_start_ticks = 0;
int           clock_move_seconds    = 0;

namespace {

constexpr int MOVE_SECONDS_HARD_LIMIT = 30;  // no move is thought about longer
constexpr int BUDGET_MOVES_MAX = 20;  // the budget spreads the clock over at most this many moves
// A fixed time per move ends the search at this share of it, so that the move arrives in time.
constexpr int MOVE_TIME_PERCENT_USED = 90;

// Chooses the budget from the increment when the clock runs low (the budget plus a margin
// of 5 seconds would not fit), 10 seconds more than the increment, else the increment alone.
void budget_from_increment(float low_test) {
    if (low_test + 5.0f > static_cast<float>(clock_seconds_left)) {
        move_budget_seconds = increment_seconds + 10.0f;
    } else {
        move_budget_seconds = increment_seconds;
    }
}

// The limit in whole seconds for the current budget, 2 seconds short of it; near the end of
// the clock 90 % of what is left.
int budget_limit_seconds() {
    int limit = static_cast<int>(move_budget_seconds);
    if (move_budget_seconds + 5.0f > static_cast<float>(clock_seconds_left)) {
        limit = static_cast<int>(static_cast<double>(clock_seconds_left) * 0.9);
    }
    return limit - 2;
}

}  // namespace

void clock_clear() {
    clock_seconds_left  = NO_CLOCK;
    clock_reset_seconds = NO_CLOCK;
    moves_to_go         = -1;
    moves_per_period    = 0;
    move_budget_seconds = 0.0f;
    increment_seconds   = 0.0f;
    clock_mark          = platform_time_seconds();
    move_seconds_spent  = 0;
    clock_any_clear();
}

void clock_set_time(int centiseconds) {
    clock_any_note_time(centiseconds);
    const int seconds = centiseconds / 100;
    std::printf("# setting time %d\n", seconds);
    std::fflush(stdout);
    clock_seconds_left = seconds;
    if (moves_per_period == 0) {
        clock_reset_seconds = seconds;
    }
}

void clock_set_level(int moves_per_period_arg, int base_centiseconds, int increment_centiseconds) {
    clock_move_seconds = 0;  // a time control replaces a fixed time per move
    clock_any_note_level(base_centiseconds, increment_centiseconds);
    moves_to_go           = 0;
    clock_seconds_left    = base_centiseconds / 100;
    moves_per_period      = moves_per_period_arg;
    const float increment = static_cast<float>(increment_centiseconds) * 0.01f;
    // Only the first nonzero increment of a game counts.
    if (increment_seconds == 0.0f) {
        increment_seconds = increment;
    }
    budget_from_increment(increment);
}

void clock_account_elapsed() {
    const std::int64_t now = platform_time_seconds();
    // A calendar clock that stands still or is set back charges nothing. Without a clock the
    // move's own seconds are still counted, so that the cap on one move's thinking holds.
    if (now > clock_mark) {
        const int elapsed = static_cast<int>(now - clock_mark);
        if (clock_seconds_left != NO_CLOCK)
            clock_seconds_left -= elapsed;
        move_seconds_spent += elapsed;
        clock_mark = now;
    }
}

namespace {

void start_design_move() {
    if (clock_seconds_left == NO_CLOCK) {
        // No clock to charge: the turn's own seconds are counted from now.
        clock_mark         = platform_time_seconds();
        move_seconds_spent = 0;
        return;
    }
    // The opponent's thinking time since the last mark is charged here too.
    clock_account_elapsed();
    if (clock_seconds_left == NO_CLOCK) {
        return;
    }
    move_seconds_spent = 0;
    if (moves_per_period < 1) {
        clock_seconds_left = clock_reset_seconds;
        std::printf("# Resetting time to %d\n", clock_seconds_left);
        std::fflush(stdout);
        return;
    }
    // A new period adds nothing to the clock: the front end's next "time" sets it.
    if (moves_to_go > 1) {
        moves_to_go -= 1;
    } else {
        moves_to_go = moves_per_period;
    }
}

}  // namespace

void clock_start_engine_move() {
    start_design_move();
    // The modes beyond the design time the move by their own rule when they know the clock.
    clock_any_start_cecp_turn(moves_to_go > 0 ? moves_to_go : 0);
}

void clock_set_move_time(int seconds) {
    clock_move_seconds = seconds > 0 ? seconds : 0;
}

int clock_may_continue() {
    if (clock_any_governs())
        return clock_any_may_continue();
    if (move_seconds_spent > MOVE_SECONDS_HARD_LIMIT) {
        return 0;
    }
    if (clock_move_seconds > 0) {
        // The stopwatch started with the search, so it counts this move's hundredths.
        const long long allowed =
            clock_move_seconds * static_cast<long long>(MOVE_TIME_PERCENT_USED);
        return stopwatch_centiseconds() < allowed ? -1 : 0;
    }
    if (clock_seconds_left != NO_CLOCK && clock_seconds_left <= 1) {
        return 0;
    }
    const int to_go = moves_to_go;
    if (to_go > 0) {
        const int spread    = to_go < BUDGET_MOVES_MAX ? to_go : BUDGET_MOVES_MAX;
        move_budget_seconds = static_cast<float>(clock_seconds_left) / static_cast<float>(spread);
    } else if (to_go == 0) {
        // Without an increment the current budget stands in for it from now on.
        if (increment_seconds == 0.0f) {
            increment_seconds = move_budget_seconds;
        }
        budget_from_increment(move_budget_seconds);
    } else {
        // No "level" in this game: spend at most three quarters of the clock.
        if (clock_seconds_left == NO_CLOCK) {
            return -1;
        }
        return move_seconds_spent > 3 * (clock_seconds_left / 4) ? 0 : -1;
    }
    if (move_seconds_spent < budget_limit_seconds()) {
        return -1;
    }
    log_write_line("Time controls: Average time over");
    return 0;
}

int clock_is_set() {
    return clock_seconds_left != NO_CLOCK ? -1 : 0;
}

void stopwatch_start() {
    stopwatch_start_ticks = platform_tick_ms();
}

int stopwatch_centiseconds() {
    // The subtraction wraps like the tick count; read as signed, a backward step is negative.
    const auto elapsed_ms   = static_cast<std::int32_t>(platform_tick_ms() - stopwatch_start_ticks);
    const int  centiseconds = elapsed_ms / 10;
    if (centiseconds < 0) {
        stopwatch_start();
        return 0;
    }
    return centiseconds;
}
