// The traffic of the common front ends, replayed against the engine program in the mode for
// any front end (-a): each opening is played to a legal reply move or to analysis lines. The
// test keeps its own copy of the position with the rules library and follows every move,
// "new", "variant" and "setboard" it sends.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/fen.h"
#include "support/engine_process.h"
#include "tools/game_mirror.h"

namespace {

using Lines = std::vector<std::string>;

enum class Expect {
    Nothing,   // no reply (a ping after the lines collects nothing but "#" comments)
    Move,      // "move X", legal in the test's position, which then plays it
    Analysis,  // thinking lines of at least three iterations, each line starting legally
};

struct Step {
    Lines  send;
    Expect expect;
};

struct FrontEnd {
    const char*       name;
    std::vector<Step> steps;
};

// The test's copy of the game: the position and the ones before it, for "undo".
struct Game {
    GameMirror              now = mirror_start(VARIANT_NORMAL);
    std::vector<GameMirror> before;

    void play(const std::string& move) {
        const GameMirror old = now;
        if (mirror_play(&now, move) == 0)  // a line that is no legal move leaves it alone
            before.push_back(old);
    }
    void start(const GameMirror& from) {
        now = from;
        before.clear();
    }
};

// Follows what a line sent to the engine does to the position.
void follow(Game* game, const std::string& line) {
    if (line == "new") {
        game->start(mirror_start(VARIANT_NORMAL));
    } else if (line == "variant knightmate") {
        game->start(mirror_start(VARIANT_KNIGHTMATE));
    } else if (line.rfind("setboard ", 0) == 0) {
        GameMirror set = game->now;
        char       error[FEN_ERROR_MAX];
        EXPECT_EQ(fen_read(line.c_str() + 9, set.variant, &set.board, &set.side, error), 0)
            << error;
        game->start(set);
    } else if (line == "white" || line == "black") {
        game->now.side = line == "white" ? SIDE_WHITE : SIDE_BLACK;
    } else if (line == "undo" || line == "remove") {
        for (int i = line == "undo" ? 1 : 2; i > 0 && !game->before.empty(); --i) {
            game->now = game->before.back();
            game->before.pop_back();
        }
    } else {
        game->play(line.rfind("usermove ", 0) == 0 ? line.substr(9) : line);
    }
}

// The first move of a thinking line's principal variation ("depth score time nodes pv").
std::string first_pv_move(const std::string& line) {
    std::istringstream in(line);
    std::string        field;
    for (int i = 0; i < 5; ++i)
        in >> field;
    return field;
}

void expect_move(EngineProcess* engine, Game* game) {
    std::string line;
    do  // the features announced come first
        ASSERT_TRUE(engine->read_reply(&line)) << engine->transcript();
    while (line.rfind("feature ", 0) == 0);
    ASSERT_EQ(line.rfind("move ", 0), 0u) << line << "\n" << engine->transcript();
    GameMirror after = game->now;
    ASSERT_EQ(mirror_play(&after, line.substr(5)), 0) << line << "\n" << engine->transcript();
    game->play(line.substr(5));
}

GameMirror mirror_of(const char* fen) {
    GameMirror m = mirror_start(VARIANT_NORMAL);
    char       error[FEN_ERROR_MAX];
    EXPECT_EQ(fen_read(fen, m.variant, &m.board, &m.side, error), 0) << error;
    return m;
}

// An analysis starts at depth 2; the lines of one that ran before are passed over.
void expect_analysis(EngineProcess* engine, const GameMirror& m) {
    int         iterations = 0;
    std::string line;
    while (iterations < 3) {
        ASSERT_TRUE(engine->read_line(&line)) << engine->transcript();
        if (!is_thinking_line(line) || (iterations == 0 && line.rfind("2 ", 0) != 0))
            continue;
        ++iterations;
        GameMirror copy = m;
        EXPECT_EQ(mirror_play(&copy, first_pv_move(line)), 0) << line << "\n"
                                                              << engine->transcript();
    }
}

void run_front_end(const FrontEnd& front_end) {
    SCOPED_TRACE(front_end.name);
    EngineProcess engine;
    ASSERT_TRUE(engine.start({"-s", "-a"}));
    Game game;
    for (const Step& step : front_end.steps) {
        for (const std::string& line : step.send)
            follow(&game, line);
        ASSERT_TRUE(engine.send_all(step.send));
        switch (step.expect) {
        case Expect::Move:
            ASSERT_NO_FATAL_FAILURE(expect_move(&engine, &game));
            break;
        case Expect::Analysis:
            ASSERT_NO_FATAL_FAILURE(expect_analysis(&engine, game.now));
            break;
        case Expect::Nothing: {
            Lines replies;
            ASSERT_TRUE(engine.sync(&replies)) << engine.transcript();
            for (const std::string& reply : replies)
                EXPECT_TRUE(reply.rfind('#', 0) == 0 || reply.rfind("feature ", 0) == 0 ||
                            is_thinking_line(reply))
                    << reply;
            break;
        }
        }
    }
    ASSERT_TRUE(engine.send("quit"));
    int status = -1;
    EXPECT_TRUE(engine.wait_exit(&status)) << engine.transcript();
    EXPECT_EQ(status, 0);
}

// What each front end sends, as recorded from it: the engine plays White when the front end
// says "go" first, then answers the person's moves.
TEST(EngineFrontEnds, PlayFromTheirOpeningTraffic) {
    // clang-format off
    const FrontEnd front_ends[] = {
        {"GNOME Chess (protocol version 1, force, a bare move, go)",
         {{{"xboard", "random", "easy", "sd 2", "go"}, Expect::Move},
          {{"force", "e7e5", "go"}, Expect::Move}}},
        {"Knights (version 1, level and depth, bare moves)",
         {{{"xboard", "level 40 0 0", "depth 8", "sd 8", "memory 32", "go"}, Expect::Move},
          {{"d7d5"}, Expect::Move}}},
        {"Knights as White, taking back while the engine plays",
         {{{"xboard", "level 40 0 0", "e2e4"}, Expect::Move},
          {{"remove"}, Expect::Nothing},
          {{"depth 3", "sd 3", "memory 32", "g1f3"}, Expect::Move}}},
        {"eboard (protover, never accepted)",
         {{{"xboard", "protover 2", "new", "level 40 5 0", "post", "hard", "e2e4"}, Expect::Move},
          {{"time 30000", "otim 30000", "d2d4"}, Expect::Move}}},
        {"Tagua (commands before the features, no clock)",
         {{{"xboard", "protover 2", "nopost", "new", "force", "accepted usermove", "accepted ping",
            "accepted setboard", "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq "
            "e3 0 1", "go"}, Expect::Move},
          {{"usermove g1f3"}, Expect::Move}}},
        {"Tagua as Black: go before the replies to the features",
         {{{"xboard", "protover 2", "nopost", "new", "force", "go", "accepted ping",
            "accepted setboard", "accepted usermove", "accepted analyze", "accepted colors",
            "accepted done"}, Expect::Move}}},
        {"ChessX: usermove and colors rejected, a whole position and st before each go",
         {{{"xboard", "protover 2", "rejected ping", "accepted setboard", "rejected usermove",
            "accepted analyze", "rejected colors", "rejected sigint", "rejected sigterm",
            "rejected variants", "rejected myname", "accepted done",
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "post", "st 1",
            "go"}, Expect::Move},
          {{"setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", "post",
            "st 1", "go"}, Expect::Move}}},
        {"tourney-manager (protover, new, no accepted)",
         {{{"xboard", "protover 2", "new", "st 1", "go"}, Expect::Move}}},
        {"ChessX's replies, time rejected, then a game with level alone",
         {{{"xboard", "protover 2", "rejected ping", "rejected playother", "rejected variants",
            "accepted analyze", "accepted setboard", "rejected sigterm", "rejected sigint",
            "rejected time", "new", "level 0 1 0", "usermove e2e4"}, Expect::Move}}},
        {"white and black (version 1)",
         {{{"xboard", "new", "black", "e7e5"}, Expect::Move}}},
        {"ChessX's Auto Respond, the person moving while the engine thinks: one move, the new "
         "position's",
         {{{"xboard", "protover 2", "accepted setboard", "rejected usermove",
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "post", "st 2",
            "go", "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
            "post", "st 1", "go"}, Expect::Move},
          {{}, Expect::Nothing}}},
    };
    // clang-format on
    for (const FrontEnd& front_end : front_ends)
        run_front_end(front_end);
}

TEST(EngineFrontEnds, AnalyseFromTheirOpeningTraffic) {
    const std::string knightmate_fen =
        "setboard rmbqkbmr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RMBQKBMR w KQkq e6 0 2";
    // clang-format off
    const FrontEnd front_ends[] = {
        {"Scid (its handshake twice, ponder off, post, setboard, analyze; exit, setboard again)",
         {{{"xboard", "protover 2", "ponder off", "post", "force", "xboard", "protover 2",
            "ponder off", "post",
            "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
            "analyze"}, Expect::Analysis},
          {{"exit", "force", "setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "analyze"},
           Expect::Analysis},
          {{"exit"}, Expect::Nothing}}},
        {"ChessX (features rejected, setboard accepted, analysis)",
         {{{"xboard", "protover 2", "rejected ping", "accepted analyze", "accepted setboard",
            "rejected time", "new", "post", "setboard 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
            "analyze"}, Expect::Analysis},
          {{"exit"}, Expect::Nothing}}},
        {"ChessX's Auto Respond after an analysis: exit, the position, st and go at once",
         {{{"xboard", "protover 2", "accepted setboard", "rejected usermove", "accepted analyze",
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "post",
            "analyze"}, Expect::Analysis},
          {{"exit", "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
            "post", "st 1", "go"}, Expect::Move}}},
        {"PyChess's analyzer (moves during analysis restart it)",
         {{{"xboard", "protover 2", "accepted usermove", "accepted setboard", "new", "force",
            "post", "analyze"}, Expect::Analysis},
          {{"usermove e2e4"}, Expect::Analysis},
          {{"e7e5"}, Expect::Analysis},
          {{"undo"}, Expect::Analysis},
          {{"new"}, Expect::Analysis},
          {{"exit", "force"}, Expect::Nothing}}},
        {"xboard's Analysis mode in Knightmate",
         {{{"xboard", "protover 2", "accepted setboard", "accepted usermove", "new",
            "variant knightmate", "post", "force", knightmate_fen.c_str(), "analyze"},
           Expect::Analysis},
          {{"usermove d2d4"}, Expect::Analysis},
          {{"exit"}, Expect::Nothing}}},
    };
    // clang-format on
    for (const FrontEnd& front_end : front_ends)
        run_front_end(front_end);
}

// A mated or stalemated position has nothing to analyse: no thinking line, "." answers with an
// empty status, "exit" ends the analysis, and the next position is analysed as usual.
TEST(EngineFrontEnds, AnalysisOfAFinishedPosition) {
    for (const char* finished :
         {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
        SCOPED_TRACE(finished);
        EngineProcess engine;
        ASSERT_TRUE(engine.start({"-s", "-a"}));
        ASSERT_TRUE(engine.send_all({"xboard", "protover 2", "new", "force",
                                     std::string("setboard ") + finished, "post", "analyze", "."}));
        Lines out;
        ASSERT_TRUE(engine.sync(&out)) << engine.transcript();
        Lines replies;
        for (const std::string& line : out)
            if (line.rfind("feature ", 0) != 0)
                replies.push_back(line);
        EXPECT_EQ(replies, Lines{"stat01: 0 0 0 0 0"});
        ASSERT_TRUE(
            engine.send_all({"exit", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "analyze"}));
        ASSERT_NO_FATAL_FAILURE(
            expect_analysis(&engine, mirror_of("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1")));
        ASSERT_TRUE(engine.send("exit"));
        ASSERT_TRUE(engine.sync()) << engine.transcript();
    }
}

// Once the analysis has gone as deep as it goes it waits, reading commands as while thinking:
// "." reports the last iteration whole, a move restarts it once, "go" is refused.
TEST(EngineFrontEnds, AFinishedAnalysisWaitsAsWhileThinking) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start({"-s", "-a"}));
    ASSERT_TRUE(
        engine.send_all({"xboard", "protover 2", "new", "force",
                         "setboard k7/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/7K w - - 0 1", "analyze"}));
    Lines       seen;
    std::string line;
    ASSERT_TRUE(engine.read_until_prefix("12 ", &line, &seen)) << engine.transcript();
    ASSERT_TRUE(engine.send("."));
    ASSERT_TRUE(engine.read_until_prefix("stat01: ", &line)) << engine.transcript();
    std::istringstream in(line.substr(8));
    int                time = -1, nodes = -1, depth = -1, left = -1, total = -1;
    ASSERT_TRUE(in >> time >> nodes >> depth >> left >> total) << line;
    EXPECT_EQ(depth, 12);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(total, 3);  // Kh1's three steps: the pawns are locked

    ASSERT_TRUE(engine.send("h1g1"));
    Lines again;
    ASSERT_TRUE(engine.read_until_prefix("12 ", &line, &again)) << engine.transcript();
    seen.insert(seen.end(), again.begin(), again.end());
    ASSERT_TRUE(engine.send("go"));
    Lines replies;
    ASSERT_TRUE(engine.sync(&replies)) << engine.transcript();
    seen.insert(seen.end(), replies.begin(), replies.end());
    Lines answered;
    for (const std::string& reply : replies)
        if (reply.rfind('#', 0) != 0)
            answered.push_back(reply);
    EXPECT_EQ(answered, Lines{"Error (command not legal now): go"});
    int started = 0;
    for (const std::string& l : seen)
        started += l.rfind("2 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(started, 2) << "the first analysis and the one the move restarted";
    ASSERT_TRUE(engine.send("exit"));
    ASSERT_TRUE(engine.sync()) << engine.transcript();
}

// "." while analysing answers with the protocol's status line, and the analysis goes on.
TEST(EngineFrontEnds, StatusLineWhileAnalysing) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start({"-s", "-a"}));
    ASSERT_TRUE(engine.send_all({"xboard", "protover 2", "new", "analyze"}));
    std::string line;
    ASSERT_TRUE(engine.read_until_prefix("4 ", &line)) << engine.transcript();  // depth 4 began
    ASSERT_TRUE(engine.send("."));
    ASSERT_TRUE(engine.read_until_prefix("stat01: ", &line)) << engine.transcript();
    std::istringstream in(line.substr(8));
    int                time = -1, nodes = -1, depth = -1, left = -1, total = -1;
    ASSERT_TRUE(in >> time >> nodes >> depth >> left >> total) << line;
    EXPECT_GE(depth, 4);
    EXPECT_EQ(total, 20);  // White's moves from the start
    EXPECT_GE(left, 0);
    EXPECT_LE(left, total);
    ASSERT_TRUE(engine.send("exit"));
    ASSERT_TRUE(engine.sync()) << engine.transcript();
}

}  // namespace
