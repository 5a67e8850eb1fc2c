// The greeting of a named opponent: the four draws, the phrase lists, the length bound, and
// the time-of-day text.
#include "protocol/greeting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

TEST(GreetingPick, MapsRandRunsOntoOneToN) {
    struct Case {
        int r;
        int n;
        int pick;
    };
    // clang-format off
    const Case cases[] = {
        {0,     15, 1},  {32767, 15, 15},
        {0,     12, 1},  {32767, 12, 12},
        {2730,  12, 1},  {2731,  12, 2},   // 2730 * 12 / 32768 is just below 1
        {32767, 11, 11}, {32767, 14, 14},
        {16384, 2,  2},  {16383, 2,  1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " n " << c.n);
        EXPECT_EQ(greeting_pick(c.r, c.n), c.pick);
    }
}

TEST(GreetingCompose, FixedSeedsGiveTheirGreetings) {
    struct Case {
        unsigned    seed;
        const char* name;
        const char* greeting;
    };
    // Seed 1 draws 41, 18467, 6334, 26500: picks 1, 7 (no remark), 3, 12 (no closing).
    // Seed 10691 draws 2182, 1556, 2423, 1756: the first entry of every list.
    // Seed 49939 draws 32046, 32546, 31297, 32165: the last picks, no remark, no closing.
    const Case cases[] = {
        {1, "Bob", "Welcome, Bob. Let's play a bit of chess."},
        {10691, "Alice",
         "Welcome, Alice. Today seems to be a good day for chess. May we play an enlightening "
         "match. Losing a game will rather teach us then throw us back."},
        {49939, "Carl Jr",
         "Oh hey, nice to meet you Carl Jr! Let us have another challenging match."},
        {1, "", "Welcome, . Let's play a bit of chess."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        platform_srand(c.seed);
        EXPECT_STREQ(greeting_compose(c.name), c.greeting);
    }
}

TEST(GreetingCompose, UsesExactlyFourDraws) {
    platform_srand(77);
    (void)greeting_compose("Dora");
    const int after_greeting = platform_rand();
    platform_srand(77);
    for (int i = 0; i < 4; ++i) {
        (void)platform_rand();
    }
    EXPECT_EQ(after_greeting, platform_rand());
}

TEST(GreetingCompose, OverlongNameIsCutAndTheGreetingStaysWithin499) {
    const std::string name(700, 'x');
    platform_srand(10691);  // every list contributes its first entry
    const std::string greeting = greeting_compose(name.c_str());
    // "Welcome, " and the name are cut at 498 characters; the remark's first character, a
    // space, is all that still fits.
    ASSERT_EQ(greeting.size(), 499u);
    EXPECT_EQ(greeting.substr(0, 9), "Welcome, ");
    EXPECT_EQ(greeting.substr(9, 489), std::string(489, 'x'));
    EXPECT_EQ(greeting.back(), ' ');
}

TEST(TimeOfDay, TwentyFourHourClockWithItsOwnAmPm) {
    struct Case {
        int         hour, minute, second;
        const char* text;
    };
    const Case cases[] = {
        {9, 5, 3, "9:05:03 AM"},    {12, 0, 0, "12:00:00 AM"}, {0, 10, 7, "0:10:07 PM"},
        {13, 45, 0, "13:45:00 PM"}, {1, 0, 0, "1:00:00 AM"},   {23, 59, 59, "23:59:59 PM"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(time_of_day_format(c.hour, c.minute, c.second), c.text);
    }
}

TEST(TimeOfDay, NowHasTheShapeOfATime) {
    const std::string text    = time_of_day_text();
    int               hour    = -1;
    int               minute  = -1;
    int               second  = -1;
    char              half[3] = {};
    ASSERT_EQ(std::sscanf(text.c_str(), "%d:%d:%d %2s", &hour, &minute, &second, half), 4) << text;
    // Formatting the parts again must give the same text.
    EXPECT_EQ(text, time_of_day_format(hour, minute, second));
    EXPECT_LE(hour, 23);
}

}  // namespace
