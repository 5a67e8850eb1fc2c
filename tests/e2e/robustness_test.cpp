// The engine program under conditions a well-behaved front end avoids: commands while it
// thinks, input that is no protocol at all, and a log it cannot write. It must never crash or
// hang, never lose a later line, and keep its game as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/engine_replies.h"
#include "support/protocol_lines.h"

namespace {

// White's twenty moves from the start position.
const std::set<std::string> WHITE_FIRST_MOVES = {
    "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
    "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};

TEST(EngineRobustness, PingFloodWhileThinkingIsAnsweredInOrderThenMoveNowPlays) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(start_long_search(&engine)) << engine.transcript();
    constexpr int PINGS = 300;
    ASSERT_TRUE(engine.send_all(numbered("ping", PINGS)));
    // Nothing but thinking lines between the pongs: the search goes on.
    std::string line;
    for (int i = 0; i < PINGS; ++i) {
        ASSERT_TRUE(engine.read_reply(&line)) << engine.transcript();
        ASSERT_EQ(line, "pong " + std::to_string(i)) << engine.transcript();
    }
    ASSERT_TRUE(engine.send("?"));
    ASSERT_TRUE(engine.read_reply(&line)) << engine.transcript();
    ASSERT_EQ(line.rfind("move ", 0), 0u) << engine.transcript();
    EXPECT_EQ(WHITE_FIRST_MOVES.count(line.substr(5)), 1u) << line;
    Lines rest;
    ASSERT_TRUE(engine.sync(&rest));
    EXPECT_EQ(replies_of(rest), Lines{}) << engine.transcript();
}

// Commands sent while the engine thinks, and what the engine must answer.
struct ThinkingCase {
    const char* what;
    bool        by_user_move;  // as start_long_search
    Lines       during;        // sent in one burst while the search runs
    Lines       replies;       // every reply to them, then nothing before a ping's answer
    Lines       after;         // sent next
    Lines       after_replies;
};

TEST(EngineRobustness, CommandsWhileThinking) {
    // clang-format off
    const ThinkingCase cases[] = {
        {"move now after a ping", false, {"ping 1", "?"}, {"pong 1", "move *"},
         // The position was the start position: Black moves now, White's move stands.
         {"force", "usermove e7e5", "undo", "undo", "usermove e2e4"}, {}},
        {"commands that would change the game", false,
         {"variant knightmate", "edit", "c", "#", ".", "Ke1", "force", "go", "usermove e2e4",
          "undo", "remove", "name Bob", "ping 2", "?"},
         {not_legal("variant"), not_legal("edit"), not_legal("c"), not_legal("#"), not_legal("."),
          unknown("ke1"), not_legal("force"), not_legal("go"), not_legal("usermove"),
          not_legal("undo"), not_legal("remove"), not_legal("name"), "pong 2", "move *"},
         // Still normal chess with the full board: the knight jump is Black's.
         {"force", "usermove g8f6"}, {}},
        // The game is over: no move is sent and the engine waits for the next game.
        {"result", true, {"result 1-0 {White resigns}"}, {},
         {"usermove e2e4", "go", "new", "force", "usermove e2e4", "usermove e2e4"},
         {not_legal("usermove"), not_legal("go"), "Illegal move: e2e4"}},
        // No move for the old game; the lines behind "new" belong to the new one.
        {"new", false, {"new", "force", "usermove e2e4", "ping 3"}, {"pong 3"},
         {"usermove e2e4"}, {"Illegal move: e2e4"}},
        // Far more lines behind "new" than a front end sends; none is lost.
        {"new and a long burst", true, joined({"new", "force"}, numbered("ping", 100)),
         numbered("pong", 100), {"usermove e2e4", "usermove e2e4"}, {"Illegal move: e2e4"}},
    };
    // clang-format on
    for (const ThinkingCase& c : cases) {
        SCOPED_TRACE(c.what);
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(start_long_search(&engine, c.by_user_move)) << engine.transcript();
        ASSERT_TRUE(engine.send_all(c.during));
        const Lines got = collect_replies(&engine, c.replies.size());
        EXPECT_TRUE(replies_match(c.replies, got)) << engine.transcript();
        for (const std::string& reply : got) {
            if (!c.by_user_move && reply.rfind("move ", 0) == 0) {
                EXPECT_EQ(WHITE_FIRST_MOVES.count(reply.substr(5)), 1u) << reply;
            }
        }
        ASSERT_TRUE(engine.send_all(c.after));
        EXPECT_EQ(collect_replies(&engine, c.after_replies.size()), c.after_replies)
            << engine.transcript();
    }
}

TEST(EngineRobustness, QuitOrEndOfInputWhileThinkingEndsWithoutAMove) {
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(start_long_search(&engine)) << engine.transcript();
        if (quit) {
            ASSERT_TRUE(engine.send("quit"));
        } else {
            engine.close_input();
        }
        Lines out;
        ASSERT_TRUE(engine.read_to_end(&out)) << engine.transcript();
        EXPECT_FALSE(has_move_line(out)) << engine.transcript();
        expect_clean_exit(&engine, quit);
    }
}

