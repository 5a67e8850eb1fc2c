// tools/bench_soak.cpp - the soak command: one engine program plays many complete games, both
// sides through "go", normal chess and Knightmate by turns, with a clock that keeps every
// search shallow. Every move it sends is checked with our own rules, every end of game against
// the position; its memory is read after the first game and at the end. An illegal move, a
// wrong result, a reply that does not come, a crash or memory that grows is a failure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "rules/movepool.h"
#include "tools/bench.h"
#include "tools/bench_args.h"
#include "tools/engine_pipe.h"
#include "tools/game_mirror.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int  DEFAULT_GAMES     = 300;
constexpr int  DEFAULT_MAX_PLIES = 200;
constexpr int  DEFAULT_REPLY_MS  = 60000;  // generous: a hung engine, not a slow one
constexpr long MEMORY_GROWTH_KB  = 1024;   // allowed growth from the first game to the end
constexpr char VALGRIND[]        = "/usr/bin/valgrind";
// A sanitizer build's engine holds freed memory back for a while: its growth is no leak.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool BENCH_SANITIZED = true;
#else
constexpr bool BENCH_SANITIZED = false;
#endif
// Each turn the clock is reset to five minutes with no time allotted to the move: every search
// stops at its first look at the clock, early in depth 4, and plays the depth-3 choice.
constexpr char CLOCK_LINES[] = "level 0 5 0\ntime 30000\n";

struct SoakArgs {
    std::string engine;  // empty: the quorvanel beside this program
    int         games     = DEFAULT_GAMES;
    int         max_plies = DEFAULT_MAX_PLIES;
    int         reply_ms  = DEFAULT_REPLY_MS;
    bool        valgrind  = false;
};

int usage_error(const char* what) {
    std::fprintf(stderr,
                 "soak: %s (usage: soak [--engine PATH] [--games N] [--max-plies N] "
                 "[--reply-ms N] [--valgrind])\n",
                 what);
    return 2;
}

bool parse_int(const char* text, long long low, long long high, int* out) {
    long long value = 0;
    if (!bench_parse_number(text, low, high, &value))
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool parse_args(int argc, char** argv, SoakArgs* args, const char** error) {
    for (int i = 0; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--engine") == 0 && has_value) {
            args->engine = argv[++i];
        } else if (std::strcmp(argv[i], "--games") == 0 && has_value) {
            if (!parse_int(argv[++i], 1, 1000000, &args->games))
                return *error = "bad game count", false;
        } else if (std::strcmp(argv[i], "--max-plies") == 0 && has_value) {
            if (!parse_int(argv[++i], 1, 100000, &args->max_plies))
                return *error = "bad ply cap", false;
        } else if (std::strcmp(argv[i], "--reply-ms") == 0 && has_value) {
            if (!parse_int(argv[++i], 1, 3600000, &args->reply_ms))
                return *error = "bad reply deadline", false;
        } else if (std::strcmp(argv[i], "--valgrind") == 0) {
            args->valgrind = true;
        } else {
            return *error = "bad argument", false;
        }
    }
    return true;
}

// How the games ended.
struct Tally {
    int       games_normal     = 0;
    int       games_knightmate = 0;
    long long plies            = 0;
    int       white_mates      = 0;
    int       black_mates      = 0;
    int       stalemates       = 0;
    int       resignations     = 0;
    int       capped           = 0;
};

struct Memory {
    long rss_kb = -1;  // VmRSS
    long hwm_kb = -1;  // VmHWM
};

// The engine's resident memory now and at its peak, from /proc; -1 where unreadable.
Memory memory_of(int pid) {
    Memory        memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string   line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            memory.rss_kb = std::strtol(line.c_str() + 6, nullptr, 10);
        else if (line.rfind("VmHWM:", 0) == 0)
            memory.hwm_kb = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return memory;
}

// One engine behind pipes and what is known of the current game, for the failure report.
struct Soak {
    EnginePipe  pipe;
    int         reply_ms = DEFAULT_REPLY_MS;
    int         game     = 0;
    std::string moves;  // the current game's moves, for the failure report
};

