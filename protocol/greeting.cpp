// protocol/greeting.cpp - the greeting of a named opponent and the time-of-day text.
#include "protocol/greeting.h"

#include <cstdio>

#include "frontend/str.h"
#include "platform/platform.h"

namespace {

// Picks phrases at random to build a greeting and formats times of day, each result in its own
// static buffer. greeting_compose starts with a form holding the opponent's name, then appends an
// optional remark, an invitation and an optional closing. Its choices run from platform_rand
// through greeting_pick and count from 1, hence the - 1 at each table lookup.
constexpr int TIME_OF_DAY_MAX = 11;

char greeting_buffer[GREETING_MAX + 1];
// The longest time, such as "23:59:59 PM", fills all 11 characters; the extra byte holds the
// terminator.
char time_of_day_buffer[TIME_OF_DAY_MAX + 1];

// clang-format off
constexpr const char* greeting_forms[] = {
    "Welcome, %s.",
    "Hi, %s.",
    "Hello %s.",
    "Hi %s, dear chess player.",
    "Hello %s, chessmate.",
    "Welcome %s, my friend.",
    "Hello, dear chess player %s.",
    "Hi and welcome, %s.",
    "Oh hi, %s.",
    "Welcome %s, nice to meet you.",
    "Pleased to meet you, %s.",
    "Nice to meet you %s!",
    "Hey %s, pleased to meet you.",
    "Ohhh hello %s!",
    "Oh hey, nice to meet you %s!",
};
// Drawn from 12: picks beyond the list add no remark.
constexpr int REMARK_DRAW = 12;
// Five entries against 12 picks, so 6 to 12 leave the remark out. Adding an entry also makes
// remarks more frequent.
constexpr const char* remarks[] = {
    " Today seems to be a good day for chess.",
    " Daring ideas are like chessmen moved forward. They may be beaten, but they may start a "
    "winning game.",
    " Chess is not an easy game, but it is bringing your mind to a new level.",
    " I wonder whether you're more experienced than me (I am not that much, actually).",
    " I think sometimes, the pure power of calculation wins over experience. Often, it does not.",
};
constexpr const char* invitations[] = {
    "May we play an enlightening match.",
    "Enjoy your match!",
    "Let's play a bit of chess.",
    "I'm glad we may play a round of chess.",
    "I'm looking forward to an interesting match.",
    "I'm looking forward to an exciting game of chess.",
    "I'm glad we are going to enjoy a game of chess.",
    "Another game of chess shall enlighten our day.",
    "Let's play.",
    "Let's play another game of chess.",
    "Let us have another challenging match.",
};
// Drawn from 14: picks beyond the list add no closing.
constexpr int CLOSING_DRAW = 14;
// Six entries against 14 picks, so 7 to 14 add nothing.
constexpr const char* closings[] = {
    " Losing a game will rather teach us then throw us back.",
    " May the better player win!",
    " May the Force be with you.",
    " Let's play a game that will impress people and give them new insights.",
    " Did you notice that sometimes, alcohol will improve your chances rather than lower them? "
    "Sometimes I had this impression.",
    " By the way, emotionally driven games tend to be more dramatic.",
};
// clang-format on

template <typename T, int N> constexpr int count_of(T (&)[N]) {
    // N is deduced from the array, so the draws follow a table that grows; a plain pointer would
    // not compile.
    return N;
}

int random_pick(int n) {
    return greeting_pick(platform_rand(), n);
}

}  // namespace

int greeting_pick(int r, int n) {
    // Each pick covers a run of about 32768 / n values of r.
    const float scaled = static_cast<float>(r) * static_cast<float>(n);
    // With n 12, r 2730 gives 32760 / 32768, cut to 0, so pick 1; r 2731 gives 32772 / 32768, so
    // pick 2. For the small n used here, r 32767 stays just below n before the + 1.
    return static_cast<int>(static_cast<double>(scaled) * (1.0 / 32768.0)) + 1;
}

// opponent must be a terminated string. It is an argument, not part of the format, so a percent
// sign in it is copied as it stands, and a long name is cut.
char* greeting_compose(const char* opponent) {
    const int form = random_pick(count_of(greeting_forms));
    // The form is formatted with at most 498 characters; the appends may use all 499.
    std::snprintf(greeting_buffer, GREETING_MAX, greeting_forms[form - 1], opponent);
    const int remark = random_pick(REMARK_DRAW);
    if (remark <= count_of(remarks)) {
        str_append_bounded(greeting_buffer, remarks[remark - 1], GREETING_MAX);
    }
    // Invitations carry no leading blank, unlike remarks and closings, so it is added here.
    str_append_bounded(greeting_buffer, " ", GREETING_MAX);
    const int invitation = random_pick(count_of(invitations));
    str_append_bounded(greeting_buffer, invitations[invitation - 1], GREETING_MAX);
    const int closing = random_pick(CLOSING_DRAW);
    if (closing <= count_of(closings)) {
        str_append_bounded(greeting_buffer, closings[closing - 1], GREETING_MAX);
    }
    return greeting_buffer;
}

char* time_of_day_format(int hour, int minute, int second) {
    // The hour stays on the 24-hour clock; AM covers 1 to 12 only.
    const char* half = hour >= 1 && hour <= 12 ? "AM" : "PM";
    // Only minutes and seconds are padded: 9, 5, 7 gives "9:05:07 AM".
    std::snprintf(time_of_day_buffer, sizeof time_of_day_buffer, "%d:%02d:%02d %s", hour, minute,
                  second, half);
    return time_of_day_buffer;
}

char* time_of_day_text() {
    int hour   = 0;
    int minute = 0;
    int second = 0;
    platform_local_hms(platform_time_seconds(), &hour, &minute, &second);
    return time_of_day_format(hour, minute, second);
}
