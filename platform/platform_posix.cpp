// Operating-system services for POSIX systems (Linux).
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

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

int platform_exe_path(char* buf, int size) {
    if (size <= 0)
        return 0;
    const ssize_t got = readlink("/proc/self/exe", buf, static_cast<std::size_t>(size - 1));
    if (got <= 0) {
        buf[0] = '\0';
        return 0;
    }
    buf[got] = '\0';
    return static_cast<int>(got);
}

std::uint32_t platform_tick_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec / 1000000);
    return static_cast<std::uint32_t>(ms);
}

std::int64_t platform_time_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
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

void platform_sleep_ms(int ms) {
    if (ms <= 0)
        return;
    timespec rest{};
    rest.tv_sec  = ms / 1000;
    rest.tv_nsec = (ms % 1000) * 1000000;
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

int platform_socket_init() {
    return 0;  // no socket layer needs starting here
}

int platform_console_init() {
    return std::signal(SIGPIPE, SIG_IGN) == SIG_ERR ? -1 : 0;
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
    // flock, not fcntl's record locks: those would be given up by the close that ends every
    // log entry, as they belong to the process and the file rather than to this descriptor.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        return PLATFORM_FILE_TAKEN;
    }
    // A file system without locks logs as before, unclaimed. A file that cannot be cut (a
    // device) is written as it is.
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

int platform_read(int fd, char* buf, int size) {
    for (;;) {
        const ssize_t got = read(fd, buf, static_cast<std::size_t>(size));
        if (got >= 0)
            return static_cast<int>(got);
        if (errno != EINTR)
            return -1;
    }
}

int platform_pipe(int fds[2]) {
    return pipe2(fds, O_CLOEXEC) == 0 ? 0 : -1;
}

int platform_write(int fd, const char* buf, int size) {
    for (;;) {
        const ssize_t put = write(fd, buf, static_cast<std::size_t>(size));
        if (put >= 0 || errno != EINTR)
            return static_cast<int>(put);
    }
}

void platform_close(int fd) {
    close(fd);
}
