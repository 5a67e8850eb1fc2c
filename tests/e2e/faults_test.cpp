// The engine program under faults a front end can cause: its input ending at any point of a
// session or of a search, its output closed, bursts of thousands of lines, commands at random
// moments of a search, and bad input in every mode. It must end with status 0 and a whole log
// when its input ends, never crash or hang, answer every line in order, and keep its game.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"
#include "support/engine_replies.h"
#include "support/protocol_lines.h"
#include "tools/game_mirror.h"

namespace {

// Every search stops at its first look at the clock (early in depth 4), so a session of many
// searches stays short, also in the sanitizer build.
const Lines SHALLOW_CLOCK = {"level 0 5 0", "time 30000"};

// A session touching every mode: handshake, a game against the engine, force mode with undo,
// edit mode, a Knightmate game, a game ended by "result", and "quit".
const Lines SESSION =
    joined(joined({"xboard", "protover 2", "accepted usermove", "accepted colors", "new", "post"},
                  SHALLOW_CLOCK),
           joined(joined({"otim 30000", "name Tester", "usermove e2e4", "ping 1", "force",
                          "usermove d2d4", "undo", "undo", "go", "edit", "#", "Ke1", "Pe2", "c",
                          "Ke8", ".", "variant knightmate"},
                         SHALLOW_CLOCK),
                  joined(joined({"usermove e1f3", "result 1/2-1/2", "new"}, SHALLOW_CLOCK),
                         {"usermove e2e4", "ping 2", "quit"})));

// The lines of the session after which the engine thinks about its move.
bool starts_search(const std::string& line) {
    return line == "usermove e2e4" || line == "go" || line == "usermove e1f3";
}

// Sends the first n lines of the session as a front end does: it waits for the engine's move
// before it goes on, except after the last line when finish_search is false.
bool send_session(EngineProcess* engine, std::size_t n, bool finish_search) {
    std::string move;
    for (std::size_t i = 0; i < n; ++i) {
        if (!engine->send(SESSION[i]))
            return false;
        if (starts_search(SESSION[i]) && (i + 1 < n || finish_search) &&
            !engine->read_until_prefix("move ", &move)) {
            return false;
        }
    }
    return true;
}

// The engine has ended after its input did: status 0, "Error: stdin lost" last on the console
// when its main loop saw the end (a search that sees it gives up its turn silently), and its
// log holding the first n lines of the session, in order, then the shutdown line.
void expect_ended_after(EngineProcess* engine, std::size_t n, bool idle_at_end) {
    Lines out;
    ASSERT_TRUE(engine->read_to_end(&out)) << engine->transcript();
    int status = -1;
    ASSERT_TRUE(engine->wait_exit(&status)) << "the engine does not end";
    EXPECT_EQ(status, 0);
    const bool quit = n == SESSION.size();
    if (idle_at_end && !quit) {
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), "Error: stdin lost") << engine->transcript();
    }
    Lines received;
    for (const std::string& line : engine->log_lines()) {
        if (line.rfind("stdin: ", 0) == 0)
            received.push_back(line.substr(7));
    }
    EXPECT_EQ(received, Lines(SESSION.begin(), SESSION.begin() + static_cast<std::ptrdiff_t>(n)));
    expect_log_ends_cleanly(*engine, quit);
}

TEST(EngineFaults, EndOfInputAfterEveryLineOfASession) {
    for (std::size_t n = 0; n <= SESSION.size(); ++n) {
        SCOPED_TRACE(n == 0 ? "nothing sent" : "after " + SESSION[n - 1]);
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(send_session(&engine, n, false)) << engine.transcript();
        if (n < SESSION.size())
            engine.close_input();
        expect_ended_after(&engine, n, n == 0 || !starts_search(SESSION[n - 1]));
    }
}

// A line cut short by the end of input is never read, nor are the lines before it lost.
TEST(EngineFaults, EndOfInputInTheMiddleOfEveryLine) {
    for (std::size_t n = 0; n < SESSION.size(); ++n) {
        SCOPED_TRACE("in " + SESSION[n]);
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(send_session(&engine, n, true)) << engine.transcript();
        ASSERT_TRUE(engine.send_raw(SESSION[n].substr(0, (SESSION[n].size() + 1) / 2)));
        engine.close_input();
        expect_ended_after(&engine, n, true);
    }
}

constexpr int DEEPEST_SCHEDULED = 12;