// "?" and "quit" in one burst deep in a search: wherever the search reads the "quit", the
// engine ends (with or without the move, depending on whether the search or the idle loop
// read it), and never plays on having swallowed it.
TEST(EngineRobustness, QuitBehindMoveNowIsNeverLost) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(start_long_search(&engine)) << engine.transcript();
    ASSERT_TRUE(engine.send_all({"?", "quit"}));
    Lines out;
    ASSERT_TRUE(engine.read_to_end(&out)) << engine.transcript();
    expect_clean_exit(&engine, true);
}

TEST(EngineRobustness, ALastLineWithoutLineEndIsNeverRead) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.new_game());
    ASSERT_TRUE(engine.send_raw("ping 1\nquit"));
    engine.close_input();
    Lines out;
    ASSERT_TRUE(engine.read_to_end(&out)) << engine.transcript();
    EXPECT_EQ(out, (Lines{"pong 1", "Error: stdin lost"}));
    expect_clean_exit(&engine, false);
}

// Input no front end should send, each case in a fresh engine that plays Black in a new game;
// a ping behind it must be answered, with the case's replies and nothing else before it.
struct InputCase {
    const char* what;
    std::string bytes;    // sent as they are
    Lines       replies;  // protocol replies ('*' as in replies_match)
};

void run_input_cases(const std::vector<InputCase>& cases) {
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(engine.new_game());
        ASSERT_TRUE(engine.send_raw(c.bytes));
        EXPECT_TRUE(replies_match(c.replies, collect_replies(&engine, c.replies.size())))
            << engine.transcript();
    }
}

TEST(EngineRobustness, BadInputNeverLosesALaterLine) {
    const std::string long_word(100000, 'Q');
    const std::string long_ping = "ping " + std::string(100000, 'a');
    // clang-format off
    run_input_cases({
        {"garbage bytes", "\xff\xfe\x01\x7f garbage\n\x80\nping 1\n",
         {unknown("\xff\xfe\x01\x7f"), unknown("\x80"), "pong 1"}},
        {"NUL bytes are dropped", std::string("pi\0ng 2\n\0\0\0\n\0", 13) + "ping 3\n",
         {"pong 2", "pong 3"}},
        // The line is cut at 1026 characters and the reply at 398; what follows the cut up to
        // the line end is dropped, not read as a command.
        {"lines of 100,000 characters", long_ping + "\n" + long_word + "\nping 4\n",
         {("pong " + std::string(100000, 'a')).substr(0, 398), unknown(std::string(49, 'q')),
          "pong 4"}},
        {"CR LF line ends", "ping 5\r\nxboard\r\nping 6 \t\r\n",
         {"pong 5", not_legal("xboard"), "pong 6"}},
        // Bare empty lines are dropped; a line of blanks is a command without a word.
        {"empty and blank lines", "\n\r\n\n\n   \n\t\r\n \r\nping 7\n",
         {unknown(""), unknown(""), unknown(""), "pong 7"}},
        {"unknown commands",
         lines_of({"white", "black", "playother", "setboard 8/8/8/8/8/8/8/8 w - -", "sd 3", "st 5",
                   "hint", "bk", "draw", "memory 64", "cores 2", "analyze", "exit"}),
         {unknown("white"), unknown("black"), unknown("playother"), unknown("setboard"),
          unknown("sd"), unknown("st"), unknown("hint"), unknown("bk"), unknown("draw"),
          unknown("memory"), unknown("cores"), unknown("analyze"), unknown("exit")}},
        // Clocks nobody could set do not stop the engine from playing.
        {"numbers out of range",
         lines_of({"time 99999999999999999999", "time -2147483648", "otim 99999999999999999999",
                   "otim -5", "level 2147483647 2147483647 2147483647",
                   "level -2147483648 -2147483648:-2147483648 -2147483648",
                   "level 99999999 5:99999999999 99999999", "level -1 -1 -1", "time 2147483647",
                   "usermove e2e4"}),
         {"move *"}},
        {"a clock of 248 days",
         lines_of({"level 40 2147483647 2147483647", "time 2147483647", "usermove e2e4"}),
         {"move *"}},
        {"numbers out of range, then no time left",
         lines_of({"level 0 2147483647:59 2147483647", "time -2147483648", "usermove e2e4"}),
         {"move *"}},
        // Nothing changed the position: e2e4 is still White's move (NUL and CR LF aside).
        {"bad moves in a game", bad_move_lines(bad_moves()) + std::string("usermove e2\0e4\r\n", 16),
         joined(bad_move_replies(bad_moves()), {"move *"})},
        {"bad moves in force mode",
         "force\n" + bad_move_lines(bad_moves()) + "usermove e2e4\nusermove e2e4\n",
         joined(bad_move_replies(bad_moves()), {"Illegal move: e2e4"})},
        {"bad moves after the game ended",
         "result 1-0\nusermove \xff\nusermove e2e4\nusermove " + std::string(100000, 'a') +
             "\nnew\nusermove e2e4\n",
         {not_legal("usermove"), not_legal("usermove"), not_legal("usermove"), "move *"}},
        {"bad placements in edit mode",
         "edit\n\xff\xfe\xfd\nK\xff" "1\n" + long_word + "\nusermove e2e4\n.\nusermove e2e4\n",
         {unknown("\xff\xfe\xfd"), unknown("k\xff" "1"), unknown(std::string(49, 'q')),
          not_legal("usermove"), "move *"}},
    });
    // clang-format on
}

