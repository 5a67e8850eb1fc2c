// platform/platform.h - every operating-system service the engine uses, and nothing else
// includes an operating-system header. One implementation per system (platform_posix.cpp,
// platform_win32.cpp); platform.cpp holds what is the same everywhere.
#pragma once

#include <cstdint>

// Full path of the running executable into buf (at most size-1 characters, always
// terminated; a longer path is cut to its first size-1): its length, or 0 when the path is
// unavailable.
int platform_exe_path(char* buf, int size);

// The runtime's 15-bit pseudo-random generator, the same on every system:
// state = state * 214013 + 2531011 (mod 2^32); rand = (state >> 16) & 0x7FFF.
void              platform_srand(std::uint32_t seed);
[[nodiscard]] int platform_rand();  // 0..32767

// Millisecond tick count, 32 bits, wrapping like GetTickCount.
[[nodiscard]] std::uint32_t platform_tick_ms();
// Calendar time in whole seconds.
[[nodiscard]] std::int64_t platform_time_seconds();

// The local time's fields at a calendar second, as localtime gives them.
struct PlatformLocalTime {
    int year;     // e.g. 2026
    int month;    // 0 = January
    int day;      // 1..31
    int weekday;  // 0 = Sunday
    int hour;
    int minute;
    int second;
};
// Fills *out with the local time at calendar second t: 0, or -1 when the system cannot
// tell it.
int platform_local_time(std::int64_t t, PlatformLocalTime* out);
// asctime text of the local time at calendar second t ("Tue Dec 15 16:38:42 2026\n");
// returns a static buffer the next call overwrites.
const char* platform_asctime(std::int64_t t);
// Local hour, minute and second at calendar second t.
void platform_local_hms(std::int64_t t, int* hour, int* minute, int* second);

// Sleeps about ms milliseconds.
void platform_sleep_ms(int ms);

// Starts the system's socket layer where it has one (Windows Sockets 2.0); nothing to do
// elsewhere: 0, or -1 when it cannot start.
[[nodiscard]] int platform_socket_init();
// Prepares the console streams: a closed standard output no longer ends the process
// (writes to it just fail). 0 on success, -1 on failure.
[[nodiscard]] int platform_console_init();
// Starts a detached thread running body(arg): 0, or -1 when it cannot be started.
[[nodiscard]] int platform_thread_start(void (*body)(void*), void* arg);

// The log file, written as text: each line ends as the system's text files end lines (CR LF
// on Windows).
//
// A log is claimed by one running program at a time, so that a second copy of the engine
// started from the same folder neither empties nor writes into the first one's log. Opens
// the file at path (created when missing) and claims it: when no other process holds the
// claim, empties the file and returns a descriptor that holds the claim until
// platform_close (or the end of the process); the file itself is still written by path.
// PLATFORM_FILE_TAKEN when another process holds the claim (the file is left as it is), -1
// when the file cannot be opened.
inline constexpr int PLATFORM_FILE_TAKEN = -2;
[[nodiscard]] int    platform_file_claim(const char* path);
// Appends text and a line end to the file at path (created when missing) with one open,
// one write and one close: 0, or -1 when it cannot be opened.
int platform_file_append_line(const char* path, const char* text);

// File descriptor of standard input.
inline constexpr int PLATFORM_STDIN_FD = 0;
// Blocking read of up to size bytes from fd, byte for byte (no line-end or end-of-file
// character is interpreted): the count read, 0 at end of input (a broken pipe included),
// -1 on error.
[[nodiscard]] int platform_read(int fd, char* buf, int size);
// Opens a pipe of two binary file descriptors, fds[0] to read and fds[1] to write; neither
// is inherited by child processes: 0, or -1 when it cannot be opened.
[[nodiscard]] int platform_pipe(int fds[2]);
// Writes up to size bytes to fd: the count written, or -1 on error.
[[nodiscard]] int platform_write(int fd, const char* buf, int size);
// Closes fd.
void platform_close(int fd);
