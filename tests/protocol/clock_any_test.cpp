// The clock of the modes beyond the design (CECP with -a, and UCI): the budget of a move at
// every kind of control, games played out on it without a fall of the flag, the CECP turn that
// hands a search to it (only in the mode for any front end), and its node limit.
#include "protocol/clock_any.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "search/search.h"
#include "support/reset_state.h"
#include "support/stdout_capture.h"

namespace {

class ClockAny : public testing::Test {
  protected:
    void SetUp() override { reset_protocol_state(); }
    void TearDown() override { reset_protocol_state(); }
};

// What is kept back (50 ms and a twentieth of the clock) is never spent; the rest is spread.
TEST_F(ClockAny, BudgetAtEveryControl) {
    struct Case {
        long long left_ms, increment_ms;
        int       moves_to_go;
        long long budget_ms;
    };
    const Case cases[] = {
        {60000, 0, 0, 1898},     // 1 minute sudden death: a thirtieth of what may be spent
        {180000, 0, 0, 5698},    // 3 minutes
        {300000, 0, 0, 9498},    // 5 minutes
        {60000, 1000, 0, 2698},  // 1 minute + 1 second: most of the increment as well
        {60000, 0, 40, 1423},    // 40 moves in 1 minute: spread evenly
        {5000, 0, 1, 2350},      // the period's last move: never more than half of it
        {1000, 5000, 0, 450},    // a large increment on an empty clock: half of it too
        {3600000, 0, 0, 30000},  // an hour: never more than 30 seconds
        {50, 0, 0, 0},           // nothing left to spend: move at once
        {-250, 0, 0, 0},         // a fallen flag
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clock_any_budget_ms(c.left_ms, c.increment_ms, c.moves_to_go), c.budget_ms)
            << c.left_ms << " ms, +" << c.increment_ms << " ms, " << c.moves_to_go << " to go";
    }
}

// Whole games on the budget, each move taking 40 ms beyond it (the poll's step, the answer's
// way): the flag never falls, and the clock is used, not hoarded.
TEST_F(ClockAny, GamesOnTheBudgetNeverLoseOnTimeAndUseTheClock) {
    struct Control {
        long long base_ms, increment_ms;
        int       period;         // moves per period, 0 none
        long long used_at_least;  // spent over 60 moves
    };
    const Control controls[] = {{120000, 0, 0, 60000},
                                {60000, 1000, 0, 60000},
                                {60000, 0, 40, 60000},
                                {5000, 100, 0, 5000}};
    for (const Control& c : controls) {
        long long left = c.base_ms, used = 0, least = left;
        for (int move = 0; move < 60; ++move) {
            const int       to_go = c.period > 0 ? c.period - move % c.period : 0;
            const long long spent = clock_any_budget_ms(left, c.increment_ms, to_go) + 40;
            left -= spent;
            used += spent;
            least = std::min(least, left);
            left += c.increment_ms + (c.period > 0 && to_go == 1 ? c.base_ms : 0);
        }
        EXPECT_GT(least, 0) << c.base_ms << " ms +" << c.increment_ms << " / " << c.period;
        EXPECT_GE(used, c.used_at_least) << c.base_ms << " ms +" << c.increment_ms;
    }
}

// The CECP turn: in the mode for any front end a known clock hands the search to the rule,
// which lets a two-minute sudden-death game think (the design's whole seconds and margin
// move at once there); a fixed time per move, no clock, or the default mode keep the design's.
TEST_F(ClockAny, CecpTurnIsTimedByTheRuleOnlyInTheModeForAnyFrontEnd) {
    struct Case {
        int  any_front_end;
        int  move_seconds;  // "st"
        bool clock;         // "level 0 2 0" and "time 12000"
        bool governs;
    };
    const Case cases[] = {
        {1, 0, true, true}, {0, 0, true, false}, {1, 5, true, false}, {1, 0, false, false}};
    StdoutCapture quiet;  // "# setting time" and the like
    for (const Case& c : cases) {
        reset_protocol_state();
        clock_clear();
        any_front_end = c.any_front_end;
        if (c.clock) {
            clock_set_level(0, 12000, 0);
            clock_set_time(12000);
        }
        clock_set_move_time(c.move_seconds);
        clock_start_engine_move();
        stopwatch_start();
        EXPECT_EQ(clock_any_governs(), c.governs) << c.any_front_end << c.move_seconds << c.clock;
        if (c.governs) {
            EXPECT_EQ(clock_may_continue(), -1);  // 3.8 seconds to think
            clock_set_time(4);                    // 40 ms left: nothing to spend
            clock_start_engine_move();
            EXPECT_EQ(clock_may_continue(), 0);
        }
    }
}

TEST_F(ClockAny, NodeLimitStopsTheSearch) {
    const std::int64_t total = search_node_total;  // the bench's count, given back
    search_node_total        = 5000;
    clock_any_start_search(CLOCK_ANY_MOVE_MS_MAX, 1000);
    search_node_total += 600;  // a finished iteration
    node_count = 399;          // the current one so far
    EXPECT_EQ(clock_any_may_continue(), -1);
    node_count = 400;
    EXPECT_EQ(clock_any_may_continue(), 0);
    clock_any_start_search(CLOCK_ANY_MOVE_MS_MAX, 0);  // no limit
    node_count = 1000000;
    EXPECT_EQ(clock_any_may_continue(), -1);
    search_node_total = total;
    node_count        = 0;
}

}  // namespace
