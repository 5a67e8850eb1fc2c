// Operating-system services that POSIX systems and emscripten's POSIX layer provide alike:
// threads, the monotonic clock, the local time, and the log file's claim and append. The time
// of day itself is the system's own (platform_posix.cpp, platform_wasm.cpp).
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/platform_unix.h"

namespace {

struct ThreadStart {
    void (*body)(void*);
    void* arg;
};

void* thread_trampoline(void* raw) {
    const ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    start.body(start.arg);
    return nullptr;
}

}  // namespace

std::uint32_t platform_tick_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec / 1000000);
    return static_cast<std::uint32_t>(ms);
}

int platform_local_time(std::int64_t t, PlatformLocalTime* out) {
    const std::time_t when = static_cast<std::time_t>(t);
    std::tm           parts{};
    if (localtime_r(&when, &parts) == nullptr)
        return -1;
    *out = PlatformLocalTime{1900 + parts.tm_year, parts.tm_mon, parts.tm_mday, parts.tm_wday,
                             parts.tm_hour,        parts.tm_min, parts.tm_sec};
    return 0;
}

int platform_thread_start(void (*body)(void*), void* arg) {
    auto*          start = new ThreadStart{body, arg};
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete start;
        return -1;
    }
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, thread_trampoline, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        return -1;
    }
    return 0;
}

int platform_file_claim(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (platform_file_lock_taken(path, fd)) {
        close(fd);
        return PLATFORM_FILE_TAKEN;
    }
    // A file that cannot be cut (a device) is written as it is.
    const int cut = ftruncate(fd, 0);
    static_cast<void>(cut);
    return fd;
}

int platform_file_append_line(const char* path, const char* text) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    char  line_end[] = "\n";
    iovec parts[2]   = {{const_cast<char*>(text), std::strlen(text)}, {line_end, 1}};
    // One write keeps the entry whole; a failed write is ignored like any log error.
    const ssize_t written = writev(fd, parts, 2);
    static_cast<void>(written);
    close(fd);
    return 0;
}

int platform_fd_read(int fd, char* buf, int size) {
    for (;;) {
        const ssize_t got = read(fd, buf, static_cast<std::size_t>(size));
        if (got >= 0)
            return static_cast<int>(got);
        if (errno != EINTR)
            return -1;
    }
}
