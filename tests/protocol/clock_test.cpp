// The engine's clock: "time" and "level", charging elapsed time, the turn's start, the
// question whether the search may go on (with its float and integer arithmetic), and the
// stopwatch.
#include "protocol/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/reset_state.h"
#include "support/stdout_capture.h"
#include "support/transcript.h"

namespace {

// Exercises the clock through the global values its functions share: tests set these directly,
// call one function or a short run of them, and read the globals back with any printed or logged
// lines. Two time sources are in play, calendar seconds for charging a move and millisecond ticks
// for the stopwatch. A test controls elapsed time by shifting the stored mark or start tick
// instead of sleeping. The usual order is level or time, then the start of a turn, then charging
// and asking whether to go on. The fixture restores the shared state around every test, because
// what one call stores steers the next.
class Clock : public testing::Test {
  protected:
    // After clock_clear there is no clock, moves_to_go is -1 and the mark is now, so a test that
    // sets nothing up stands for a game that has had neither "level" nor "time".
    void SetUp() override {
        reset_protocol_state();
        clock_clear();
    }
    void TearDown() override { reset_protocol_state(); }

    // A mark far ahead of the calendar clock: nothing is charged while it stands.
    static void freeze_charging() { clock_mark = platform_time_seconds() + 1000000; }
};

// Seven values are first set to something other than their cleared value, so one that clock_clear
// skipped would still show its old number here.
TEST_F(Clock, ClearPutsEveryValueBackAndMarksNow) {
    clock_seconds_left        = 5;
    clock_reset_seconds       = 5;
    moves_per_period          = 40;
    moves_to_go               = 3;
    move_budget_seconds       = 1.5f;
    increment_seconds         = 2.0f;
    move_seconds_spent        = 7;
    // Read before the call and again in the last check: the calendar second may tick over in
    // between, so the mark can be bracketed but not matched exactly.
    const std::int64_t before = platform_time_seconds();
    clock_clear();
    EXPECT_EQ(clock_seconds_left, NO_CLOCK);
    EXPECT_EQ(clock_reset_seconds, NO_CLOCK);
    EXPECT_EQ(moves_per_period, 0);
    EXPECT_EQ(moves_to_go, -1);
    EXPECT_EQ(move_budget_seconds, 0.0f);
    EXPECT_EQ(increment_seconds, 0.0f);
    EXPECT_EQ(move_seconds_spent, 0);
    EXPECT_GE(clock_mark, before);
    EXPECT_LE(clock_mark, platform_time_seconds());
}

// Centiseconds are divided by 100 and cut toward zero, so 999 gives 9 and -250 gives -2, not -3.
// The reset value follows the clock only when moves_per_period is 0; with 40 moves per period the
// 300 seconds reach the clock alone.
TEST_F(Clock, SetTimeTruncatesToSecondsAndPrintsIt) {
    struct Case {
        int         centiseconds;
        int         mps;
        int         seconds;
        int         reset;
        const char* line;
    };
    const Case cases[] = {
        {999, 0, 9, 9, "# setting time 9"},
        {-250, 0, -2, -2, "# setting time -2"},            // a fallen flag
        {30000, 40, 300, NO_CLOCK, "# setting time 300"},  // with periods the reset value stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centiseconds);
        clock_clear();
        // Has to come after clock_clear, which would zero it, and before clock_set_time, which
        // reads it to decide whether the reset value is stored too.
        moves_per_period = c.mps;
        StdoutCapture capture;
        clock_set_time(c.centiseconds);
        EXPECT_EQ(capture.stop(), std::vector<std::string>{c.line});
        EXPECT_EQ(clock_seconds_left, c.seconds);
        EXPECT_EQ(clock_reset_seconds, c.reset);
    }
}

// Base and increment arrive in centiseconds: 12000 and 1200 become 120 and 12 seconds. The budget
// equals the increment, unless the increment plus 5 exceeds the clock; then it is the increment
// plus 10. With no base and no increment, 0 + 5 > 0, which gives 10.
TEST_F(Clock, SetLevelBudgetFromTheIncrement) {
    struct Case {
        int   mps, base, increment;
        int   seconds;
        float increment_seconds, budget;
    };
    const Case cases[] = {
        {40, 30000, 0, 300, 0.0f, 0.0f}, {0, 12000, 1200, 120, 12.0f, 12.0f},
        {0, 1000, 600, 10, 6.0f, 16.0f},  // 6 + 5 > 10: ten seconds more than the increment
        {0, 1100, 600, 11, 6.0f, 6.0f},   // 6 + 5 = 11 is not more than 11
        {0, 0, 0, 0, 0.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mps << " " << c.base << " " << c.increment);
        clock_clear();
        clock_set_level(c.mps, c.base, c.increment);
        EXPECT_EQ(moves_to_go, 0);
        EXPECT_EQ(moves_per_period, c.mps);
        EXPECT_EQ(clock_seconds_left, c.seconds);
        // "level" sets the clock but leaves the reset value alone; clock_set_time is what stores
        // one. LevelWithoutTimeSwitchesTheClockOffAndStopsEverySearch shows what follows from
        // that.
        EXPECT_EQ(clock_reset_seconds, NO_CLOCK);
        EXPECT_FLOAT_EQ(increment_seconds, c.increment_seconds);
        EXPECT_FLOAT_EQ(move_budget_seconds, c.budget);
    }
}

// The clock takes the new base, 6000 / 100 = 60, while the 12 seconds of the first call outlive
// the 3 of the second. A caller that wants a new increment must clear the clock first.
TEST_F(Clock, SecondLevelKeepsANonzeroIncrement) {
    clock_set_level(0, 12000, 1200);
    clock_set_level(0, 6000, 300);
    EXPECT_FLOAT_EQ(increment_seconds, 12.0f);
    EXPECT_FLOAT_EQ(move_budget_seconds, 12.0f);
    EXPECT_EQ(clock_seconds_left, 60);

    clock_clear();
    clock_set_level(0, 6000, 0);
    clock_set_level(0, 6000, 300);  // a zero increment is still open to replacement
    EXPECT_FLOAT_EQ(increment_seconds, 3.0f);
}

// The mark is put 7 seconds back, so at least 7 are charged; the upper bound allows for seconds
// that pass during the test itself. The same amount leaves the clock and enters
// move_seconds_spent, and the mark moves up so that it isn't charged twice.
TEST_F(Clock, ChargingTakesWholeSecondsSinceTheMark) {
    clock_seconds_left        = 100;
    const std::int64_t before = platform_time_seconds();
    clock_mark                = before - 7;
    clock_account_elapsed();
    const std::int64_t after   = platform_time_seconds();
    const int          charged = 100 - clock_seconds_left;
    EXPECT_GE(charged, 7);
    EXPECT_LE(charged, static_cast<int>(after - before) + 7);
    EXPECT_EQ(move_seconds_spent, charged);
    EXPECT_GE(clock_mark, before);
}

// NO_CLOCK must not be counted down like a real time, or it would stop being recognised. The
// move's seconds still grow, since the 30-second cap depends on them, and the mark still advances.
TEST_F(Clock, WithoutAClockOnlyTheMovesSecondsAreCounted) {
    clock_mark = platform_time_seconds() - 50;
    clock_account_elapsed();
    EXPECT_EQ(clock_seconds_left, NO_CLOCK);
    EXPECT_GE(move_seconds_spent, 50);
    EXPECT_GE(clock_mark, platform_time_seconds() - 1);
}

// With the mark ahead of now the elapsed time is negative. Charging it would hand time back, so
// both counters stay as they are, and the mark is not pulled back either.
TEST_F(Clock, NothingIsChargedWhenTheCalendarGoesBack) {
    clock_seconds_left = 100;
    freeze_charging();
    const std::int64_t mark = clock_mark;
    clock_account_elapsed();
    EXPECT_EQ(clock_seconds_left, 100);
    EXPECT_EQ(move_seconds_spent, 0);
    EXPECT_EQ(clock_mark, mark);
}

// clock_set_level leaves moves_to_go at 0, so the first turn starts a period at 40. The 40th turn
// sees 1 and the 41st sees 40 again. Charging is frozen so that the 300 seconds can be compared
// exactly.
TEST_F(Clock, TurnsCountThePeriodDownAndStartAgain) {
    clock_set_level(40, 30000, 0);
    freeze_charging();
    std::vector<int> seen;
    for (int turn = 0; turn < 42; ++turn) {
        clock_start_engine_move();
        seen.push_back(moves_to_go);
    }
    EXPECT_EQ(seen[0], 40);
    EXPECT_EQ(seen[1], 39);
    EXPECT_EQ(seen[39], 1);
    EXPECT_EQ(seen[40], 40);
    EXPECT_EQ(seen[41], 39);
    EXPECT_EQ(clock_seconds_left, 300);  // a new period adds nothing
}

TEST_F(Clock, TurnStartResetsTheSpentTimeAndTheWholeGameClock) {
    moves_per_period = 0;
    StdoutCapture capture;
    // Stores 45 as both clock and reset value, so the 20 below must be written after it. At the
    // turn's start the reset value replaces those 20 seconds because no period is set.
    clock_set_time(4500);  // 45 s, also the reset value
    clock_seconds_left = 20;
    move_seconds_spent = 12;
    freeze_charging();
    clock_start_engine_move();
    EXPECT_EQ(capture.stop(),
              (std::vector<std::string>{"# setting time 45", "# Resetting time to 45"}));
    EXPECT_EQ(clock_seconds_left, 45);
    EXPECT_EQ(move_seconds_spent, 0);
}

// A game without a clock (no "time", no "level") still caps one move's thinking at 30 seconds:
// the turn's seconds are counted from its start, though no clock is made up.
TEST_F(Clock, TurnWithoutAClockStopsAfter30Seconds) {
    move_seconds_spent = 12;
    clock_mark         = platform_time_seconds() - 500;  // the opponent's time is not counted
    StdoutCapture capture;
    clock_start_engine_move();
    EXPECT_TRUE(capture.stop().empty());
    EXPECT_EQ(move_seconds_spent, 0);
    EXPECT_EQ(clock_seconds_left, NO_CLOCK);

    clock_account_elapsed();
    EXPECT_EQ(clock_may_continue(), -1);
    // Moving the mark back makes the next charge see 31 seconds. That is the first whole second
    // past the cap: at 30 the search still goes on, as the table in MayContinueFollowsTheBudget
    // shows.
    clock_mark -= 31;  // as if the search had run for 31 seconds since the last poll
    clock_account_elapsed();
    EXPECT_GE(move_seconds_spent, 31);
    EXPECT_EQ(clock_may_continue(), 0);
    EXPECT_EQ(clock_seconds_left, NO_CLOCK);
}

// "st": the search stops at nine tenths of the time per move, measured by the stopwatch that
// starts with it, whatever the clock holds; "level" ends the fixed time.
TEST_F(Clock, TimePerMoveStopsAtNineTenthsOfIt) {
    clock_set_move_time(2);
    clock_seconds_left = 100;
    moves_to_go        = -1;
    struct Case {
        std::uint32_t ms_thought;
        int           result;
    };
    // Nine tenths of 2 seconds is 1800 ms. The values on either side, 1700 and 1850, leave some
    // room for the milliseconds that pass between setting the start tick and asking.
    for (const Case c : {Case{1000, -1}, Case{1700, -1}, Case{1850, 0}, Case{2500, 0}}) {
        SCOPED_TRACE(c.ms_thought);
        stopwatch_start_ticks = platform_tick_ms() - c.ms_thought;
        EXPECT_EQ(clock_may_continue(), c.result);
    }
    // The stopwatch is restarted, so the fixed time per move has hardly begun; the stop can come
    // only from the 31 seconds already spent.
    move_seconds_spent = 31;  // the cap on one move's thinking still holds
    stopwatch_start();
    EXPECT_EQ(clock_may_continue(), 0);

    clock_set_move_time(-3);
    EXPECT_EQ(clock_move_seconds, 0);
    clock_set_move_time(2);
    clock_set_level(40, 30000, 0);
    EXPECT_EQ(clock_move_seconds, 0);
}

// "level" stored no reset value, so the turn's start copies NO_CLOCK over the 300 seconds. The
// search then stops at once, although a game without a clock may think: moves_to_go is 0 here, not
// -1, so the budget rules apply.
TEST_F(Clock, LevelWithoutTimeSwitchesTheClockOffAndStopsEverySearch) {
    clock_set_level(0, 30000, 0);
    freeze_charging();
    StdoutCapture capture;
    clock_start_engine_move();
    EXPECT_EQ(capture.stop(), std::vector<std::string>{"# Resetting time to -999999"});
    EXPECT_EQ(clock_seconds_left, NO_CLOCK);
    EXPECT_EQ(clock_is_set(), 0);
    LogCapture log;
    EXPECT_EQ(clock_may_continue(), 0);
    EXPECT_EQ(clock_may_continue(), 0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Time controls: Average time over",
                                                     "Time controls: Average time over"}));
}