// The input ends right after the thinking line of each depth of a deep search. The pawns are
// locked and the kings shut in behind them, so the tree stays small and depth 12 is reached
// soon; each thinking line is still waited for as long as a deep search may take. The search
// notices the end at its next look at the input and gives up its turn: no move, unless that
// was its last iteration.
TEST(EngineFaults, EndOfInputAfterEveryIterationOfADeepSearch) {
    // clang-format off
    const Lines setup = {"post", "force", "edit", "#",
                         "Kh1", "Pa3", "Pb4", "Pc3", "Pd4", "Pe3", "Pf4", "Pg3", "Ph4",
                         "c", "Ka8", "Pa4", "Pb5", "Pc4", "Pd5", "Pe4", "Pf5", "Pg4", "Ph5",
                         ".", "go"};
    // clang-format on
    for (int depth = 2; depth <= DEEPEST_SCHEDULED; ++depth) {
        SCOPED_TRACE(depth);
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(engine.new_game());
        ASSERT_TRUE(engine.send_all(setup));
        // The first two searches of the game only count; the third may go deep.
        std::string line;
        for (int search = 1; search <= 2; ++search) {
            ASSERT_TRUE(engine.read_until_prefix("move ", &line)) << engine.transcript();
            ASSERT_TRUE(engine.send_all({"force", "go"}));
        }
        ASSERT_TRUE(
            engine.read_until_prefix(std::to_string(depth) + " ", &line, nullptr, DEEP_SEARCH_MS))
            << engine.transcript();
        engine.close_input();
        Lines out;
        ASSERT_TRUE(engine.read_to_end(&out)) << engine.transcript();
        EXPECT_EQ(has_move_line(out), depth == DEEPEST_SCHEDULED) << engine.transcript();
        expect_clean_exit(&engine, false);
    }
}

// A front end that stops reading: every write of the engine fails from then on, even its
// start-up texts. It plays on (its log shows it) and ends with status 0 when its input ends.
TEST(EngineFaults, OutputClosedByTheFrontEnd) {
    const std::string MOVE_MADE = "MOVE: (AI calculated) ";
    struct ClosedCase {
        const char* what;
        bool        long_search;  // closed while the engine thinks deeply, else before start-up
        Lines       then;         // sent afterwards
        int         moves_made;   // MOVE_MADE entries in the log once the engine is through
        bool        quit;
    };
    // clang-format off
    const ClosedCase cases[] = {
        {"before the start-up texts", false,
         joined(joined({"xboard", "protover 2", "accepted usermove", "accepted colors", "new"},
                       numbered("ping", 2000)), {"usermove e2e4"}), 1, false},
        // Two searches only counted before the deep one; "?" makes it play, "quit" abandons it.
        {"while thinking", true, {"ping 9", "?"}, 3, false},
        {"while thinking, then quit", true, {"ping 9", "quit"}, 2, true},
    };
    // clang-format on
    for (const ClosedCase& c : cases) {
        SCOPED_TRACE(c.what);
        EngineProcess engine;
        if (c.long_search) {
            ASSERT_TRUE(engine.start());
            ASSERT_TRUE(start_long_search(&engine)) << engine.transcript();
            engine.close_output();
        } else {
            ASSERT_TRUE(engine.start({}));
            engine.close_output();
        }
        ASSERT_TRUE(engine.send_all(c.then));
        if (c.quit) {
            ASSERT_TRUE(engine.wait_log_line("Termination request at: ")) << "the engine stopped";
        } else {
            ASSERT_TRUE(engine.wait_log_line(MOVE_MADE, c.moves_made)) << "the engine stopped";
            engine.close_input();
        }
        expect_clean_exit(&engine, c.quit);
        const Lines log = engine.log_lines();
        EXPECT_EQ(
            std::count_if(log.begin(), log.end(),
                          [&](const std::string& line) { return line.rfind(MOVE_MADE, 0) == 0; }),
            c.moves_made);
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "stdout: pong " + std::string(c.long_search ? "9" : "1999")),
                  log.end());
    }
}

// A command with a reply that does not depend on the game, for bursts of mixed lines.
struct BurstLine {
    std::string line;
    Lines       replies;  // every line the engine sends for it, comments included
};

using BurstMaker = BurstLine (*)(int n);

