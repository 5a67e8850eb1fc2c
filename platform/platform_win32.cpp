// Operating-system services for Windows (built with MinGW-w64, 32- and 64-bit).
#include "platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

// winsock2.h before windows.h, which would pull in the old socket header.
#include <winsock2.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

namespace {

// Seconds from 1601-01-01, where FILETIME counts from, to 1970-01-01.
constexpr std::int64_t FILETIME_EPOCH_SECONDS = 11644473600;
constexpr std::int64_t FILETIME_PER_SECOND    = 10000000;  // 100 ns units

// Longest path the system hands out (with the "\\?\" prefix).
constexpr DWORD LONGEST_PATH = 32768;

// The log's claim locks the byte at 2^62 (this is its offset's upper half).
constexpr DWORD CLAIM_OFFSET_HIGH = 0x40000000;

}  // namespace

int platform_exe_path(char* buf, int size) {
    if (size <= 0)
        return 0;
    // The whole path first: GetModuleFileNameA cuts a long path in ways that differ between
    // Windows versions, and a path cut here must read as the POSIX build's cut one does.
    static char full[LONGEST_PATH];
    const DWORD got = GetModuleFileNameA(nullptr, full, LONGEST_PATH);
    if (got == 0 || got >= LONGEST_PATH) {
        buf[0] = '\0';
        return 0;
    }
    const int len = static_cast<int>(got) < size - 1 ? static_cast<int>(got) : size - 1;
    std::memcpy(buf, full, static_cast<std::size_t>(len));
    buf[len] = '\0';
    return len;
}

std::uint32_t platform_tick_ms() {
    return static_cast<std::uint32_t>(GetTickCount());
}

std::int64_t platform_time_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The time-zone calls rather than the runtime's localtime: that one reads a TZ variable in
// its own format, and a TZ of the form "Europe/Berlin" (as Wine passes it on from Unix)
// makes it fall back to UTC.
int platform_local_time(std::int64_t t, PlatformLocalTime* out) {
    if (t < 0)
        return -1;
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(t + FILETIME_EPOCH_SECONDS) * FILETIME_PER_SECOND;
    FILETIME   file_time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (FileTimeToSystemTime(&file_time, &utc) == 0 ||
        SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) == 0)
        return -1;
    *out = PlatformLocalTime{local.wYear, local.wMonth - 1, local.wDay,   local.wDayOfWeek,
                             local.wHour, local.wMinute,    local.wSecond};
    return 0;
}

void platform_sleep_ms(int ms) {
    if (ms > 0)
        Sleep(static_cast<DWORD>(ms));
}

int platform_socket_init() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 0), &data) == 0 ? 0 : -1;
}

int platform_console_init() {
    // Nothing to prepare: a write to a closed pipe fails without a signal, and standard
    // output is a text stream, so every line goes out with CR LF.
    return 0;
}

int platform_thread_start(void (*body)(void*), void* arg) {
    // The runtime's own thread start, so the thread may use the runtime freely; its handle
    // is closed by the runtime when the thread ends.
    return _beginthread(body, 0, arg) == static_cast<std::uintptr_t>(-1) ? -1 : 0;
}

int platform_file_claim(const char* path) {
    // Every sharing allowed: the entries are written through handles of their own, and
    // readers (and a deletion, as on Linux) must not be shut out.
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    // The claim is a lock on one byte far beyond any end the log reaches: a Windows lock bars
    // every other handle from the bytes it covers, this process's own entry writes included.
    OVERLAPPED claimed_byte{};
    claimed_byte.OffsetHigh = CLAIM_OFFSET_HIGH;
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &claimed_byte) == 0 &&
        GetLastError() == ERROR_LOCK_VIOLATION) {
        CloseHandle(file);
        return PLATFORM_FILE_TAKEN;
    }
    // A file system without locks logs as before, unclaimed. The handle is at the start of
    // the file, where it ends now.
    SetEndOfFile(file);
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY);
    if (fd < 0)
        CloseHandle(file);
    return fd < 0 ? -1 : fd;
}

int platform_file_append_line(const char* path, const char* text) {
    // A text stream writes "\n" as CR LF; the stream's buffer holds the entry until the
    // close, which writes it in one go.
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr)
        return -1;
    std::fputs(text, file);
    std::fputc('\n', file);
    std::fclose(file);
    return 0;
}

// The handle is read directly: the runtime's text mode would take CR LF apart and a 0x1A
// byte for the end of input. A pipe ends with ERROR_BROKEN_PIPE on Windows and with a read
// of 0 bytes under Wine: both are the end of input.
int platform_read(int fd, char* buf, int size) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD        got    = 0;
    if (handle == INVALID_HANDLE_VALUE ||
        ReadFile(handle, buf, static_cast<DWORD>(size), &got, nullptr) == 0)
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    return static_cast<int>(got);
}

int platform_pipe(int fds[2]) {
    return _pipe(fds, 65536, _O_BINARY | _O_NOINHERIT) == 0 ? 0 : -1;
}

int platform_write(int fd, const char* buf, int size) {
    return _write(fd, buf, static_cast<unsigned>(size));
}

void platform_close(int fd) {
    _close(fd);
}
