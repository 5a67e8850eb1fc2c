// UCI sessions with the engine program in the mode for any front end: the handshake, positions
// with moves in both variants, every form of "go", "stop" and "isready" while thinking, and the
// bad inputs, each answered by an "info string" that changes nothing. The test keeps its own
// copy of every position with the rules library and checks each best move and the first move
// of each thinking line against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/fen.h"
#include "support/engine_process.h"
#include "support/engine_replies.h"
#include "tools/game_mirror.h"

namespace {

using Lines = std::vector<std::string>;

const Lines HANDSHAKE = {
    "id name Quorvanel 0.9f", "id author Ostrevane",
    "option name UCI_Variant type combo default chess var chess var knightmate"};

bool start_uci(EngineProcess* engine, Lines* before = nullptr) {
    return engine->start({"-s", "-a"}) && engine->send("uci") &&
           engine->read_until("uciok", before);
}

// The words of a line.
Lines words_of(const std::string& line) {
    std::istringstream in(line);
    Lines              words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The position the test expects: a start and moves played on it.
GameMirror position_of(int variant, const char* fen, const Lines& moves) {
    GameMirror mirror = mirror_start(variant);
    if (fen != nullptr) {
        char error[FEN_ERROR_MAX];
        EXPECT_EQ(fen_read(fen, variant, &mirror.board, &mirror.side, error), 0) << fen;
        mirror.variant = variant;
    }
    for (const std::string& move : moves)
        EXPECT_EQ(mirror_play(&mirror, move), 0) << move;
    return mirror;
}

bool legal_in(const GameMirror& mirror, const std::string& move) {
    GameMirror copy = mirror;
    return mirror_play(&copy, move) == 0;
}

// Reads up to the best move; every thinking line must be well formed and begin its line with
// a legal move. The lines before the best move go to *before.
std::string read_best_move(EngineProcess* engine, const GameMirror& mirror,
                           Lines* before = nullptr) {
    std::string line;
    Lines       lines;
    EXPECT_TRUE(engine->read_until_prefix("bestmove ", &line, &lines)) << engine->transcript();
    for (const std::string& l : lines) {
        const Lines w = words_of(l);
        if (w.size() < 2 || w[0] != "info" || w[1] == "string")
            continue;
        EXPECT_GE(w.size(), 14U) << l;  // with a line
        if (w.size() < 14)
            continue;
        EXPECT_EQ(w[1], "depth") << l;
        EXPECT_TRUE(w[3] == "score" && (w[4] == "cp" || w[4] == "mate")) << l;
        EXPECT_TRUE(w[6] == "nodes" && w[8] == "nps" && w[10] == "time" && w[12] == "pv") << l;
        EXPECT_TRUE(legal_in(mirror, w[13])) << l;
    }
    if (before != nullptr)
        *before = lines;
    return line.substr(9);
}

int deepest_iteration(const Lines& lines) {
    int deepest = 0;
    for (const std::string& l : lines) {
        const Lines w = words_of(l);
        if (w.size() > 2 && w[0] == "info" && w[1] == "depth")
            deepest = std::max(deepest, std::stoi(w[2]));
    }
    return deepest;
}

bool has_info_string(const Lines& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.rfind("info string ", 0) == 0; });
}

TEST(EngineUci, HandshakeAnswersWithTheIdentityTheOptionAndUciok) {
    EngineProcess engine;
    Lines         before;
    ASSERT_TRUE(start_uci(&engine, &before));
    EXPECT_EQ(before, HANDSHAKE);
    ASSERT_TRUE(engine.send("isready"));
    Lines after;
    ASSERT_TRUE(engine.read_until("readyok", &after));
    EXPECT_EQ(after, Lines{});
    ASSERT_TRUE(engine.send("quit"));
    expect_clean_exit(&engine, true);
}

// "uci" first selects UCI only in the mode for any front end; elsewhere the design's answers.
TEST(EngineUci, UciFirstLineOutsideTheModeIsAnsweredAsBefore) {
    {
        EngineProcess engine;
        ASSERT_TRUE(engine.start({"-s"}) && engine.send("uci"));
        Lines lines;
        ASSERT_TRUE(engine.read_to_end(&lines));
        EXPECT_EQ(lines, (Lines{"If you're just some human, sorry there is no proper interface! "
                                "Better leave the usage to the GUI frontends.",
                                "Use XBoard/WinBoard, Checkmate, PyChess or others."}));
    }
    EngineProcess engine;
    ASSERT_TRUE(engine.start({"-s", "-a"}) && engine.send("xboard") && engine.send("uci"));
    Lines replies;
    ASSERT_TRUE(engine.sync(&replies));
    EXPECT_EQ(replies, Lines{"Error (unknown command): uci"});
}

struct GoCase {
    const char* go;
    bool        infinite;  // stopped after its first thinking line
};

