// Operating-system services that POSIX systems and emscripten's POSIX layer provide alike:
// threads, the monotonic clock and the local time. The time of day itself is the system's
// own (platform_posix.cpp, platform_wasm.cpp).
#include "platform/platform.h"

#include <ctime>

#include <pthread.h>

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