// Times are in seconds. A to_go of -1 means no "level" was given, 0 a control for the whole game,
// and a positive number the moves left in the period.
struct MayContinueCase {
    const char* what;
    int         seconds_left;
    int         to_go;
    float       budget;
    float       increment;
    int         spent;
    int         result;  // -1 go on, 0 stop
};

// Rows come largely in pairs around a limit, which is the whole-second budget less 2; reaching it
// stops the search. With 40 seconds and no level, 3 x 10 = 30 is still allowed, as there the limit
// itself passes. The row with 10 seconds left tells 9 from 8 after truncation: limit 7 lets 6
// seconds go on, limit 6 would not.
TEST_F(Clock, MayContinueFollowsTheBudget) {
    // clang-format off
    const MayContinueCase cases[] = {
        {"over 30 s on one move",           NO_CLOCK, -1, 0, 0, 31, 0},
        {"no clock, no level",              NO_CLOCK, -1, 0, 0, 30, -1},
        {"fallen flag",                     -2,       -1, 0, 0, 0,  0},
        {"one second left",                 1,        -1, 0, 0, 0,  0},
        {"no level: 3 x (40 / 4) = 30",     40,       -1, 0, 0, 30, -1},
        {"no level: quarter truncated",     11,       -1, 0, 0, 7,  0},   // 3 x 2 = 6
        {"no level: just within",           11,       -1, 0, 0, 6,  -1},
        {"period: clock over 20 moves",     100,      25, 0, 0, 2,  -1},  // budget 5, limit 3
        {"period: limit reached",           100,      25, 0, 0, 3,  0},
        {"period: moves left below 20",     100,      10, 0, 0, 7,  -1},  // budget 10, limit 8
        {"period: low clock uses 90 %",     7,        3,  0, 0, 3,  -1},  // 7 x 0.9 = 6, limit 4
        {"period: low clock limit reached", 7,        3,  0, 0, 4,  0},
        {"increment 12, clock 120",         120,      0,  12, 12, 9, -1}, // limit 10
        {"increment 12, limit reached",     120,      0,  12, 12, 10, 0},
        {"increment 12, clock 17",          17,       0,  12, 12, 9, -1},
        {"increment 12, clock 16",          16,       0,  12, 12, 11, -1}, // budget 22, limit 12
        {"increment 12, clock 16 reached",  16,       0,  12, 12, 12, 0},
        {"90 % in double: 10 x 0.9 is 9",   10,       0,  22, 12, 6, -1},  // limit 7, not 6
        {"no increment: limit -2",          300,      0,  0, 0, 0,  0},
    };
    // clang-format on
    for (const MayContinueCase& c : cases) {
        SCOPED_TRACE(c.what);
        clock_seconds_left  = c.seconds_left;
        moves_to_go         = c.to_go;
        // Budget and increment must be set again for each row, because clock_may_continue writes
        // both and would carry one row's result into the next.
        move_budget_seconds = c.budget;
        increment_seconds   = c.increment;
        move_seconds_spent  = c.spent;
        EXPECT_EQ(clock_may_continue(), c.result);
    }
}

