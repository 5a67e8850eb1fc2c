// The console input channel. One long-lived reader thread reads standard input in blocks
// into a ring; the poller (the main loop, or the search between nodes) takes what has
// arrived and hands out the first complete line. The reader blocks in its read, the
// poller never waits longer than it asked to.
#include "frontend/input.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "frontend/str.h"
#include "platform/platform.h"

namespace {

constexpr int  RING_SIZE  = 1 << 16;
constexpr int  READ_BLOCK = 4096;
constexpr auto IDLE_WAIT  = std::chrono::milliseconds(50);

// Shared between the reader and the poller; every field is guarded by lock.
struct Channel {
    std::mutex              lock;
    std::condition_variable arrived;  // bytes or the end of input came in
    std::condition_variable drained;  // the poller made room in the ring
    char                    ring[RING_SIZE];
    int                     head           = 0;      // index of the oldest byte held
    int                     count          = 0;      // bytes held
    bool                    ended          = false;  // no more bytes will come
    bool                    reader_running = false;  // a reader thread exists
    bool                    closing        = false;  // the reader is to stop (tests)
    int                     fd             = PLATFORM_STDIN_FD;
    // Set whenever the ring holds bytes or the input has ended, so that the search's
    // polls can see that nothing came without taking the lock.
    std::atomic<bool> news{false};
};

// Never destroyed: a reader may still be blocked in its read when the process ends.
Channel& channel() {
    static Channel* const shared = new Channel;
    return *shared;
}

// Poller-only state: the line being collected and the line last handed out.
char input_queue[INPUT_LINE_MAX + 1];
int  queue_len = 0;
char input_line[INPUT_LINE_MAX + 1];
bool reader_started = false;

void input_reader_thread(void* raw) {
    Channel& ch = *static_cast<Channel*>(raw);
    int      fd;
    {
        const std::lock_guard<std::mutex> hold(ch.lock);
        fd = ch.fd;
    }
    char block[READ_BLOCK];
    bool stop = false;
    while (!stop) {
        const int                    got = platform_read(fd, block, READ_BLOCK);
        std::unique_lock<std::mutex> hold(ch.lock);
        if (got <= 0)
            break;  // end of input; a read error counts the same
        int done = 0;
        while (done < got) {
            ch.drained.wait(hold, [&ch] { return ch.count < RING_SIZE || ch.closing; });
            if (ch.closing) {
                stop = true;
                break;
            }
            while (done < got && ch.count < RING_SIZE) {
                ch.ring[(ch.head + ch.count) % RING_SIZE] = block[done++];
                ++ch.count;
            }
            ch.news.store(true, std::memory_order_release);
            // Wake the poller without the lock held, so it need not wait for it.
            hold.unlock();
            ch.arrived.notify_all();
            hold.lock();
        }
    }
    const std::lock_guard<std::mutex> hold(ch.lock);
    ch.ended          = true;
    ch.reader_running = false;
    ch.news.store(true, std::memory_order_release);
    ch.arrived.notify_all();
}

// A reader that cannot be started counts as the end of input.
void start_reader(Channel& ch) {
    reader_started = true;
    {
        const std::lock_guard<std::mutex> hold(ch.lock);
        ch.reader_running = true;
    }
    if (platform_thread_start(input_reader_thread, &ch) == 0)
        return;
    const std::lock_guard<std::mutex> hold(ch.lock);
    ch.reader_running = false;
    ch.ended          = true;
    ch.news.store(true, std::memory_order_release);
}

// Takes bytes from the ring (lock held) until a line is complete; then input_line holds
// it and the result is true. Characters past the line limit are dropped up to the line
// end, NUL bytes are dropped, and an empty line (LF or CR LF alone) is skipped.
bool take_line(Channel& ch) {
    bool      complete = false;
    const int before   = ch.count;
    while (!complete && ch.count > 0) {
        const char c = ch.ring[ch.head];
        ch.head      = (ch.head + 1) % RING_SIZE;
        --ch.count;
        if (c == '\n') {
            const bool bare = queue_len == 0 || (queue_len == 1 && input_queue[0] == '\r');
            if (!bare) {
                std::memcpy(input_line, input_queue, static_cast<std::size_t>(queue_len) + 1);
                str_trim_right(input_line);
                complete = true;
            }
            queue_len      = 0;
            input_queue[0] = '\0';
        } else if (c != '\0' && queue_len < INPUT_LINE_MAX) {
            input_queue[queue_len++] = c;
            input_queue[queue_len]   = '\0';
        }
    }
    if (ch.count < before)
        ch.drained.notify_all();
    ch.news.store(ch.count > 0 || ch.ended, std::memory_order_relaxed);
    return complete;
}

}  // namespace

int input_channel_init() {
    if (platform_socket_init() != 0)
        return -1;
    return platform_console_init();
}

int input_poll_line(char** out, int wait) {
    Channel& ch = channel();
    if (!reader_started)
        start_reader(ch);
    if (wait == 0 && !ch.news.load(std::memory_order_acquire))
        return -1;
    const auto                   deadline = std::chrono::steady_clock::now() + IDLE_WAIT;
    std::unique_lock<std::mutex> hold(ch.lock);
    for (;;) {
        if (take_line(ch)) {
            *out = input_line;
            return 1;
        }
        // A last line without a line end is never handed out.
        if (ch.ended)
            return 0;
        if (wait == 0)
            return -1;
        const bool woke =
            ch.arrived.wait_until(hold, deadline, [&ch] { return ch.count > 0 || ch.ended; });
        if (!woke)
            return -1;
    }
}

void input_channel_use_fd(int fd) {
    Channel&                     ch = channel();
    std::unique_lock<std::mutex> hold(ch.lock);
    ch.closing = true;
    ch.drained.notify_all();
    ch.arrived.wait(hold, [&ch] { return !ch.reader_running; });
    ch.head    = 0;
    ch.count   = 0;
    ch.ended   = false;
    ch.closing = false;
    ch.fd      = fd;
    ch.news.store(false, std::memory_order_relaxed);
    queue_len      = 0;
    input_queue[0] = '\0';
    input_line[0]  = '\0';
    reader_started = false;
}
