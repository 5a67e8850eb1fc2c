// platform/platform.h - every operating-system service the engine uses, and nothing else
// includes an operating-system header.
#pragma once

#include <cstdint>

// Full path of the running executable into buf (at most size-1 characters, always
// terminated): its length, or 0 when the path is unavailable.
int platform_exe_path(char* buf, int size);

// The runtime's 15-bit pseudo-random generator, the same on every system:
// state = state * 214013 + 2531011 (mod 2^32); rand = (state >> 16) & 0x7FFF.
void              platform_srand(std::uint32_t seed);
[[nodiscard]] int platform_rand();  // 0..32767

// Millisecond tick count, 32 bits, wrapping like GetTickCount.
[[nodiscard]] std::uint32_t platform_tick_ms();
// Calendar time in whole seconds.
[[nodiscard]] std::int64_t platform_time_seconds();
// asctime text of the local time at calendar second t ("Tue Dec 15 16:38:42 2026\n");
// returns a static buffer the next call overwrites.
const char* platform_asctime(std::int64_t t);
// Local hour, minute and second at calendar second t.
void platform_local_hms(std::int64_t t, int* hour, int* minute, int* second);

// Sleeps about ms milliseconds.
void platform_sleep_ms(int ms);

// Prepares the console streams: a closed standard output no longer ends the process
// (writes to it just fail). 0 on success, -1 on failure.
[[nodiscard]] int platform_console_init();
// Starts a detached thread running body(arg): 0, or -1 when it cannot be started.
[[nodiscard]] int platform_thread_start(void (*body)(void*), void* arg);
// Creates or empties the file at path: 0, or -1 when it cannot be opened.
int platform_file_empty(const char* path);
// Appends text and a line end to the file at path (created when missing) with one open,
// one write and one close: 0, or -1 when it cannot be opened.
int platform_file_append_line(const char* path, const char* text);
// File descriptor of standard input.
inline constexpr int PLATFORM_STDIN_FD = 0;
// Blocking read of up to size bytes from fd: the count read, 0 at end of input, -1 on error.
[[nodiscard]] int platform_read(int fd, char* buf, int size);