// Asking whether to go on also updates the budget. 100 seconds are spread over at most 20 moves,
// giving 5 with 25 to go, and over the real number when fewer remain, giving 100 / 3 with 3 to go.
TEST_F(Clock, BudgetFollowsThePeriodAndTheIncrement) {
    clock_seconds_left = 100;
    moves_to_go        = 25;
    (void)clock_may_continue();
    EXPECT_FLOAT_EQ(move_budget_seconds, 5.0f);
    moves_to_go = 3;
    (void)clock_may_continue();
    EXPECT_FLOAT_EQ(move_budget_seconds, 100.0f / 3.0f);

    // Without an increment the budget stands in for it, then the clock decides.
    moves_to_go         = 0;
    increment_seconds   = 0.0f;
    move_budget_seconds = 4.0f;
    (void)clock_may_continue();
    EXPECT_FLOAT_EQ(increment_seconds, 4.0f);
    EXPECT_FLOAT_EQ(move_budget_seconds, 4.0f);

    // Increment 12 below 17 seconds: 22 until the clock holds 27 seconds again.
    increment_seconds   = 12.0f;
    move_budget_seconds = 12.0f;
    clock_seconds_left  = 16;
    (void)clock_may_continue();
    EXPECT_FLOAT_EQ(move_budget_seconds, 22.0f);
    // 26 seconds would be enough for a budget of 12 had it not been raised before, as the row with
    // 17 seconds shows. The 22 left by the previous call holds, so the answer depends on the order
    // of the calls.
    clock_seconds_left = 26;
    (void)clock_may_continue();
    EXPECT_FLOAT_EQ(move_budget_seconds, 22.0f);
    clock_seconds_left = 27;
    (void)clock_may_continue();
    EXPECT_FLOAT_EQ(move_budget_seconds, 12.0f);
}