// Lines for a normal game at its start, the engine waiting for White's move.
const BurstMaker IDLE_BURST[] = {
    [](int n) {
        return BurstLine{"ping " + std::to_string(n), {"pong " + std::to_string(n)}};
    },
    [](int) {
        return BurstLine{"frobnicate e2e4", {unknown("frobnicate")}};
    },
    [](int) {
        return BurstLine{"usermove e2e5", {"Illegal move: e2e5"}};
    },
    [](int) {
        return BurstLine{"usermove e2", {"Error (ambiguous move): e2"}};
    },
    [](int) {
        return BurstLine{"undo", {not_legal("undo")}};
    },
    [](int) {
        return BurstLine{"?", {not_legal("?")}};
    },
    [](int) {
        return BurstLine{".", {not_legal(".")}};
    },
    [](int) {
        return BurstLine{"xboard", {not_legal("xboard")}};
    },
    [](int) {
        return BurstLine{"accepted usermove", {not_legal("accepted")}};
    },
    [](int n) {
        return BurstLine{"time " + std::to_string(100000 + n),
                         {"# setting time " + std::to_string(1000 + n / 100)}};
    },
    [](int) {
        return BurstLine{"level 40", {"#bogus level cmd(1): [40|-1]"}};
    },
    [](int) {
        return BurstLine{"level 40 5", {"#bogus level cmd(2)"}};
    },
    [](int) {
        return BurstLine{"variant chess960",
                         {"Error (unknown variant): Variant 'chess960' is not supported/known"}};
    },
    [](int) {
        return BurstLine{"otim 5", {}};
    },
    [](int) {
        return BurstLine{"random", {}};
    },
    [](int) {
        return BurstLine{"nopost", {}};
    },
};

// Lines for a search in progress (force mode, "go"): what it must refuse or answer at once.
const BurstMaker THINKING_BURST[] = {
    [](int n) {
        return BurstLine{"ping " + std::to_string(n), {"pong " + std::to_string(n)}};
    },
    [](int n) {
        return BurstLine{"ping " + std::to_string(n), {"pong " + std::to_string(n)}};
    },
    [](int) {
        return BurstLine{"frobnicate", {unknown("frobnicate")}};
    },
    [](int) {
        return BurstLine{"usermove e7e5", {not_legal("usermove")}};
    },
    [](int) {
        return BurstLine{"go", {not_legal("go")}};
    },
    [](int) {
        return BurstLine{"force", {not_legal("force")}};
    },
    [](int) {
        return BurstLine{"undo", {not_legal("undo")}};
    },
    [](int) {
        return BurstLine{"remove", {not_legal("remove")}};
    },
    [](int) {
        return BurstLine{"name Bob", {not_legal("name")}};
    },
    [](int) {
        return BurstLine{"edit", {not_legal("edit")}};
    },
    [](int) {
        return BurstLine{"variant knightmate", {not_legal("variant")}};
    },
    [](int) {
        return BurstLine{"time 360000", {"# setting time 3600"}};
    },
    [](int) {
        return BurstLine{"level 40", {"#bogus level cmd(1): [40|-1]"}};
    },
    [](int) {
        return BurstLine{"otim 5", {}};
    },
    [](int) {
        return BurstLine{"nopost", {}};
    },
};

// count lines drawn from makers with a fixed seed, a last ping, and every reply they must draw.
template <std::size_t N>
void make_burst(const BurstMaker (&makers)[N], int count, Lines* lines, Lines* replies) {
    std::mt19937 random(20261216);
    for (int n = 0; n < count; ++n) {
        const BurstLine b = makers[random() % N](n);
        lines->push_back(b.line);
        replies->insert(replies->end(), b.replies.begin(), b.replies.end());
    }
    // Comment lines wait in the output buffer for the next protocol line to flush them.
    lines->push_back("ping end");
    replies->push_back("pong end");
}

// Reads the burst's replies, thinking lines left out: all of them, in order, none lost.
void expect_burst_replies(EngineProcess* engine, const Lines& expected) {
    std::string line;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        do {
            ASSERT_TRUE(engine->read_line(&line)) << "reply " << i << " did not come";
        } while (is_thinking_line(line));
        ASSERT_EQ(line, expected[i]) << "reply " << i;
    }
}

constexpr int BURST_LINES = 5000;

TEST(EngineFaults, BurstOfMixedLinesWhileWaiting) {
    Lines lines, replies;
    make_burst(IDLE_BURST, BURST_LINES, &lines, &replies);
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.new_game());
    ASSERT_TRUE(engine.send_all(lines));
    expect_burst_replies(&engine, replies);
    Lines rest;
    ASSERT_TRUE(engine.sync(&rest));
    EXPECT_EQ(rest, Lines{});
    // The game is as it was: White's e2e4 is taken and answered.
    ASSERT_TRUE(engine.send("usermove e2e4"));
    std::string line;
    ASSERT_TRUE(engine.read_reply(&line));
    GameMirror mirror = mirror_start(VARIANT_NORMAL);
    ASSERT_EQ(mirror_play(&mirror, "e2e4"), 0);
    ASSERT_EQ(line.rfind("move ", 0), 0u) << line;
    EXPECT_EQ(mirror_play(&mirror, line.substr(5)), 0) << line;
}