// Before the handshake is complete a ping is not answered, so the replies are read up to the
// feature lines that "protover" brings.
TEST(EngineRobustness, BadInputBeforeTheHandshake) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    // Empty lines before "xboard" are dropped and do not count as a first line.
    ASSERT_TRUE(engine.send_raw(std::string("\n\r\n\0\0\nx\0board\r\n", 15)));
    ASSERT_TRUE(
        engine.send_raw("usermove e2e4\nusermove \xff\nping 1\n\xff garbage\nprotover 2\n"));
    Lines before;
    ASSERT_TRUE(engine.read_until("feature done=1", &before)) << engine.transcript();
    const std::string v1_error =
        "Error (incompatible): You seem to be using CECPv1. Quorvanel Chess Machine requires "
        "CECPv2";
    ASSERT_EQ(before.size(), 10u) << engine.transcript();
    EXPECT_EQ(Lines(before.begin(), before.begin() + 7),
              (Lines{v1_error, before[1], v1_error, before[3], not_legal("ping"), unknown("\xff"),
                     before[6]}));
    EXPECT_EQ(before[1].rfind("tellusererror ", 0), 0u);
    EXPECT_EQ(before[6].rfind("feature ping=1 ", 0), 0u);
    // The game then runs as usual.
    ASSERT_TRUE(engine.send_all({"accepted usermove", "accepted colors", "new", "usermove e2e4"}));
    std::string line;
    ASSERT_TRUE(engine.read_reply(&line)) << engine.transcript();
    EXPECT_EQ(line.rfind("move ", 0), 0u) << engine.transcript();
}

// A log that cannot be written changes nothing else: the engine plays, answers and ends.
void expect_plays_without_log(EngineProcess* engine, bool log_readable) {
    ASSERT_TRUE(engine->start());
    ASSERT_TRUE(engine->new_game());
    ASSERT_TRUE(engine->send("usermove e2e4"));
    std::string line;
    ASSERT_TRUE(engine->read_reply(&line)) << engine->transcript();
    EXPECT_EQ(line.rfind("move ", 0), 0u) << engine->transcript();
    ASSERT_TRUE(engine->send_all({"usermove e2e5", "quit"}));
    Lines out;
    ASSERT_TRUE(engine->read_to_end(&out));
    EXPECT_EQ(replies_of(out), Lines{"Illegal move: e2e5"}) << engine->transcript();
    int status = -1;
    ASSERT_TRUE(engine->wait_exit(&status));
    EXPECT_EQ(status, 0);
    if (log_readable) {
        EXPECT_EQ(engine->log_lines(), Lines{});
    }
}

// Each way the log's path can fail to open or to take a write; all of them work under root.
TEST(EngineRobustness, LogThatCannotBeWritten) {
    struct LogCase {
        const char* what;
        void (*block)(EngineProcess*);
        bool log_readable;  // reading /dev/full never ends
    };
    const LogCase cases[] = {
        {"a directory in its place", [](EngineProcess* e) { e->block_log(); }, true},
        {"a read-only folder", [](EngineProcess* e) { e->read_only_folder(); }, true},
        {"a path through a regular file",
         [](EngineProcess* e) {
             std::ofstream(e->dir() + "/plain");
             e->link_log(e->dir() + "/plain/chesslog.txt");
         },
         true},
        {"a link to itself", [](EngineProcess* e) { e->link_log("chesslog.txt"); }, true},
        {"a full device", [](EngineProcess* e) { e->link_log("/dev/full"); }, false},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.what);
        EngineProcess engine;
        c.block(&engine);
        expect_plays_without_log(&engine, c.log_readable);
    }
}

