// frontend/input.h - the console input channel: whole lines from standard input, never blocking.
#pragma once

inline constexpr int INPUT_LINE_MAX = 1026;

// Starts the channel and the system's socket layer where it has one: 0, or -1 when either
// cannot start.
[[nodiscard]] int input_channel_init();
// 1: *out holds a complete line (trailing blanks, tabs, CR, LF removed); -1: none yet
// (with wait 1, after at most about 50 ms); 0: standard input has ended.
[[nodiscard]] int input_poll_line(char** out, int wait);

// For tests: once the current reader has met its end of input (close the writing end of
// its pipe first), starts the channel afresh on fd, with nothing received yet.
void input_channel_use_fd(int fd);
