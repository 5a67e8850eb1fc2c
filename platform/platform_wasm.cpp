// Operating-system services for WebAssembly (emscripten): the engine in a browser's Web
// Worker, or a program under node. main() runs on a thread of its own (a worker sharing the
// memory), so the JavaScript thread that loaded the program stays free to take messages.
//
// Standard input is a byte pipe that JavaScript fills (platform_wasm.js): each message
// posted to the worker, or each block node reads from its standard input, is written to it
// by platform_message_in, so the input channel's reader thread blocks in platform_read on
// the pipe as it blocks in read() elsewhere. Standard output is the runtime's: each line
// written there is printed, or posted as a message, whole. The pipes that platform_pipe opens
// are byte pipes of the same kind; every other descriptor is a file of the runtime's.
#include "platform/platform.h"
#include "platform/platform_unix.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One pipe in memory: a reader blocks until bytes come or the writing end is closed. A
// write never blocks (the pipe grows), and fails once the reading end is closed.
struct BytePipe {
    std::mutex              lock;
    std::condition_variable changed;
    std::deque<char>        bytes;
    bool                    reader_open = false;
    bool                    writer_open = false;
};

// The pipes' descriptors lie far above the runtime's own: slot i reads at PIPE_FD_BASE + 2i
// and writes at PIPE_FD_BASE + 2i + 1. Slot 0 is standard input, read at PLATFORM_STDIN_FD
// and written by JavaScript.
constexpr int PIPE_FD_BASE = 1 << 24;
constexpr int PIPE_SLOTS   = 64;
constexpr int STDIN_SLOT   = 0;

struct PipeTable {
    std::mutex lock;  // guards the open flags of every slot against platform_pipe's search
    BytePipe   slots[PIPE_SLOTS];
};

// Never destroyed: a reader may still be blocked in its read when the process ends.
PipeTable& pipes() {
    static PipeTable* const table = [] {
        auto* fresh                          = new PipeTable;
        fresh->slots[STDIN_SLOT].reader_open = true;
        fresh->slots[STDIN_SLOT].writer_open = true;
        return fresh;
    }();
    return *table;
}

// The slot behind a pipe descriptor, or nullptr for any other descriptor; *writing tells
// which end it is.
BytePipe* pipe_of(int fd, bool* writing) {
    if (fd == PLATFORM_STDIN_FD) {
        *writing = false;
        return &pipes().slots[STDIN_SLOT];
    }
    const int index = fd - PIPE_FD_BASE;
    if (index < 0 || index >= 2 * PIPE_SLOTS)
        return nullptr;
    *writing = index % 2 == 1;
    return &pipes().slots[index / 2];
}

int pipe_read(BytePipe& pipe, char* buf, int size) {
    std::unique_lock<std::mutex> hold(pipe.lock);
    pipe.changed.wait(hold, [&pipe] { return !pipe.bytes.empty() || !pipe.writer_open; });
    const int got = std::min(size, static_cast<int>(pipe.bytes.size()));
    std::copy_n(pipe.bytes.begin(), got, buf);
    pipe.bytes.erase(pipe.bytes.begin(), pipe.bytes.begin() + got);
    return got;
}

int pipe_write(BytePipe& pipe, const char* buf, int size) {
    {
        const std::lock_guard<std::mutex> hold(pipe.lock);
        if (!pipe.reader_open)
            return -1;
        pipe.bytes.insert(pipe.bytes.end(), buf, buf + size);
    }
    pipe.changed.notify_all();
    return size;
}

void pipe_close_end(BytePipe& pipe, bool writing) {
    const std::lock_guard<std::mutex> table_hold(pipes().lock);
    {
        const std::lock_guard<std::mutex> hold(pipe.lock);
        (writing ? pipe.writer_open : pipe.reader_open) = false;
        if (!pipe.reader_open)
            pipe.bytes.clear();
    }
    pipe.changed.notify_all();
}

// The log's claims. The runtime has no file locks (flock does nothing), and every copy of
// the engine that can reach a file system of its own is a process of its own: the claims are
// kept per process, which keeps a second claim of this run's log out.
struct Claim {
    int         fd = -1;
    std::string path;
};
constexpr int CLAIMS_MAX = 16;

struct ClaimTable {
    std::mutex lock;
    Claim      held[CLAIMS_MAX];
};

ClaimTable& claims() {
    static ClaimTable* const table = new ClaimTable;
    return *table;
}