// Reports a failure with the game so far, stops the engine and gives the failing status.
int soak_failed(Soak* soak, const std::string& what) {
    std::fprintf(stderr, "soak: game %d: %s\n", soak->game + 1, what.c_str());
    if (!soak->moves.empty())
        std::fprintf(stderr, "soak: moves so far:%s\n", soak->moves.c_str());
    engine_pipe_stop(&soak->pipe);
    return 1;
}

bool send(Soak* soak, const std::string& text) {
    return engine_pipe_write(&soak->pipe, text, soak->reply_ms) == 0;
}

// The next line that is neither a comment nor a thinking line (thinking is off; comments
// are the clock's and the move pool's). On failure *why says what went wrong.
bool read_reply(Soak* soak, std::string* line, std::string* why) {
    while (engine_pipe_read_line(&soak->pipe, line, soak->reply_ms) == 0) {
        if (line->empty() || (*line)[0] != '#')
            return true;
    }
    if (!soak->pipe.output_ended) {
        *why = "no reply within " + std::to_string(soak->reply_ms) + " ms";
        return false;
    }
    int status = 0;
    if (engine_pipe_wait(&soak->pipe, &status, soak->reply_ms) != 0)
        *why = "the engine closed its output but did not end";
    else
        *why = "the engine ended with status " + std::to_string(status);
    return false;
}

// The next reply must be wanted.
bool expect_reply(Soak* soak, const std::string& wanted, std::string* why) {
    std::string line;
    if (!read_reply(soak, &line, why))
        return false;
    if (line != wanted)
        *why = "\"" + line + "\" where \"" + wanted + "\" was due";
    return line == wanted;
}

// "xboard", "protover 2", the feature lines, both vital features accepted.
bool handshake(Soak* soak, std::string* why) {
    *why = "input lost";
    if (!send(soak, "xboard\nprotover 2\n"))
        return false;
    std::string line;
    while (read_reply(soak, &line, why)) {
        if (line == "feature done=1")
            return send(soak, "accepted usermove\naccepted colors\n");
        if (line.rfind("feature ", 0) != 0) {
            *why = "unexpected line \"" + line + "\"";
            return false;
        }
    }
    return false;
}

// Plays one game to its end or to the ply cap: 0, or the failing status.
int play_game(Soak* soak, int variant, int max_plies, Tally* tally) {
    const bool knightmate = variant == VARIANT_KNIGHTMATE;
    soak->moves.clear();
    if (!send(soak,
              std::string("new\n") + (knightmate ? "variant knightmate\n" : "") + CLOCK_LINES))
        return soak_failed(soak, "the engine does not take its input");
    ++(knightmate ? tally->games_knightmate : tally->games_normal);
    GameMirror  mirror = mirror_start(variant);
    std::string line, why;
    for (int ply = 0;; ++ply) {
        if (ply == max_plies) {
            ++tally->capped;
            return send(soak, "result 1/2-1/2 {cap}\n") ? 0 : soak_failed(soak, "input lost");
        }
        if (!send(soak, "go\n") || !read_reply(soak, &line, &why))
            return soak_failed(soak, why.empty() ? "input lost" : why);
        if (line == "resign") {
            ++tally->resignations;
            return 0;
        }
        if (line.rfind("move ", 0) != 0)
            return soak_failed(soak, "unexpected line \"" + line + "\" after \"go\"");
        const std::string move = line.substr(5);
        soak->moves += " " + move;
        if (mirror_play(&mirror, move) != 0)
            return soak_failed(soak, "illegal move " + move);
        ++tally->plies;
        if (!mirror_moves(mirror).empty())
            continue;
        const std::string result = mirror_result_after_engine_move(mirror);
        if (!expect_reply(soak, result, &why))
            return soak_failed(soak, why);
        ++(result == "1/2-1/2 {Stalemate}" ? tally->stalemates
           : mirror.side == SIDE_BLACK     ? tally->white_mates
                                           : tally->black_mates);
        return 0;
    }
}

bool start_engine(Soak* soak, const SoakArgs& args) {
    if (!args.valgrind)
        return engine_pipe_start(&soak->pipe, args.engine, {"-s"}, "", "") == 0;
    if (access(VALGRIND, X_OK) != 0)
        return false;
    return engine_pipe_start(
               &soak->pipe, VALGRIND,
               {"--quiet", "--leak-check=full", "--error-exitcode=1", args.engine, "-s"}, "",
               "") == 0;
}

