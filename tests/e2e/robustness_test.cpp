// The engine program under conditions a well-behaved front end avoids: commands while it
// thinks, input that is no protocol at all, and a log it cannot write. It must never crash or
// hang, never lose a later line, and keep its game as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/engine_process.h"
#include "support/protocol_lines.h"

namespace {

using Lines = std::vector<std::string>;

// White's twenty moves from the start position.
const std::set<std::string> WHITE_FIRST_MOVES = {
    "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
    "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};

// The protocol replies among the lines: comments ("#...") and thinking lines left out.
Lines replies_of(const Lines& lines) {
    Lines replies;
    for (const std::string& line : lines) {
        if (line.rfind('#', 0) != 0 && !is_thinking_line(line))
            replies.push_back(line);
    }
    return replies;
}

// An expected line ending in '*' stands for any line that begins with the text before it.
bool replies_match(const Lines& expected, const Lines& got) {
    if (expected.size() != got.size())
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& e  = expected[i];
        const bool         ok = !e.empty() && e.back() == '*'
                                    ? got[i].rfind(e.substr(0, e.size() - 1), 0) == 0
                                    : got[i] == e;
        if (!ok)
            return false;
    }
    return true;
}

// The next count replies, then those that come before the answer to a ping: a ping sent while
// the engine thinks is answered before its move, so the expected replies are read first.
Lines collect_replies(EngineProcess* engine, std::size_t count) {
    Lines       got;
    std::string line;
    while (got.size() < count && engine->read_reply(&line))
        got.push_back(line);
    Lines rest;
    EXPECT_TRUE(engine->sync(&rest)) << engine->transcript();
    const Lines more = replies_of(rest);
    got.insert(got.end(), more.begin(), more.end());
    return got;
}

// "word 0" to "word n-1".
Lines numbered(const std::string& word, int n) {
    Lines lines;
    for (int i = 0; i < n; ++i)
        lines.push_back(word + " " + std::to_string(i));
    return lines;
}

Lines joined(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool has_move_line(const Lines& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.rfind("move ", 0) == 0; });
}

// Starts the third search of a game, the engine playing White, and returns once its depth-5
// line is out, so the search is in depth 6 or deeper. The first two searches ("go" in force
// mode from the start position, taken back) only count: from the third on a search may go to
// depth 12, for many seconds; the clock of an hour still stops it after 30 seconds. The third
// is a third such "go" (force mode while it thinks, White to move in the start position), or
// with by_user_move the answer to Black's g8f6 in the game the engine plays.
bool start_long_search(EngineProcess* engine, bool by_user_move = false) {
    if (!engine->new_game() || !engine->send_all({"time 360000", "force", "go"}))
        return false;
    std::string line;
    if (!engine->read_until_prefix("move ", &line) || !engine->send_all({"force", "undo", "go"}) ||
        !engine->read_until_prefix("move ", &line)) {
        return false;
    }
    const Lines third =
        by_user_move ? Lines{"post", "usermove g8f6"} : Lines{"force", "undo", "post", "go"};
    return engine->send_all(third) && engine->read_until_prefix("5 ", &line);
}

// The log's last line is the shutdown line, behind the termination line after "quit".
void expect_log_ends_cleanly(const EngineProcess& engine, bool quit) {
    const Lines log = engine.log_lines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back().rfind("Engine Shutdown on ", 0), 0u) << log.back();
    EXPECT_EQ(log[log.size() - 2].rfind("Termination request at: ", 0) == 0, quit)
        << log[log.size() - 2];
}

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
        int status = -1;
        ASSERT_TRUE(engine.wait_exit(&status));
        EXPECT_EQ(status, 0);
        expect_log_ends_cleanly(engine, quit);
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
    int status = -1;
    ASSERT_TRUE(engine.wait_exit(&status));
    EXPECT_EQ(status, 0);
    expect_log_ends_cleanly(engine, true);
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
    int status = -1;
    ASSERT_TRUE(engine.wait_exit(&status));
    EXPECT_EQ(status, 0);
    expect_log_ends_cleanly(engine, false);
}

// Input no front end should send, each case in a fresh engine that plays Black in a new game;
// a ping behind it must be answered, with the case's replies and nothing else before it.
struct InputCase {
    const char* what;
    std::string bytes;    // sent as they are
    Lines       replies;  // protocol replies ('*' as in replies_match)
};

std::string lines_of(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Move texts that cannot be read or are not legal for White in the start position, and the
// answers to them as "usermove" arguments.
struct BadMove {
    std::string text;
    std::string reply;
};

std::vector<BadMove> bad_moves() {
    const std::string long_text(100000, 'a');
    const std::string ambiguous = "Error (ambiguous move): ";
    const std::string illegal   = "Illegal move: ";
    return {
        {"", ambiguous},
        {"e2", ambiguous + "e2"},
        {"e2e4e4", ambiguous + "e2e4e4"},
        {"i2i4", ambiguous + "i2i4"},
        {"e2e9", ambiguous + "e2e9"},
        {"e2-e4", ambiguous + "e2-e4"},
        {"0-0", ambiguous + "0-0"},
        {"e2\te4", ambiguous + "e2\te4"},
        {"e7e8Q", ambiguous + "e7e8Q"},
        {"\xff\xfe\x80\x01", ambiguous + "\xff\xfe\x80\x01"},
        // The reply is cut to 398 characters; the rest of the line is dropped unread.
        {long_text, (ambiguous + long_text).substr(0, 398)},
        {"O-O", illegal + "O-O"},
        {"o-o-o", illegal + "o-o-o"},
        {"e7e5", illegal + "e7e5"},
        {"e2e5", illegal + "e2e5"},
        {"a1a1", illegal + "a1a1"},
        {"g1f3q", illegal + "g1f3q"},
        {"e7e8k", illegal + "e7e8k"},
    };
}

std::string bad_move_lines() {
    std::string text;
    for (const BadMove& m : bad_moves())
        text += "usermove " + m.text + "\n";
    return text;
}

Lines bad_move_replies() {
    Lines replies;
    for (const BadMove& m : bad_moves())
        replies.push_back(m.reply);
    return replies;
}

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
        {"bad moves in a game", bad_move_lines() + std::string("usermove e2\0e4\r\n", 16),
         joined(bad_move_replies(), {"move *"})},
        {"bad moves in force mode",
         "force\n" + bad_move_lines() + "usermove e2e4\nusermove e2e4\n",
         joined(bad_move_replies(), {"Illegal move: e2e4"})},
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
void expect_plays_without_log(EngineProcess* engine) {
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
    EXPECT_EQ(engine->log_lines(), Lines{});
}

TEST(EngineRobustness, LogThatIsADirectory) {
    EngineProcess engine;
    engine.block_log();
    expect_plays_without_log(&engine);
}

TEST(EngineRobustness, LogInAReadOnlyFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes to read-only folders";
    EngineProcess engine;
    engine.read_only_folder();
    expect_plays_without_log(&engine);
}

}  // namespace