// Claims path for fd: false when another descriptor holds it or the table is full.
bool claim_take(const char* path, int fd) {
    ClaimTable&                       table = claims();
    const std::lock_guard<std::mutex> hold(table.lock);
    Claim*                            free_claim = nullptr;
    for (Claim& c : table.held) {
        if (c.fd >= 0 && c.path == path)
            return false;
        if (c.fd < 0 && free_claim == nullptr)
            free_claim = &c;
    }
    if (free_claim == nullptr)
        return false;
    *free_claim = Claim{fd, path};
    return true;
}

void claim_release(int fd) {
    ClaimTable&                       table = claims();
    const std::lock_guard<std::mutex> hold(table.lock);
    for (Claim& c : table.held) {
        if (c.fd == fd)
            c = Claim{};
    }
}

// The time of day in whole seconds, as a thread of its own reads it from the runtime's clock
// every SECONDS_REFRESH_MS. The search asks for the time at every node that polls, and
// each call into JavaScript's clock costs as much as a node's own work.
constexpr int             SECONDS_REFRESH_MS = 20;
std::atomic<std::int64_t> seconds_now{0};

void keep_seconds(void*) {
    for (;;) {
        seconds_now.store(static_cast<std::int64_t>(std::time(nullptr)), std::memory_order_relaxed);
        platform_sleep_ms(SECONDS_REFRESH_MS);
    }
}

}  // namespace

// Called by JavaScript on its own thread: size bytes for standard input.
extern "C" EMSCRIPTEN_KEEPALIVE void platform_message_in(const char* bytes, int size) {
    static_cast<void>(pipe_write(pipes().slots[STDIN_SLOT], bytes, size));
}

// Called by JavaScript when its source of input has ended (node's standard input closed).
extern "C" EMSCRIPTEN_KEEPALIVE void platform_message_end() {
    pipe_close_end(pipes().slots[STDIN_SLOT], true);
}

// Under node, the path of the program's script (its .js file); in a browser there is no
// file behind the program.
int platform_exe_path(char* buf, int size) {
    if (size <= 0)
        return 0;
    buf[0] = '\0';
    // The main JavaScript thread's view: process.argv there names the script. Its
    // arguments are $0 and $1, as emscripten names them.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
    MAIN_THREAD_EM_ASM(
        {
            if (typeof process == 'object' && process.argv && process.argv.length > 1)
                stringToUTF8(require('path').resolve(process.argv[1]), $0, $1);
        },
        buf, size);
#pragma clang diagnostic pop
    return static_cast<int>(std::strlen(buf));
}

std::int64_t platform_time_seconds() {
    static const bool kept = [] {
        seconds_now.store(static_cast<std::int64_t>(std::time(nullptr)));
        return platform_thread_start(keep_seconds, nullptr) == 0;
    }();
    return kept ? seconds_now.load(std::memory_order_relaxed)
                : static_cast<std::int64_t>(std::time(nullptr));
}

void platform_sleep_ms(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int platform_socket_init() {
    return 0;  // no socket layer
}

int platform_console_init() {
    return 0;  // output goes to JavaScript, which has no broken pipes to signal
}

bool platform_file_lock_taken(const char* path, int fd) {
    return !claim_take(path, fd);
}

int platform_read(int fd, char* buf, int size) {
    bool            writing = false;
    BytePipe* const pipe    = pipe_of(fd, &writing);
    if (pipe != nullptr)
        return writing ? -1 : pipe_read(*pipe, buf, size);
    return platform_fd_read(fd, buf, size);
}

int platform_pipe(int fds[2]) {
    PipeTable&                        table = pipes();
    const std::lock_guard<std::mutex> hold(table.lock);
    for (int slot = STDIN_SLOT + 1; slot < PIPE_SLOTS; ++slot) {
        BytePipe&                         pipe = table.slots[slot];
        const std::lock_guard<std::mutex> pipe_hold(pipe.lock);
        if (pipe.reader_open || pipe.writer_open)
            continue;
        pipe.reader_open = true;
        pipe.writer_open = true;
        fds[0]           = PIPE_FD_BASE + 2 * slot;
        fds[1]           = PIPE_FD_BASE + 2 * slot + 1;
        return 0;
    }
    return -1;
}

int platform_write(int fd, const char* buf, int size) {
    bool            writing = false;
    BytePipe* const pipe    = pipe_of(fd, &writing);
    if (pipe != nullptr)
        return writing ? pipe_write(*pipe, buf, size) : -1;
    for (;;) {
        const ssize_t put = write(fd, buf, static_cast<std::size_t>(size));
        if (put >= 0 || errno != EINTR)
            return static_cast<int>(put);
    }
}

void platform_close(int fd) {
    bool            writing = false;
    BytePipe* const pipe    = pipe_of(fd, &writing);
    if (pipe != nullptr) {
        pipe_close_end(*pipe, writing);
        return;
    }
    claim_release(fd);
    close(fd);
}