TEST(EngineFaults, BurstOfMixedLinesWhileThinking) {
    Lines lines, replies;
    make_burst(THINKING_BURST, BURST_LINES, &lines, &replies);
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(start_long_search(&engine)) << engine.transcript();
    ASSERT_TRUE(engine.send_all(lines));
    expect_burst_replies(&engine, replies);
    // Still thinking about White's first move; "?" makes it play one.
    ASSERT_TRUE(engine.send("?"));
    std::string line;
    ASSERT_TRUE(engine.read_reply(&line)) << engine.transcript();
    ASSERT_EQ(line.rfind("move ", 0), 0u) << line;
    GameMirror mirror = mirror_start(VARIANT_NORMAL);
    EXPECT_EQ(mirror_play(&mirror, line.substr(5)), 0) << line;
}

// Plays a random legal move that leaves the other side a move, and returns its text.
std::string play_random_move(GameMirror* mirror, std::mt19937* random) {
    const Lines moves = mirror_moves(*mirror);
    const auto  first = static_cast<std::size_t>((*random)() % moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        GameMirror        after = *mirror;
        const std::string move  = moves[(first + i) % moves.size()];
        if (mirror_play(&after, move) == 0 && !mirror_moves(after).empty()) {
            *mirror = after;
            return move;
        }
    }
    ADD_FAILURE() << "every move ends the game";
    return moves[first];
}

// "?", "new" and "result" at random moments of the engine's searches (seeded, so the order and
// the moments repeat; whether a command lands in the search or just after it may vary). Each
// time the replies must be those of one of the two, and the game the one they leave: checked
// by the moves that follow. Last, "quit" at a random moment.
TEST(EngineFaults, CommandsAtRandomMomentsOfASearch) {
    constexpr int ROUNDS   = 16;
    constexpr int MAX_WAIT = 700;  // ms after the search began
    std::mt19937  random(7);
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.new_game());
    GameMirror        mirror     = mirror_start(VARIANT_NORMAL);
    bool              game_over  = false;
    const char* const COMMANDS[] = {"?", "new", "result 1-0 {White resigns}"};
    for (int round = 0; round < ROUNDS; ++round) {
        const std::string command = COMMANDS[random() % 3];
        const int         wait_ms = static_cast<int>(random() % MAX_WAIT);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + command + " after " +
                     std::to_string(wait_ms) + " ms");
        // A user move starts the engine's search (after a finished game, a new game first).
        if (game_over) {
            ASSERT_TRUE(engine.send("new"));
            mirror    = mirror_start(VARIANT_NORMAL);
            game_over = false;
        }
        ASSERT_TRUE(engine.send("usermove " + play_random_move(&mirror, &random)));
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        ASSERT_TRUE(engine.send(command));
        // After "?" a move must come; it is read before the ping that collects the rest.
        Lines got = collect_replies(&engine, command == "?" ? 1 : 0);
        // The search may have ended before the command came: then its move is first.
        bool ended_by_move = false;
        if (!got.empty() && got.front().rfind("move ", 0) == 0) {
            ASSERT_EQ(mirror_play(&mirror, got.front().substr(5)), 0) << got.front();
            got.erase(got.begin());
            if (mirror_moves(mirror).empty()) {
                ASSERT_FALSE(got.empty()) << engine.transcript();
                EXPECT_EQ(got.front(), mirror_result_after_engine_move(mirror));
                got.erase(got.begin());
                ended_by_move = true;
            }
        } else if (command == "?") {
            FAIL() << "no move after \"?\": " << engine.transcript();
        }
        game_over = ended_by_move;
        if (command == "?") {
            // Read after the search had ended, "?" is not legal.
            EXPECT_TRUE(got.empty() || got == Lines{not_legal("?")}) << engine.transcript();
        } else if (command == "new") {
            EXPECT_EQ(got, Lines{}) << engine.transcript();
            mirror    = mirror_start(VARIANT_NORMAL);
            game_over = false;
        } else {
            EXPECT_EQ(got, ended_by_move ? Lines{not_legal("result")} : Lines{})
                << engine.transcript();
            // The game is over: moves are refused until "new".
            game_over = true;
            ASSERT_TRUE(engine.send("usermove " + mirror_moves(mirror).front()));
            EXPECT_EQ(collect_replies(&engine, 0), Lines{not_legal("usermove")});
        }
    }
    // Last, "quit" while the engine thinks about its answer to a user move.
    if (game_over) {
        ASSERT_TRUE(engine.send("new"));
        mirror = mirror_start(VARIANT_NORMAL);
    }
    ASSERT_TRUE(engine.send("usermove " + play_random_move(&mirror, &random)));
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % MAX_WAIT));
    ASSERT_TRUE(engine.send("quit"));
    Lines out;
    ASSERT_TRUE(engine.read_to_end(&out)) << engine.transcript();
    expect_clean_exit(&engine, true);
}

