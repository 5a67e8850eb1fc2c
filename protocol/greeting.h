// protocol/greeting.h - the greeting of a named opponent and the time-of-day text.
#pragma once

inline constexpr int GREETING_MAX = 499;

// A pick from 1 to n for one value r of rand (0..32767): trunc(r * n / 32768) + 1, the
// product taken in float, then scaled in double.
[[nodiscard]] int greeting_pick(int r, int n);
// Composes a greeting with four random draws; returns a static buffer the next call overwrites.
char* greeting_compose(const char* opponent);
// Formats a time of day as "H:MM:SS AM" (hours 1 to 12) or "PM" (0 and 13 to 23) into the
// time-of-day buffer and returns it.
char* time_of_day_format(int hour, int minute, int second);
// The local time as "H:MM:SS AM" or "PM"; returns a static buffer the next call overwrites.
char* time_of_day_text();