const GoCase GO_CASES[] = {
    {"go wtime 2000 btime 2000 winc 100 binc 100", false},
    {"go wtime 3000 btime 3000 movestogo 5", false},
    {"go depth 3", false},
    {"go movetime 300", false},
    {"go nodes 5000", false},
    {"go ponder wtime 1000 btime 1000", false},
    {"go", false},
    {"go infinite", true},
};

struct PositionCase {
    int         variant;
    const char* command;  // the "position" line
    const char* fen;      // null: the variant's start
    Lines       moves;
};

const PositionCase POSITIONS[] = {
    {VARIANT_NORMAL, "position startpos moves e2e4 e7e5 g1f3", nullptr, {"e2e4", "e7e5", "g1f3"}},
    {VARIANT_NORMAL,
     "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
     "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
     {"e1g1", "e8c8"}},
    {VARIANT_KNIGHTMATE,
     "position startpos moves e2e4 d7d5 e1f3",
     nullptr,
     {"e2e4", "d7d5", "e1f3"}},
    {VARIANT_KNIGHTMATE,
     "position fen rmbqkbmr/1P6/8/8/8/8/8/RMBQKBMR w KQ - 0 1 moves b7a8m e8f6",
     "rmbqkbmr/1P6/8/8/8/8/8/RMBQKBMR w KQ - 0 1",
     {"b7a8m", "e8f6"}},
};

TEST(EngineUci, EveryGoFormPlaysALegalMoveInBothVariants) {
    for (const PositionCase& p : POSITIONS) {
        EngineProcess engine;
        ASSERT_TRUE(start_uci(&engine));
        if (p.variant == VARIANT_KNIGHTMATE) {
            ASSERT_TRUE(engine.send("setoption name UCI_Variant value knightmate"));
        }
        const GameMirror mirror = position_of(p.variant, p.fen, p.moves);
        for (const GoCase& g : GO_CASES) {
            SCOPED_TRACE(std::string(p.command) + " / " + g.go);
            // Each the first search of a game: a "go" without limits stops at depth 5.
            ASSERT_TRUE(engine.send("ucinewgame") && engine.send(p.command) && engine.send(g.go));
            if (g.infinite) {
                std::string first;
                ASSERT_TRUE(engine.read_until_prefix("info depth ", &first));
                ASSERT_TRUE(engine.send("stop"));
            }
            Lines             before;
            const std::string best = read_best_move(&engine, mirror, &before);
            EXPECT_TRUE(legal_in(mirror, best)) << best;
            EXPECT_FALSE(has_info_string(before)) << engine.transcript();
        }
    }
}

// Bad input: an "info string" and nothing changed (a position keeps the moves before a bad one).
struct BadInputCase {
    Lines      send;  // then "go depth 2"
    GameMirror expected;
};

TEST(EngineUci, BadInputGetsAnInfoStringAndChangesNothing) {
    const BadInputCase cases[] = {
        {{"position startpos moves e2e4 e7e4 g1f3"},
         position_of(VARIANT_NORMAL, nullptr, {"e2e4"})},
        {{"position startpos moves e2e4 e7e5 g1f3 zz"},
         position_of(VARIANT_NORMAL, nullptr, {"e2e4", "e7e5", "g1f3"})},
        {{"position startpos moves e2e4", "position fen rnbqkbnr/zz w - - 0 1"},
         position_of(VARIANT_NORMAL, nullptr, {"e2e4"})},
        {{"position startpos moves e2e4", "position sideways"},
         position_of(VARIANT_NORMAL, nullptr, {"e2e4"})},
        {{"setoption name UCI_Variant value crazyhouse", "position startpos moves g1f3"},
         position_of(VARIANT_NORMAL, nullptr, {"g1f3"})},
        {{"position startpos moves g1f3", "setoption name Hash value 16"},
         position_of(VARIANT_NORMAL, nullptr, {"g1f3"})},
        {{"position startpos moves g1f3", "fly"}, position_of(VARIANT_NORMAL, nullptr, {"g1f3"})},
        {{"position startpos moves g1f3", "go depth x"},  // and an answer to that "go" too
         position_of(VARIANT_NORMAL, nullptr, {"g1f3"})},
    };
    for (const BadInputCase& c : cases) {
        SCOPED_TRACE(c.send.back());
        EngineProcess engine;
        ASSERT_TRUE(start_uci(&engine));
        ASSERT_TRUE(engine.send_all(c.send) && engine.send("go depth 2"));
        Lines             before;
        const std::string best = read_best_move(&engine, c.expected, &before);
        EXPECT_TRUE(has_info_string(before)) << engine.transcript();
        EXPECT_TRUE(legal_in(c.expected, best)) << best;
    }
}

TEST(EngineUci, NoLegalMoveAnswersBestmove0000AndAMateIsScoredAsMate) {
    EngineProcess engine;
    ASSERT_TRUE(start_uci(&engine));
    ASSERT_TRUE(engine.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1") &&
                engine.send("go depth 3"));
    Lines before;
    ASSERT_TRUE(engine.read_until("bestmove 0000", &before));
    EXPECT_TRUE(has_info_string(before));

    const char* fen = "7k/8/5KQ1/8/8/8/8/8 w - - 0 1";
    ASSERT_TRUE(engine.send(std::string("position fen ") + fen) && engine.send("go depth 3"));
    EXPECT_EQ(read_best_move(&engine, position_of(VARIANT_NORMAL, fen, {}), &before), "g6g7");
    for (const std::string& line : before)
        EXPECT_NE(line.find(" score mate 1 "), std::string::npos) << line;
}

