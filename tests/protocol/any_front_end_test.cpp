// The mode for any front end: what the default handshake refuses is played, the rows of its
// own (sd, st, white and black, setboard, bare moves, quiet words), and what it announces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/input.h"
#include "platform/platform.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "protocol/game.h"
#include "rules/fen.h"
#include "search/search.h"
#include "support/input_pipe.h"
#include "support/protocol_lines.h"
#include "support/reset_state.h"
#include "support/transcript.h"

namespace {

using Lines = std::vector<std::string>;

class AnyFrontEnd : public testing::Test {
  protected:
    void SetUp() override {
        reset_protocol_state();
        any_front_end = 1;
    }
    void TearDown() override { reset_protocol_state(); }
};

Board position_of(const char* fen, int variant, int* side) {
    Board board{};
    char  error[FEN_ERROR_MAX];
    EXPECT_EQ(fen_read(fen, variant, &board, side, error), 0) << error;
    return board;
}

// The game's position and side to move are the FEN's; the en-passant marker's square counts
// only while it is set.
bool game_is_at(const char* fen, int variant) {
    int          side     = 0;
    const Board  expected = position_of(fen, variant, &side);
    const Board& b        = game_board;
    return std::memcmp(b.squares, expected.squares, sizeof b.squares) == 0 &&
           b.black_queenside_lost == expected.black_queenside_lost &&
           b.black_kingside_lost == expected.black_kingside_lost &&
           b.white_queenside_lost == expected.white_queenside_lost &&
           b.white_kingside_lost == expected.white_kingside_lost &&
           b.ep_active == expected.ep_active &&
           (b.ep_active == 0 || (b.ep_x == expected.ep_x && b.ep_y == expected.ep_y)) &&
           side_to_move == side;
}

struct SessionCase {
    const char* what;
    Lines       lines;   // from the engine's start
    Lines       output;  // every line it writes, "#" comments aside
    int         mode;    // game_mode afterwards
};

// The replies of a session: its "#" comments and the features announced aside.
Lines replies(const Lines& output) {
    Lines kept;
    for (const std::string& line : output)
        if (line.rfind('#', 0) != 0 && line.rfind("feature ", 0) != 0)
            kept.push_back(line);
    return kept;
}

Transcript run_lines(const Lines& lines) {
    Transcript all;
    for (const std::string& line : lines) {
        const Transcript t = transcript_run({line.c_str()});
        all.output.insert(all.output.end(), t.output.begin(), t.output.end());
        all.results.insert(all.results.end(), t.results.begin(), t.results.end());
    }
    return all;
}

// Openings that the default handshake refuses, each as a front end sends it: the engine goes
// on, answers only what asks for an answer, and a game runs.
TEST_F(AnyFrontEnd, OpeningsTheDefaultRefusesArePlayed) {
    const std::string variant_error =
        "Error (unknown variant): Variant 'berolina' is not supported/known";
    // clang-format off
    const SessionCase cases[] = {
        {"version 1: no protover, no new", {"xboard", "random", "easy", "sd 2"}, {},
         GAME_MODE_ENGINE},
        {"version 1 force and a bare move", {"xboard", "force", "e2e4", "e7e5"}, {},
         GAME_MODE_FORCE},
        {"features never confirmed", {"xboard", "protover 2", "new", "post", "force"}, {},
         GAME_MODE_FORCE},
        {"a vital feature rejected", {"xboard", "protover 2", "rejected time", "rejected usermove",
         "rejected analyze", "new", "level 40 5 0"}, {}, GAME_MODE_ENGINE},
        {"replies after the game began", {"xboard", "protover 2", "nopost", "new", "force",
         "accepted usermove", "accepted colors", "rejected ping"}, {}, GAME_MODE_FORCE},
        {"quiet words", {"xboard", "ponder off", "computer", "memory 32", "depth 8", "otim 100",
         "hard", "cores 2", "draw", "exit"}, {}, GAME_MODE_ENGINE},
        {"a first line that is not xboard", {"ping 7", "new"}, {"pong 7"}, GAME_MODE_ENGINE},
        {"both variants it offers, only those", {"xboard", "variant normal", "variant berolina"},
         {variant_error}, GAME_MODE_ENGINE},
        {"a refused move is still refused", {"xboard", "force", "e2e5", "usermove e2e5"},
         {"Illegal move: e2e5", "Illegal move: e2e5"}, GAME_MODE_FORCE},
        {"a mating bare move ends the game", {"xboard", "force", "e2e4", "f7f6", "d2d4", "g7g5",
         "d1h5"}, {"1-0 {White mates}"}, GAME_MODE_NONE},
        {"Black's mate is Black's win", {"xboard", "force", "f2f3", "e7e5", "g2g4", "d8h4"},
         {"0-1 {Black mates}"}, GAME_MODE_NONE},
        {"go in a mated position: its result, no search", {"xboard", "force",
         "setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go"}, {"1-0 {White mates}"}, GAME_MODE_NONE},
        {"go in a stalemate", {"xboard", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go"},
         {"1/2-1/2 {Stalemate}"}, GAME_MODE_NONE},
        {"result after the engine's own mate, and in force mode", {"xboard", "force",
         "e2e4", "result 1-0 {White mates}", "result 1-0 {Xboard adjudication}"}, {},
         GAME_MODE_NONE},
        {"force after the game's end goes on in force mode", {"xboard", "result 1-0", "force",
         "e2e4"}, {}, GAME_MODE_FORCE},
    };
    // clang-format on
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_protocol_state();
        any_front_end      = 1;
        const Transcript t = run_lines(c.lines);
        EXPECT_EQ(replies(t.output), c.output);
        EXPECT_EQ(t.results, std::vector<int>(c.lines.size(), 0));
        EXPECT_EQ(game_mode, c.mode);
    }
}

TEST_F(AnyFrontEnd, AnnouncesAnalysisAndSetboardAndOnlyItsVariants) {
    const Transcript t = run_lines({"protover 2"});  // also without "xboard" first
    ASSERT_EQ(t.output.size(), 5u);
    EXPECT_EQ(t.output[0], "feature " + std::string(feature_list_any_front_end));
    EXPECT_EQ(t.output[4], "feature done=1");
    const std::string features = feature_list_any_front_end;
    for (const char* offered :
         {"analyze=1", "setboard=1", "usermove=1", "variants=\"normal,knightmate\""})
        EXPECT_NE(features.find(offered), std::string::npos) << offered;
    EXPECT_EQ(features.find("berolina"), std::string::npos);
    EXPECT_STREQ(dispatch_feature_list(), feature_list_any_front_end);
    any_front_end = 0;
    EXPECT_STREQ(dispatch_feature_list(), feature_list);
}

TEST_F(AnyFrontEnd, MovesWithOrWithoutUsermoveInBothVariants) {
    run_lines({"xboard", "force", "e2e4", "usermove e7e5", "g1f3", "B8C6"});
    EXPECT_TRUE(game_is_at("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                           VARIANT_NORMAL));
    EXPECT_EQ(history_size(), 4);

    // The pieces beside the royal piece step like kings.
    run_lines({"variant knightmate", "force", "f2f3", "c7c6", "g1f2", "usermove b8c7"});
    EXPECT_TRUE(game_is_at("r1bqkbmr/ppmppppp/2p5/8/8/5P2/PPPPPMPP/RMBQKB1R w KQkq - 0 3",
                           VARIANT_KNIGHTMATE));
}

// Knights takes back with "remove" while the engine plays its side; Scid sends its handshake
// twice.
TEST_F(AnyFrontEnd, TakingBackInAnyModeAndAHandshakeSentAgain) {
    run_lines({"xboard", "force", "e2e4", "e7e5", "g1f3", "b8c6", "new"});
    run_lines({"force", "e2e4", "e7e5", "g1f3"});
    game_mode    = GAME_MODE_ENGINE;  // as after the engine's reply
    Transcript t = run_lines({"remove"});
    EXPECT_TRUE(replies(t.output).empty());
    EXPECT_TRUE(
        game_is_at("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", VARIANT_NORMAL));
    run_lines({"undo", "undo"});  // one more than is stored
    EXPECT_TRUE(game_is_at(FEN_START, VARIANT_NORMAL));

    t = run_lines({"xboard", "protover 2", "xboard", "protover 2"});
    EXPECT_EQ(replies(t.output), Lines{});
    EXPECT_EQ(std::count(t.output.begin(), t.output.end(), "feature done=1"), 2);
}

// A command that changes the game while the engine thinks ends the search without a move;
// once it has ended, the command acts as it would have at rest.
TEST_F(AnyFrontEnd, ChangesWhileThinkingActAfterTheSearchWithoutAMove) {
    // A search of this position lasts long enough to read the change.
    const Lines game = {
        "xboard", "force",
        "setboard r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5", "a2a3",
        "a7a6"};
    const char* changes[] = {"setboard 4k3/8/8/8/8/8/8/R3K3 b Q - 0 1",
                             "usermove d2d4",
                             "d2d3",
                             "undo",
                             "remove",
                             "new",
                             "variant knightmate",
                             "white",
                             "black",
                             "force"};
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        // What the change does at rest.
        reset_protocol_state();
        any_front_end = 1;
        run_lines(game);
        run_lines({change});
        const Board rest_board   = game_board;
        const int   rest_side    = side_to_move;
        const int   rest_mode    = game_mode;
        const int   rest_variant = game_variant;
        const int   rest_history = history_size();

        reset_protocol_state();
        any_front_end = 1;
        run_lines(game);
        // The search that "go" starts reads them, ends with no move, and then they act.
        InputPipe input;
        char*     none = nullptr;
        ASSERT_EQ(input_poll_line(&none, 0), -1);
        input.write_text(std::string(change) + "\n");
        platform_sleep_ms(50);
        const Transcript after = run_lines({"go"});
        EXPECT_EQ(after.results, std::vector<int>{0});
        EXPECT_EQ(replies(after.output), Lines{});
        EXPECT_EQ(std::memcmp(&game_board, &rest_board, BOARD_POSITION_BYTES), 0);
        EXPECT_EQ(side_to_move, rest_side);
        EXPECT_EQ(game_mode, rest_mode);
        EXPECT_EQ(game_variant, rest_variant);
        EXPECT_EQ(history_size(), rest_history);
        EXPECT_EQ(game_change_pending, 0);
    }
}

TEST_F(AnyFrontEnd, WhiteAndBlackSetTheSideToMoveAndTheEngineTheOther) {
    run_lines({"xboard", "black"});
    EXPECT_EQ(side_to_move, SIDE_BLACK);
    EXPECT_EQ(engine_side, SIDE_WHITE);
    run_lines({"white"});
    EXPECT_EQ(side_to_move, SIDE_WHITE);
    EXPECT_EQ(engine_side, SIDE_BLACK);
}

TEST_F(AnyFrontEnd, DepthAndTimePerMoveAreKept) {
    run_lines({"xboard", "sd 3", "st 7"});
    EXPECT_EQ(search_depth_max, 3);
    EXPECT_EQ(clock_move_seconds, 7);
    run_lines({"new", "sd -4"});  // both outlive a new game; nonsense means no limit
    EXPECT_EQ(search_depth_max, 0);
    EXPECT_EQ(clock_move_seconds, 7);
    run_lines({"level 40 5 0"});  // a time control replaces the time per move
    EXPECT_EQ(clock_move_seconds, 0);
}

TEST_F(AnyFrontEnd, SetboardInBothVariantsAndTakingBackEndsThere) {
    const char* normal = "4k3/8/8/8/8/8/4P3/R3K3 b Q - 0 1";
    Transcript  t      = run_lines({"xboard", "force", std::string("setboard ") + normal});
    EXPECT_TRUE(replies(t.output).empty());
    EXPECT_TRUE(game_is_at(normal, VARIANT_NORMAL));
    run_lines({"e8d7", "e2e4", "undo", "undo", "undo"});
    EXPECT_TRUE(game_is_at(normal, VARIANT_NORMAL));

    // Knightmate as xboard writes it: K the royal piece, M the piece that steps like a king.
    const char* knightmate = "rmbqkbmr/pppppppp/8/8/4P3/8/PPPP1PPP/RMBQKBMR b KQkq - 0 1";
    run_lines({"variant knightmate", "force", std::string("setboard ") + knightmate});
    EXPECT_TRUE(game_is_at(knightmate, VARIANT_KNIGHTMATE));

    t = run_lines({"setboard 4k3/8/8/8/8/8/8/4K3 x - - 0 1", "setboard rubbish"});
    EXPECT_EQ(replies(t.output),
              (Lines{"tellusererror Illegal position", "tellusererror Illegal position"}));
    EXPECT_TRUE(game_is_at(knightmate, VARIANT_KNIGHTMATE));
}

TEST_F(AnyFrontEnd, SetboardAfterTheGamesEndPlaysOnInForceMode) {
    run_lines({"xboard", "result 0-1", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4"});
    EXPECT_EQ(game_mode, GAME_MODE_FORCE);
    EXPECT_TRUE(game_is_at("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", VARIANT_NORMAL));
}

// Without the mode, the same words are the design's: unknown, or a refusal.
TEST_F(AnyFrontEnd, WithoutTheModeTheWordsStayUnknown) {
    any_front_end = 0;
    transcript_new_game();
    const Transcript t = run_lines({"sd 2", "st 5", "analyze", "setboard 8/8/8/8/8/8/8/K6k w",
                                    "e2e4", "white", "variant normal"});
    EXPECT_EQ(t.output,
              (Lines{unknown("sd"), unknown("st"), unknown("analyze"), unknown("setboard"),
                     unknown("e2e4"), unknown("white"),
                     "Error (unknown variant): Variant 'normal' is not supported/known"}));
    EXPECT_EQ(search_depth_max, 0);
    EXPECT_EQ(clock_move_seconds, 0);
}

}  // namespace