// The log turns into a directory in the middle of a game, and back: entries are dropped while
// it cannot be opened, and written again once it can.
TEST(EngineRobustness, LogThatDisappearsAndComesBackMidGame) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.new_game());
    // Once the answer to the ping is in the log, the engine is idle and writes nothing.
    ASSERT_TRUE(engine.send("ping 5") && engine.read_until("pong 5", nullptr));
    ASSERT_TRUE(engine.wait_log_line("stdout: pong 5"));
    const std::string log = engine.dir() + "/chesslog.txt";
    std::filesystem::remove(log);
    std::filesystem::create_directory(log);
    ASSERT_TRUE(engine.send("usermove e2e4"));
    std::string line;
    ASSERT_TRUE(engine.read_reply(&line)) << engine.transcript();
    EXPECT_EQ(line.rfind("move ", 0), 0u) << engine.transcript();
    ASSERT_TRUE(engine.sync());
    std::filesystem::remove(log);
    ASSERT_TRUE(engine.send_all({"ping 77", "quit"}));
    Lines out;
    ASSERT_TRUE(engine.read_to_end(&out));
    int status = -1;
    ASSERT_TRUE(engine.wait_exit(&status));
    EXPECT_EQ(status, 0);
    const Lines entries = engine.log_lines();
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "stdin: usermove e2e4"), entries.end());
    const Lines ping = {"stdin: ping 77", "", "stdout: pong 77"};
    EXPECT_NE(std::search(entries.begin(), entries.end(), ping.begin(), ping.end()), entries.end());
    expect_log_ends_cleanly(engine, true);
}

// The lines a log says were received ("stdin: ..."), in order.
Lines received_in(const Lines& log) {
    const std::string prefix = "stdin: ";
    Lines             received;
    for (const std::string& entry : log) {
        if (entry.rfind(prefix, 0) == 0)
            received.push_back(entry.substr(prefix.size()));
    }
    return received;
}

// A copy's log from its first line to its last, with nothing of another copy's in it.
void expect_whole_log(const Lines& log, const Lines& sent) {
    const Lines opening = {"Quorvanel Chess Machine - a chess engine for CECP v2 front ends",
                           "Version 0.9f Build 30", "Initializing socket system..."};
    ASSERT_GE(log.size(), opening.size() + 1);
    EXPECT_EQ(Lines(log.begin(), log.begin() + 3), opening);
    EXPECT_EQ(received_in(log), sent);
    EXPECT_EQ(log.back().rfind("Engine Shutdown on ", 0), 0u) << log.back();
}

// Two copies run from one folder at once, as in an engine-versus-itself match or when a front
// end starts the next game's engine before the last one has ended: the second keeps its log
// in chesslog-2.txt, and the first copy's log stays whole. Once both have ended, the next
// copy takes chesslog.txt again.
TEST(EngineRobustness, SecondCopyInTheSameFolderLeavesTheFirstCopysLogWhole) {
    const Lines handshake = {"xboard", "protover 2", "accepted usermove", "accepted colors", "new"};
    EngineProcess first;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.new_game());
    std::string first_move;
    ASSERT_TRUE(first.send("usermove e2e4") && first.read_reply(&first_move)) << first.transcript();
    ASSERT_TRUE(first.sync());

    EngineProcess second(first.dir());
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.new_game());
    std::string second_move;
    ASSERT_TRUE(second.send("usermove d2d4") && second.read_reply(&second_move))
        << second.transcript();
    ASSERT_TRUE(first.sync());  // the first copy goes on while the second runs
    int status = -1;
    ASSERT_TRUE(second.send("quit") && second.wait_exit(&status));
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(first.send("quit") && first.wait_exit(&status));
    EXPECT_EQ(status, 0);

    const Lines first_log = first.log_lines();
    expect_whole_log(first_log,
                     joined(handshake, {"usermove e2e4", "ping 1000", "ping 1001", "quit"}));
    EXPECT_NE(std::find(first_log.begin(), first_log.end(), "stdout: " + first_move),
              first_log.end());
    const Lines second_log = first.log_lines("chesslog-2.txt");
    expect_whole_log(second_log, joined(handshake, {"usermove d2d4", "quit"}));
    EXPECT_NE(std::find(second_log.begin(), second_log.end(), "stdout: " + second_move),
              second_log.end());

    EngineProcess third(first.dir());
    ASSERT_TRUE(third.start());
    ASSERT_TRUE(third.send("quit") && third.wait_exit(&status));
    expect_whole_log(third.log_lines(), {"quit"});
    EXPECT_EQ(first.log_lines("chesslog-2.txt"), second_log);
}

}  // namespace