// Plays the first two searches of a game and returns the position of its third, where a
// search may deepen to depth 12, in *mirror and as the "position" line.
std::string third_search_position(EngineProcess* engine, GameMirror* mirror) {
    *mirror              = mirror_start(VARIANT_NORMAL);
    std::string position = "position startpos moves";
    for (const char* reply : {"e7e6", "a7a6"}) {
        EXPECT_TRUE(engine->send(position) && engine->send("go depth 2"));
        const std::string best = read_best_move(engine, *mirror);
        EXPECT_EQ(mirror_play(mirror, best), 0) << best;
        EXPECT_EQ(mirror_play(mirror, reply), 0) << reply;
        position += " " + best + " " + reply;
    }
    return position;
}

TEST(EngineUci, IsreadyAndStopAreAnsweredWhileThinking) {
    for (const char* go : {"go infinite", "go movetime 60000"}) {
        SCOPED_TRACE(go);
        EngineProcess engine;
        ASSERT_TRUE(start_uci(&engine));
        GameMirror        third;
        const std::string position = third_search_position(&engine, &third);
        ASSERT_TRUE(engine.send(position) && engine.send(go));
        std::string line;
        ASSERT_TRUE(engine.read_until_prefix("info depth 5 ", &line, nullptr, DEEP_SEARCH_MS));
        ASSERT_TRUE(engine.send("isready"));
        Lines before;
        ASSERT_TRUE(engine.read_until("readyok", &before));
        for (const std::string& l : before)
            EXPECT_NE(l.rfind("bestmove", 0), 0U) << "the search ended before isready";
        ASSERT_TRUE(engine.send("stop"));
        EXPECT_TRUE(legal_in(third, read_best_move(&engine, third)));
        ASSERT_TRUE(engine.send("quit"));
        expect_clean_exit(&engine, true);
    }
}

TEST(EngineUci, QuitWhileThinkingAnswersTheGoThenEnds) {
    EngineProcess engine;
    ASSERT_TRUE(start_uci(&engine));
    ASSERT_TRUE(engine.send("position startpos") && engine.send("go infinite"));
    std::string line;
    ASSERT_TRUE(engine.read_until_prefix("info depth ", &line));
    ASSERT_TRUE(engine.send("quit"));
    const GameMirror start = mirror_start(VARIANT_NORMAL);
    EXPECT_TRUE(legal_in(start, read_best_move(&engine, start)));
    expect_clean_exit(&engine, true);
}

// Lines sent before the answer to a "go" wait for it, in order, and none is lost.
TEST(EngineUci, LinesSentWhileThinkingWaitForTheMove) {
    EngineProcess engine;
    ASSERT_TRUE(start_uci(&engine));
    ASSERT_TRUE(engine.send_all({"position startpos", "go depth 5", "position startpos moves e2e4",
                                 "go depth 3", "isready"}));
    const GameMirror start = mirror_start(VARIANT_NORMAL);
    EXPECT_TRUE(legal_in(start, read_best_move(&engine, start)));
    const GameMirror after = position_of(VARIANT_NORMAL, nullptr, {"e2e4"});
    EXPECT_TRUE(legal_in(after, read_best_move(&engine, after)));
    ASSERT_TRUE(engine.read_until("readyok", nullptr));
}

// A position that continues the last one is the same game, whose depth schedule goes on: the
// first search of a game stops at depth 5, the second without a clock reaches 6.
TEST(EngineUci, APositionThatContinuesTheGameKeepsItsDepthSchedule) {
    struct Step {
        const char* command;  // before "position"
        Lines       moves;
        int         deepest;
    };
    const Step steps[] = {
        {nullptr, {"e2e4"}, 5},
        {nullptr, {"e2e4", "e7e5", "g1f3"}, 6},  // continues
        {"ucinewgame", {"e2e4", "e7e5", "g1f3"}, 5},
        {nullptr, {"d2d4"}, 5},  // does not continue
    };
    EngineProcess engine;
    ASSERT_TRUE(start_uci(&engine));
    for (const Step& s : steps) {
        if (s.command != nullptr) {
            ASSERT_TRUE(engine.send(s.command));
        }
        std::string position = "position startpos moves";
        for (const std::string& m : s.moves)
            position += " " + m;
        SCOPED_TRACE(position);
        ASSERT_TRUE(engine.send(position) && engine.send("go depth 6"));
        Lines before;
        (void)read_best_move(&engine, position_of(VARIANT_NORMAL, nullptr, s.moves), &before);
        EXPECT_EQ(deepest_iteration(before), s.deepest);
    }
}

}  // namespace