TEST_F(Clock, StoppingOnTheBudgetIsLogged) {
    LogCapture log;
    clock_seconds_left  = 120;
    moves_to_go         = 0;
    move_budget_seconds = 12.0f;
    increment_seconds   = 12.0f;
    move_seconds_spent  = 9;
    EXPECT_EQ(clock_may_continue(), -1);
    EXPECT_TRUE(log.lines().empty());
    move_seconds_spent = 31;  // the 30-second rule stops without the log entry
    EXPECT_EQ(clock_may_continue(), 0);
    EXPECT_TRUE(log.lines().empty());
    // Budget 12 less 2 gives a limit of 10, so 9 seconds went on above and 10 stop here, this time
    // with the log entry.
    move_seconds_spent = 10;
    EXPECT_EQ(clock_may_continue(), 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Time controls: Average time over"});
}

// The test is against NO_CLOCK, not against the sign: an empty clock and a fallen flag both count
// as set. True is -1 here, as it is for clock_may_continue.
TEST_F(Clock, IsSetOnlyWithAClock) {
    EXPECT_EQ(clock_is_set(), 0);
    clock_seconds_left = 0;
    EXPECT_EQ(clock_is_set(), -1);
    clock_seconds_left = -5;
    EXPECT_EQ(clock_is_set(), -1);
}

// 12345 ms are cut to 1234 centiseconds. The upper bound leaves five seconds for a slow machine.
TEST_F(Clock, StopwatchCountsCentisecondsAcrossTheWrap) {
    const std::uint32_t now = platform_tick_ms();
    stopwatch_start_ticks   = now - 12345u;
    const int elapsed       = stopwatch_centiseconds();
    EXPECT_GE(elapsed, 1234);
    EXPECT_LT(elapsed, 1234 + 500);

    // Started just before the 32-bit count wrapped: 256 ms later it reads 25.
    stopwatch_start_ticks = platform_tick_ms() + 0xFFFFFF00u;
    const int across_wrap = stopwatch_centiseconds();
    EXPECT_GE(across_wrap, 25);
    EXPECT_LT(across_wrap, 25 + 500);
}

// A start tick 100 seconds ahead would give a huge unsigned difference. The stopwatch reports 0
// instead and moves its start to now, so later readings count up from there.
TEST_F(Clock, StopwatchRestartsWhenTheTicksRunBackwards) {
    stopwatch_start_ticks = platform_tick_ms() + 100000u;
    EXPECT_EQ(stopwatch_centiseconds(), 0);
    EXPECT_LT(platform_tick_ms() - stopwatch_start_ticks, 1000u);  // now, not the future value
    stopwatch_start();
    EXPECT_LT(stopwatch_centiseconds(), 100);
}

}  // namespace
