// tools/bench_ping.cpp - the ping command: the engine program behind pipes, as a front end runs
// it; the round trip from writing "ping N" to reading "pong N" while it waits and while it
// thinks, and the engine's peak memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/bench.h"
#include "tools/bench_args.h"
#include "tools/engine_pipe.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int REPLY_MS              = 10000;  // an engine silent for this long has failed
constexpr int DEFAULT_IDLE_COUNT    = 1000;
constexpr int DEFAULT_THINK_COUNT   = 200;
constexpr int THINK_PING_SPACING_MS = 2;

struct PingArgs {
    std::string engine;  // empty: the quorvanel beside this program
    int         idle_count  = DEFAULT_IDLE_COUNT;
    int         think_count = DEFAULT_THINK_COUNT;
};

int usage_error(const char* what) {
    std::fprintf(stderr, "ping: %s (usage: ping [--engine PATH] [--count N] [--think-count N])\n",
                 what);
    return 2;
}

// A count of pings: 1 to a million.
bool parse_count(const char* text, int* count) {
    long long value = 0;
    if (!bench_parse_number(text, 1, 1000000, &value))
        return false;
    *count = static_cast<int>(value);
    return true;
}

bool parse_args(int argc, char** argv, PingArgs* args, const char** error) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--engine") == 0 && i + 1 < argc) {
            args->engine = argv[++i];
        } else if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            if (!parse_count(argv[++i], &args->idle_count))
                return *error = "bad count", false;
        } else if (std::strcmp(argv[i], "--think-count") == 0 && i + 1 < argc) {
            if (!parse_count(argv[++i], &args->think_count))
                return *error = "bad think count", false;
        } else {
            return *error = "bad argument", false;
        }
    }
    return true;
}

bool send(EnginePipe* engine, const std::string& text) {
    return engine_pipe_write(engine, text, REPLY_MS) == 0;
}

// Reads lines until one equal to wanted (true) or one that begins with stop_prefix (false, and
// *stopped set), or until the engine falls silent (false).
bool read_until(EnginePipe* engine, const std::string& wanted, const char* stop_prefix = nullptr,
                bool* stopped = nullptr) {
    std::string line;
    while (engine_pipe_read_line(engine, &line, REPLY_MS) == 0) {
        if (line == wanted)
            return true;
        if (stop_prefix != nullptr && line.rfind(stop_prefix, 0) == 0) {
            *stopped = true;
            return false;
        }
    }
    return false;
}

bool read_until_prefix(EnginePipe* engine, const char* prefix) {
    std::string line;
    while (engine_pipe_read_line(engine, &line, REPLY_MS) == 0) {
        if (line.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One round trip in milliseconds, or a negative value when the pong did not come (*stopped
// when the engine sent its move first).
double ping_round_trip(EnginePipe* engine, int n, bool* stopped) {
    const std::string text  = std::to_string(n);
    const auto        start = Clock::now();
    if (!send(engine, "ping " + text + "\n"))
        return -1.0;
    if (!read_until(engine, "pong " + text, "move ", stopped))
        return -1.0;
    return ms_since(start);
}

void print_figures(const char* what, std::vector<double> ms, const char* target) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n      = ms.size();
    const double      median = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2.0;
    const std::size_t p90    = (n * 9 + 9) / 10 - 1;  // the smallest at or above 90 %
    std::printf("%-9s %6zu pings  median %.4f ms  p90 %.4f ms  max %.4f ms  (target: %s)\n", what,
                n, median, ms[p90], ms.back(), target);
}

bool handshake(EnginePipe* engine) {
    return send(engine, "xboard\nprotover 2\n") && read_until(engine, "feature done=1") &&
           send(engine, "accepted usermove\naccepted colors\nnew\n");
}

// The third search of a game may go to depth 12: the first two ("go" in force mode, taken
// back) only count. A clock of an hour caps the third at 30 seconds. Returns once its depth-4
// line is out, so the engine thinks in the iteration of depth 5 or deeper, where it polls.
bool start_long_search(EnginePipe* engine) {
    return send(engine, "time 360000\nforce\ngo\n") && read_until_prefix(engine, "move ") &&
           send(engine, "force\nundo\ngo\n") && read_until_prefix(engine, "move ") &&
           send(engine, "force\nundo\npost\ngo\n") && read_until_prefix(engine, "4 ");
}

// The engine's peak resident memory in kB (VmHWM), or -1 when it cannot be read.
long peak_memory_kb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string   line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

int engine_failed(EnginePipe* engine, const char* what) {
    std::fprintf(stderr, "ping: the engine %s\n", what);
    engine_pipe_stop(engine);
    return 1;
}

}  // namespace

int bench_ping_main(int argc, char** argv) {
    PingArgs    args;
    const char* error = nullptr;
    if (!parse_args(argc, argv, &args, &error))
        return usage_error(error);
    if (args.engine.empty())
        args.engine = bench_engine_beside();

    EnginePipe engine;
    if (engine_pipe_start(&engine, args.engine, {"-s"}, "", "") != 0)
        return usage_error(("cannot start " + args.engine).c_str());
    std::printf("engine: %s\n", args.engine.c_str());
    bool stopped = false;
    if (!handshake(&engine) || ping_round_trip(&engine, 0, &stopped) < 0.0)
        return engine_failed(&engine, "did not complete the handshake");

    std::vector<double> idle;
    for (int i = 1; i <= args.idle_count; ++i) {
        const double ms = ping_round_trip(&engine, i, &stopped);
        if (ms < 0.0)
            return engine_failed(&engine, "did not answer a ping while waiting");
        idle.push_back(ms);
    }
    print_figures("idle:", idle, "median <= 0.1 ms");

    if (!start_long_search(&engine))
        return engine_failed(&engine, "did not start its third search");
    std::vector<double> thinking;
    for (int i = 1; i <= args.think_count && !stopped; ++i) {
        const double ms = ping_round_trip(&engine, args.idle_count + i, &stopped);
        if (ms >= 0.0)
            thinking.push_back(ms);
        else if (!stopped)
            return engine_failed(&engine, "did not answer a ping while thinking");
        std::this_thread::sleep_for(std::chrono::milliseconds(THINK_PING_SPACING_MS));
    }
    if (thinking.empty())
        return engine_failed(&engine, "ended its search before the first ping");
    print_figures("thinking:", thinking, "< 1 ms");
    if (stopped)
        std::printf("thinking: the search ended by itself after %zu pings\n", thinking.size());

    if (!stopped && (!send(&engine, "?\n") || !read_until_prefix(&engine, "move ")))
        return engine_failed(&engine, "did not move after \"?\"");
    // The deepest search of the run is behind us: the peak is in.
    const long peak_kb = peak_memory_kb(engine.pid);
    if (peak_kb >= 0)
        std::printf("peak memory: %.2f MB (VmHWM)  (target: < 8 MB)\n",
                    static_cast<double>(peak_kb) / 1024.0);
    else
        std::printf("peak memory: not available\n");

    int status = -1;
    if (!send(&engine, "quit\n") || engine_pipe_wait(&engine, &status, REPLY_MS) != 0)
        return engine_failed(&engine, "did not end after \"quit\"");
    engine_pipe_stop(&engine);
    std::printf("engine exit status: %d\n", status);
    return status == 0 ? 0 : 1;
}
