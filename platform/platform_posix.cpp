// Operating-system services for POSIX systems (Linux).
#include "platform/platform.h"
#include "platform/platform_unix.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

std::int64_t platform_time_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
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

bool platform_file_lock_taken(const char*, int fd) {
    // flock, not fcntl's record locks: those would be given up by the close that ends every
    // log entry, as they belong to the process and the file rather than to this descriptor. A
    // file system without locks logs as before, unclaimed.
    return flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

int platform_read(int fd, char* buf, int size) {
    return platform_fd_read(fd, buf, size);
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
