// Operating-system services for POSIX systems (Linux).
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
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
