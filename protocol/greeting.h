// protocol/greeting.h - the greeting of a named opponent and the time-of-day text.
#pragma once

inline constexpr int GREETING_MAX = 499;

// Composes a greeting with four random draws; returns a static buffer the next call overwrites.
char* greeting_compose(const char* opponent);
// The local time as "H:MM:SS AM" or "PM"; returns a static buffer the next call overwrites.
char* time_of_day_text();