void print_memory(const char* when, const Memory& m) {
    std::printf("memory %s: VmRSS %ld kB, VmHWM %ld kB\n", when, m.rss_kb, m.hwm_kb);
}

// Checks the growth from the first game to the end: 0, or 1 when it is too large. Under a
// sanitizer or valgrind the figures are the checker's own and are not judged.
int judge_memory(const Memory& first, const Memory& last, bool valgrind) {
    const long rss_growth = last.rss_kb - first.rss_kb;
    const long hwm_growth = last.hwm_kb - first.hwm_kb;
    std::printf("memory growth: VmRSS %+ld kB, VmHWM %+ld kB", rss_growth, hwm_growth);
    const bool judged = !valgrind && !BENCH_SANITIZED;
    if (!judged || first.rss_kb < 0 || last.rss_kb < 0) {
        std::printf(" (not judged: %s)\n",
                    judged ? "unreadable" : "the engine runs under a memory checker");
        return 0;
    }
    std::printf(" (limit %ld kB)\n", MEMORY_GROWTH_KB);
    return rss_growth > MEMORY_GROWTH_KB || hwm_growth > MEMORY_GROWTH_KB ? 1 : 0;
}

}  // namespace

int bench_soak_main(int argc, char** argv) {
    SoakArgs    args;
    const char* error = nullptr;
    if (!parse_args(argc, argv, &args, &error))
        return usage_error(error);
    if (args.engine.empty())
        args.engine = bench_engine_beside();
    if (movepool_init() != 0)
        return usage_error("cannot allocate the move pool");

    Soak soak;
    soak.reply_ms = args.reply_ms;
    if (!start_engine(&soak, args))
        return usage_error(("cannot start " + args.engine).c_str());
    std::printf("engine: %s%s\n", args.engine.c_str(), args.valgrind ? " (under valgrind)" : "");
    std::fflush(stdout);

    const auto  start = Clock::now();
    std::string why;
    if (!handshake(&soak, &why))
        return soak_failed(&soak, "handshake: " + why);

    Tally  tally;
    Memory first;
    for (soak.game = 0; soak.game < args.games; ++soak.game) {
        const int variant = soak.game % 2 == 0 ? VARIANT_NORMAL : VARIANT_KNIGHTMATE;
        if (const int failed = play_game(&soak, variant, args.max_plies, &tally); failed != 0)
            return failed;
        // Every line of the game has been answered, and nothing else: a ping proves it.
        const std::string n = std::to_string(soak.game);
        if (!send(&soak, "ping " + n + "\n") || !expect_reply(&soak, "pong " + n, &why))
            return soak_failed(&soak, why);
        if (soak.game == 0)
            first = memory_of(soak.pipe.pid);
    }
    const Memory last    = memory_of(soak.pipe.pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // The end of input ends the engine, as when a front end exits. ("quit" would leave its
    // input reader blocked in a read, whose thread storage valgrind counts as possibly lost.)
    engine_pipe_close_input(&soak.pipe);
    int status = -1;
    if (engine_pipe_wait(&soak.pipe, &status, args.reply_ms) != 0)
        return soak_failed(&soak, "the engine did not end at the end of its input");
    engine_pipe_stop(&soak.pipe);

    std::printf("games: %d (%d normal chess, %d Knightmate), ply cap %d\n", args.games,
                tally.games_normal, tally.games_knightmate, args.max_plies);
    std::printf("plies: %lld (%.1f a game)\n", tally.plies,
                static_cast<double>(tally.plies) / args.games);
    std::printf("results: white mates %d, black mates %d, stalemates %d, resignations %d, "
                "capped %d\n",
                tally.white_mates, tally.black_mates, tally.stalemates, tally.resignations,
                tally.capped);
    print_memory("after game 1", first);
    print_memory("at the end", last);
    const int memory_failed = judge_memory(first, last, args.valgrind);
    std::printf("time: %.1f s (%.0f plies/s)\n", seconds,
                seconds > 0 ? static_cast<double>(tally.plies) / seconds : 0.0);
    std::printf("engine exit status: %d\n", status);
    if (memory_failed != 0)
        std::fprintf(stderr, "soak: the engine's memory grew by more than %ld kB\n",
                     MEMORY_GROWTH_KB);
    return status == 0 && memory_failed == 0 ? 0 : 1;
}