// Bad input in a mode, then a probe: a move that is legal only if the game is unchanged.
struct ModeCase {
    const char* what;
    Lines       setup;     // after the handshake and "new"
    Lines       bad;       // not legal here, each answered "Illegal move: ..."
    Lines       commands;  // other lines and the replies they draw, below
    Lines       command_replies;
    std::string probe;        // a "usermove" argument
    Lines       probe_reply;  // "move *" when the engine answers, {} in force mode
};

TEST(EngineFaults, BadInputInEveryModeLeavesTheGameAsItWas) {
    // Clocks nobody could set, and a ping whose answer is cut at 398 characters.
    const Lines       out_of_range = {"time 99999999999999999999", "otim -99999999999999999999",
                                      "level 2147483647 99999999999:99 -2147483648",
                                      "ping " + std::string(2000, '9'), "level -1 -1 -1"};
    const std::string long_pong    = ("pong " + std::string(2000, '9')).substr(0, 398);
    // clang-format off
    const ModeCase cases[] = {
        // White may take en passant on d6 only right after d7d5.
        {"force mode, en passant due", {"force", "usermove e2e4", "usermove a7a6",
                                        "usermove e4e5", "usermove d7d5"},
         {"e5f6", "d5d4", "e5e4", "e1g1", "O-O", "d1d5", "a1a3", "e5d6q"},
         joined(out_of_range, {"force", "?", "c", "variant knightmate"}),
         {long_pong, not_legal("force"), not_legal("?"), not_legal("c"),
          not_legal("variant")},
         "e5d6", {}},
        // Castling on the queen's side only: the bishop on f1 blocks the king's side.
        {"game, castling due", {"edit", "#", "Ke1", "Ra1", "Rh1", "Bf1", "Pa2", "Pe2", "c", "Ke8",
                                "Pa7", "Ph7", "."},
         {"O-O", "e1g1", "a1a8", "e2e5", "h7h5", "f1a6", "e1e3", "e1c2"},
         joined(out_of_range, {"undo", "?", "c", "."}),
         {long_pong, not_legal("undo"), not_legal("?"), not_legal("c"),
          not_legal(".")},
         "O-O-O", {"move *"}},
        // The royal piece jumps like a knight; the pieces beside it step like kings.
        {"Knightmate game", {"variant knightmate"},
         {"g1f3", "b1c3", "e1e2", "e1g2", "e2e5", "e1e3", "d1d3"},
         joined(out_of_range, {"undo", "?"}),
         {long_pong, not_legal("undo"), not_legal("?")},
         "e1f3", {"move *"}},
        {"Knightmate force mode", {"variant knightmate", "force", "usermove e1f3",
                                   "usermove e8f6"},
         {"g1f3", "f3f4", "f3g5q", "b1a3", "e2e5"},
         joined(out_of_range, {"force", "#", "variant knightmate"}),
         {long_pong, not_legal("force"), not_legal("#"), not_legal("variant")},
         "f3g5", {}},
    };
    // clang-format on
    const std::vector<BadMove> unreadable = unreadable_moves();
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(engine.new_game());
        ASSERT_TRUE(engine.send_all(c.setup));
        Lines replies = bad_move_replies(unreadable);
        for (const std::string& move : c.bad)
            replies.push_back("Illegal move: " + move);
        replies.insert(replies.end(), c.command_replies.begin(), c.command_replies.end());
        Lines bad_lines;
        for (const std::string& move : c.bad)
            bad_lines.push_back("usermove " + move);
        ASSERT_TRUE(engine.send_raw(bad_move_lines(unreadable) + lines_of(bad_lines) +
                                    lines_of(c.commands)));
        EXPECT_EQ(collect_replies(&engine, replies.size()), replies) << engine.transcript();
        ASSERT_TRUE(engine.send("usermove " + c.probe));
        EXPECT_TRUE(replies_match(c.probe_reply, collect_replies(&engine, c.probe_reply.size())))
            << engine.transcript();
    }
}

}  // namespace
