// protocol/clock_any.cpp - the clock of the modes beyond the design, in milliseconds.
#include "protocol/clock_any.h"

#include <algorithm>

#include "platform/platform.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "search/search.h"

namespace {

// The answer's way to the front end and the front end's own measuring, kept back every move.
constexpr long long LAG_MS             = 50;
constexpr long long KEPT_BACK_DIVISOR  = 20;  // and a twentieth of what is left
constexpr int       SUDDEN_DEATH_MOVES = 30;  // sudden death: a thirtieth of the clock a move
constexpr int       INCREMENT_PERCENT  = 80;  // of an increment, spent each move

struct AnyClock {
    long long     left_ms      = -1;     // the engine's time, -1 unknown
    bool          left_fresh   = false;  // a "time" arrived since the last turn began
    long long     increment_ms = 0;
    long long     last_used_ms = 0;  // thinking of the last timed turn
    bool          governs      = false;
    std::uint32_t start_ticks  = 0;
    long long     budget_ms    = 0;
    long long     node_limit   = 0;
    std::int64_t  start_nodes  = 0;
};

AnyClock any_clock;

}  // namespace

long long clock_any_budget_ms(long long left_ms, long long increment_ms, int period_moves) {
    const long long usable = left_ms - LAG_MS - left_ms / KEPT_BACK_DIVISOR;
    if (usable <= 0)
        return 0;
    const long long share =
        period_moves > 0 ? usable / period_moves
                         : usable / SUDDEN_DEATH_MOVES + increment_ms * INCREMENT_PERCENT / 100;
    return std::min({share, usable / 2, CLOCK_ANY_MOVE_MS_MAX});
}

void clock_any_clear() {
    any_clock = AnyClock{};
}

void clock_any_note_time(int centiseconds) {
    any_clock.left_ms    = centiseconds * 10LL;
    any_clock.left_fresh = true;
}

void clock_any_note_level(int base_centiseconds, int increment_centiseconds) {
    any_clock.left_ms      = base_centiseconds * 10LL;
    any_clock.left_fresh   = true;
    any_clock.increment_ms = increment_centiseconds * 10LL;
}

void clock_any_start_cecp_turn(int period_moves) {
    AnyClock& c = any_clock;
    if (c.governs && !c.left_fresh && c.left_ms >= 0)
        c.left_ms += c.increment_ms - c.last_used_ms;  // the front end sent no "time"
    c.left_fresh = false;
    if (any_front_end != 1 || clock_move_seconds > 0 || c.left_ms < 0) {
        c.governs = false;
        return;
    }
    clock_any_start_search(clock_any_budget_ms(c.left_ms, c.increment_ms, period_moves), 0);
}

void clock_any_start_search(long long budget_ms, long long node_limit) {
    any_clock.governs      = true;
    any_clock.start_ticks  = platform_tick_ms();
    any_clock.budget_ms    = budget_ms;
    any_clock.node_limit   = node_limit;
    any_clock.start_nodes  = search_node_total;
    any_clock.last_used_ms = 0;
}

bool clock_any_governs() {
    return any_clock.governs;
}

long long clock_any_elapsed_ms() {
    // The tick count wraps; the difference read unsigned is right across the wrap.
    return static_cast<std::uint32_t>(platform_tick_ms() - any_clock.start_ticks);
}

std::int64_t clock_any_nodes_done() {
    return search_node_total - any_clock.start_nodes;
}

int clock_any_may_continue() {
    const long long elapsed = clock_any_elapsed_ms();
    any_clock.last_used_ms  = elapsed;
    if (elapsed >= any_clock.budget_ms)
        return 0;
    if (any_clock.node_limit > 0 && clock_any_nodes_done() + node_count >= any_clock.node_limit)
        return 0;
    return -1;
}
