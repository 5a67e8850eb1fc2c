// Game control through the dispatcher: the front end's moves (legal, illegal, unreadable),
// mate and stalemate, force mode with undo, remove and retract, edit mode, and the engine's
// turn with its move, result, resignation and restart lines.
#include "protocol/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/input.h"
#include "platform/platform.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "rules/fen.h"
#include "search/search.h"
#include "support/input_pipe.h"
#include "support/reset_state.h"
#include "support/transcript.h"

namespace {

using Lines = std::vector<std::string>;

bool same_position(const Board& a, const Board& b) {
    return std::memcmp(&a, &b, BOARD_POSITION_BYTES) == 0;
}

Board start_position(int variant) {
    Board board{};
    board_setup_start(&board, variant);
    return board;
}

// Sets the game's position from a FEN text, as edit mode would.
void set_position(const char* fen) {
    char error[FEN_ERROR_MAX];
    int  side = 0;
    ASSERT_EQ(fen_read(fen, game_variant, &game_board, &side, error), 0) << error;
    side_to_move = side;
}

// Lines other than the engine's "#" comments (pool peak, clock notes).
Lines protocol_lines(const Lines& output) {
    Lines result;
    for (const std::string& line : output) {
        if (line.rfind('#', 0) != 0) {
            result.push_back(line);
        }
    }
    return result;
}

class Game : public testing::Test {
  protected:
    void SetUp() override {
        reset_protocol_state();
        transcript_new_game();
    }
    void TearDown() override { reset_protocol_state(); }
};

TEST_F(Game, NewGameStartsWhiteToMoveWithTheEngineBlack) {
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_NORMAL)));
    EXPECT_EQ(game_variant, VARIANT_NORMAL);
    EXPECT_EQ(side_to_move, SIDE_WHITE);
    EXPECT_EQ(engine_side, SIDE_BLACK);
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    EXPECT_EQ(clock_seconds_left, NO_CLOCK);
    EXPECT_EQ(moves_to_go, -1);
    EXPECT_EQ(history_size(), 0);
}

TEST_F(Game, RejectedMovesChangeNothing) {
    struct Case {
        const char* line;
        const char* reply;
    };
    const Case cases[] = {
        {"usermove e2e5", "Illegal move: e2e5"},
        {"usermove hello", "Error (ambiguous move): hello"},
        {"usermove e2e3", "Illegal move: e2e3"},  // not the side to move
        {"usermove e1g1", "Illegal move: e1g1"},  // castling through pieces
        {"usermove", "Error (ambiguous move): "},
    };
    transcript_run({"force", "usermove d2d4"});
    const Board before = game_board;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture       log;
        const Transcript t = transcript_run({c.line});
        EXPECT_EQ(t.output, Lines{c.reply});
        EXPECT_EQ(t.results, std::vector<int>{0});
        const Lines logged = log.lines();
        ASSERT_EQ(logged.size(), 4u);
        EXPECT_EQ(logged[2], "Invalid move.");  // written before the reply
        EXPECT_EQ(logged[3], std::string("stdout: ") + c.reply);
        EXPECT_TRUE(same_position(game_board, before));
        EXPECT_EQ(side_to_move, SIDE_BLACK);
        EXPECT_EQ(history_size(), 1);
    }
    // The next legal move is accepted as usual.
    EXPECT_TRUE(transcript_run({"usermove d7d5"}).output.empty());
    EXPECT_EQ(side_to_move, SIDE_WHITE);
}

TEST_F(Game, LegalMovesAlternateAndAreStored) {
    const Transcript t =
        transcript_run({"force", "usermove e2e4", "Usermove E7E5", "usermove g1f3"});
    EXPECT_TRUE(t.output.empty());
    EXPECT_EQ(side_to_move, SIDE_BLACK);
    EXPECT_EQ(history_size(), 3);
    EXPECT_EQ(game_board.squares[5][5].kind, KIND_KNIGHT);  // f3
    EXPECT_EQ(game_board.squares[4][3].kind, KIND_PAWN);    // e5
}

TEST_F(Game, DoubleStepLeavesTheEnPassantMarker) {
    transcript_run({"force", "usermove e2e4"});
    EXPECT_EQ(game_board.ep_active, 1);
    EXPECT_EQ(game_board.ep_x, 4);
    EXPECT_EQ(game_board.ep_y, 4);
}

// The side that made the mating move wins, whichever side the engine last played: in force
// mode a front end plays both sides' moves, and a game Black won must not be recorded as 1-0.
TEST_F(Game, UserMoveThatMatesNamesTheSideThatMoved) {
    struct Case {
        const char* moves[4];
        const char* mate;
        int         engine;
        const char* log;
        const char* reply;
    };
    // clang-format off
    const Case cases[] = {
        {{"f2f3", "e7e5", "g2g4"}, "d8h4", SIDE_BLACK, "Black mates.", "0-1 {Black mates}"},
        {{"f2f3", "e7e5", "g2g4"}, "d8h4", SIDE_WHITE, "Black mates.", "0-1 {Black mates}"},
        {{"e2e4", "f7f6", "d2d4", "g7g5"}, "d1h5", SIDE_BLACK, "White mates.", "1-0 {White mates}"},
        {{"e2e4", "f7f6", "d2d4", "g7g5"}, "d1h5", SIDE_WHITE, "White mates.", "1-0 {White mates}"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reply << " engine " << c.engine);
        reset_protocol_state();
        transcript_new_game();
        transcript_run({"force"});
        for (const char* move : c.moves) {
            if (move != nullptr) {
                transcript_run({(std::string("usermove ") + move).c_str()});
            }
        }
        engine_side = c.engine;
        LogCapture       log;
        const Transcript t = transcript_run({(std::string("usermove ") + c.mate).c_str()});
        EXPECT_EQ(t.output, Lines{c.reply});
        EXPECT_EQ(log.lines()[2], c.log);
        EXPECT_EQ(game_mode, GAME_MODE_NONE);
        EXPECT_EQ(transcript_run({"usermove e2e3"}).output,
                  Lines{"Error (command not legal now): usermove"});
    }
}

TEST_F(Game, UserMoveThatStalemates) {
    transcript_run({"force"});
    set_position("7k/5K2/8/6Q1/8/8/8/8 w - - 0 1");
    LogCapture       log;
    const Transcript t = transcript_run({"usermove g5g6"});
    EXPECT_EQ(t.output, Lines{"1/2-1/2 {Stalemate}"});
    EXPECT_EQ(log.lines()[2], "Stalemate.");
    EXPECT_EQ(game_mode, GAME_MODE_NONE);
    EXPECT_EQ(transcript_run({"usermove h8h7"}).output,
              Lines{"Error (command not legal now): usermove"});
}

TEST_F(Game, UndoTakesBackOneHalfMoveInForceModeOnly) {
    transcript_run({"force", "usermove e2e4", "usermove e7e5"});
    const Board after_two = game_board;
    transcript_run({"usermove g1f3"});
    transcript_run({"undo"});
    EXPECT_TRUE(same_position(game_board, after_two));
    EXPECT_EQ(side_to_move, SIDE_WHITE);
    EXPECT_EQ(history_size(), 2);

    transcript_run({"remove"});
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_NORMAL)));
    EXPECT_EQ(side_to_move, SIDE_WHITE);
    EXPECT_EQ(history_size(), 0);

    // An empty history: nothing happens, the side is not flipped either.
    transcript_run({"undo", "retract"});
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_NORMAL)));
    EXPECT_EQ(side_to_move, SIDE_WHITE);
}

TEST_F(Game, RemoveTakesBackOneWhenOnlyOneIsStored) {
    transcript_run({"force", "usermove e2e4", "retract"});
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_NORMAL)));
    EXPECT_EQ(side_to_move, SIDE_WHITE);
}

// While the engine plays, "remove" and "retract" take back the opponent's move and the
// engine's answer, so the front end's board and the engine's stay one; after the game's end
// "remove" changes nothing.
TEST_F(Game, RetractAndRemoveOutsideForceModeTakeBackTwo) {
    transcript_run({"force", "usermove e2e4", "usermove e7e5"});
    const Board after_two = game_board;
    transcript_run({"usermove g1f3", "usermove b8c6"});
    game_leave_force_mode();  // as after the engine's answer
    Transcript t = transcript_run({"retract"});
    EXPECT_TRUE(t.output.empty());
    EXPECT_TRUE(same_position(game_board, after_two));
    EXPECT_EQ(side_to_move, SIDE_WHITE);
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    t = transcript_run({"remove"});
    EXPECT_TRUE(t.output.empty());
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_NORMAL)));
    EXPECT_EQ(history_size(), 0);

    transcript_run({"force", "usermove e2e4", "usermove e7e5"});
    game_leave_force_mode();
    transcript_run({"result 1-0"});
    const Board ended = game_board;
    t                 = transcript_run({"remove"});
    EXPECT_TRUE(t.output.empty());
    EXPECT_TRUE(same_position(game_board, ended));
    EXPECT_EQ(history_size(), 2);
}

TEST_F(Game, UndoingEverythingGivesTheVariantsStartEvenAfterEdit) {
    transcript_run(
        {"edit", "#", "Ke1", "c", "Ke8", ".", "force", "usermove e1e2", "usermove e8e7"});
    EXPECT_EQ(history_size(), 2);
    transcript_run({"undo", "undo"});
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_NORMAL)));

    transcript_run({"new", "variant knightmate", "force", "usermove b1c3", "undo"});
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_KNIGHTMATE)));
}

TEST_F(Game, EditModePlacesPiecesWithTheToggledSide) {
    transcript_run({"usermove e2e4"});  // leaves an en-passant marker and moves the game on
    const Transcript t = transcript_run({"edit", "#", "c", "Ke1", "xe4", "ke9", "zd4", "."});
    EXPECT_EQ(t.output, (Lines{"Error (unknown command): xe4", "Error (unknown command): ke9",
                               "Error (unknown command): zd4"}));
    Board expected{};
    board_put_piece(&expected, 4, 7, KIND_KING, SIDE_BLACK);
    EXPECT_TRUE(same_position(game_board, expected));
    EXPECT_EQ(edit_mode, 0);

    // The side stays toggled from one edit and one game to the next.
    transcript_run({"new", "edit", "Qd1", "pE2", "."});
    EXPECT_EQ(game_board.squares[3][7].kind, KIND_QUEEN);
    EXPECT_EQ(game_board.squares[3][7].side, SIDE_BLACK);
    EXPECT_EQ(game_board.squares[4][6].kind, KIND_PAWN);
    EXPECT_EQ(game_board.squares[4][6].side, SIDE_BLACK);
    transcript_run({"edit", "c", "Nb1", "Bc1", "Rh1", "."});
    EXPECT_EQ(game_board.squares[1][7].kind, KIND_KNIGHT);
    EXPECT_EQ(game_board.squares[2][7].kind, KIND_BISHOP);
    EXPECT_EQ(game_board.squares[7][7].kind, KIND_ROOK);
    EXPECT_EQ(game_board.squares[7][7].side, SIDE_WHITE);
}

// xboard sets up a Knightmate position with "M" for the king-stepping piece ("Mb1").
TEST_F(Game, EditModeReadsMForTheKingSteppingPieceInKnightmateOnly) {
    transcript_run({"variant knightmate"});
    Transcript t = transcript_run({"edit", "#", "Mb1", "Ng1", "Ke1", "."});
    EXPECT_TRUE(t.output.empty());
    EXPECT_EQ(game_board.squares[1][7].kind, KIND_KNIGHT);
    EXPECT_EQ(game_board.squares[6][7].kind, KIND_KNIGHT);
    EXPECT_EQ(game_board.squares[4][7].kind, KIND_KING);

    transcript_run({"new"});
    t = transcript_run({"edit", "#", "Mb1", "."});
    EXPECT_EQ(t.output, Lines{"Error (unknown command): mb1"});
    EXPECT_EQ(game_board.squares[1][7].kind, KIND_EMPTY);
}

TEST_F(Game, ClearingTheBoardInEditModeEmptiesEveryPositionField) {
    transcript_run({"force", "usermove e2e4", "edit", "#"});
    EXPECT_TRUE(same_position(game_board, Board{}));
    edit_put_piece(8, 0, KIND_QUEEN, SIDE_WHITE);
    edit_put_piece(0, -1, KIND_QUEEN, SIDE_WHITE);
    EXPECT_TRUE(same_position(game_board, Board{}));
}

// The engine's turn runs the real search, which polls the input channel: hand it a live
// pipe so that it neither meets the end of input nor reads the test's standard input.
class EngineTurn : public Game {
  protected:
    // Starts the channel's reader on the pipe, feeds text, and gives the reader time to
    // take it in before the search polls.
    void feed_before_search(const char* text) {
        char* none = nullptr;
        (void)input_poll_line(&none, 0);
        input_.write_text(text);
        platform_sleep_ms(50);
    }

    InputPipe input_;
};

// A position whose search lasts long enough to poll: the first search of a game runs to
// depth 5, polling from depth 4 on.
constexpr const char* MIDDLE_GAME =
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5";

TEST_F(EngineTurn, GoPlaysTheSideToMoveAndLeavesForceMode) {
    transcript_run({"force"});
    set_position("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    LogCapture       log;
    const Transcript t = transcript_run({"go"});
    EXPECT_EQ(protocol_lines(t.output), (Lines{"move a1a8", "1-0 {White mates}"}));
    EXPECT_EQ(engine_side, SIDE_WHITE);
    EXPECT_EQ(game_mode, GAME_MODE_NONE);  // the mate ended the game: force mode is not resumed
    EXPECT_EQ(history_size(), 1);
    const Lines logged = log.lines();
    ASSERT_GE(logged.size(), 4u);
    EXPECT_EQ(logged[2], "AI: Prompting move as white.");
    EXPECT_NE(std::find(logged.begin(), logged.end(), "MOVE: (AI calculated) a1a8."), logged.end());
}

TEST_F(EngineTurn, UserMoveIsAnsweredAtOnce) {
    set_position("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    const Transcript t     = transcript_run({"usermove e2e4"});
    const Lines      lines = protocol_lines(t.output);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("move e8", 0), 0u) << lines[0];  // only the king can move
    EXPECT_EQ(side_to_move, SIDE_WHITE);
    EXPECT_EQ(engine_side, SIDE_BLACK);
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    EXPECT_EQ(history_size(), 2);
}

TEST_F(EngineTurn, NoLegalMoveForTheEngineStartsANewNormalGame) {
    transcript_run({"variant knightmate", "name Bob"});
    EXPECT_EQ(greeting_sent, 1);
    // Black to move, then edited down to no piece at all.
    transcript_run({"force", "usermove e2e4", "edit", "#", "Ka1", "."});
    const Transcript t = transcript_run({"go"});
    EXPECT_TRUE(protocol_lines(t.output).empty());
    EXPECT_EQ(t.results, std::vector<int>{0});
    EXPECT_EQ(game_variant, VARIANT_NORMAL);
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_NORMAL)));
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    EXPECT_EQ(greeting_sent, 0);
    EXPECT_EQ(history_size(), 0);
}

TEST_F(EngineTurn, NewDuringTheSearchStartsTheNewGameWithTheLinesAfterIt) {
    transcript_run({"force"});
    set_position("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    // As the search would hand them over while it thinks:
    const Transcript during =
        transcript_run({"new", "variant knightmate", "level 40 5 0", "ping 9"}, 1);
    EXPECT_EQ(during.results, (std::vector<int>{-3, 0, 0, 0}));
    EXPECT_TRUE(during.output.empty());
    EXPECT_EQ(game_variant, VARIANT_NORMAL);  // nothing acts before the search has ended

    const Transcript t = transcript_run({"go"});
    EXPECT_EQ(protocol_lines(t.output), Lines{"pong 9"});  // no move for the old game
    EXPECT_EQ(game_change_pending, 0);
    EXPECT_EQ(game_variant, VARIANT_KNIGHTMATE);
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_KNIGHTMATE)));
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    EXPECT_EQ(moves_per_period, 40);
    EXPECT_EQ(clock_seconds_left, 300);
    EXPECT_EQ(history_size(), 0);
}

TEST_F(EngineTurn, QuitAfterNewDuringTheSearchStillEnds) {
    const Transcript during = transcript_run({"new", "post", "quit"}, 1);
    EXPECT_EQ(during.results, (std::vector<int>{-3, 0, -1}));
}

TEST_F(EngineTurn, EngineMoveThatStalematesEndsTheGame) {
    transcript_run({"force"});
    // A pawn down, White saves the game with Kf7: Black's king and pawns are then stuck.
    set_position("7k/7p/p4K1P/p7/P7/8/8/8 w - - 0 1");
    const Transcript t = transcript_run({"go"});
    EXPECT_EQ(protocol_lines(t.output), (Lines{"move f6f7", "1/2-1/2 {Stalemate}"}));
    EXPECT_EQ(game_mode, GAME_MODE_NONE);
}

TEST_F(EngineTurn, LostPositionIsResigned) {
    transcript_run({"force"});
    set_position("8/8/8/8/8/6q1/P4k2/7K w - - 0 1");  // both pawn moves allow Qg2 mate
    LogCapture       log;
    const Transcript t = transcript_run({"go"});
    EXPECT_EQ(protocol_lines(t.output), Lines{"resign"});
    EXPECT_EQ(game_mode, GAME_MODE_NONE);
    EXPECT_EQ(history_size(), 0);
    const Lines logged = log.lines();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "MOVE: (AI calculated) <resign>."),
              logged.end());
}

TEST_F(EngineTurn, MoveNowPlaysTheBestMoveFound) {
    transcript_run({"force"});
    set_position(MIDDLE_GAME);
    feed_before_search("?\n");
    const Transcript t     = transcript_run({"go"});
    const Lines      lines = protocol_lines(t.output);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("move ", 0), 0u);
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    EXPECT_EQ(history_size(), 1);
}

TEST_F(EngineTurn, PingWhileThinkingIsAnsweredAndTheSearchGoesOn) {
    transcript_run({"force"});
    set_position(MIDDLE_GAME);
    feed_before_search("ping 12\n");
    const Transcript t     = transcript_run({"go"});
    const Lines      lines = protocol_lines(t.output);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "pong 12");
    EXPECT_EQ(lines[1].rfind("move ", 0), 0u);
}

TEST_F(EngineTurn, ResultWhileThinkingEndsTheGameWithoutAMove) {
    // "go" in a game and "go" in force mode: either way the engine's search is stopped.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "force mode" : "game");
        reset_protocol_state();
        transcript_new_game();
        if (force) {
            transcript_run({"force"});
        }
        set_position(MIDDLE_GAME);
        const Board before = game_board;
        feed_before_search("result 1-0 {White resigns}\n");
        const Transcript t = transcript_run({"go"});
        EXPECT_TRUE(protocol_lines(t.output).empty());
        EXPECT_EQ(t.results, std::vector<int>{0});  // the engine stays and waits
        EXPECT_EQ(game_mode, GAME_MODE_NONE);
        EXPECT_TRUE(same_position(game_board, before));
        EXPECT_EQ(history_size(), 0);
    }
}

TEST_F(EngineTurn, NewWhileThinkingStartsTheNewGameWithoutAMove) {
    transcript_run({"force", "name Bob"});
    set_position(MIDDLE_GAME);
    feed_before_search("new\n");
    const Transcript t = transcript_run({"go"});
    EXPECT_TRUE(protocol_lines(t.output).empty());
    EXPECT_EQ(t.results, std::vector<int>{0});
    EXPECT_TRUE(same_position(game_board, start_position(VARIANT_NORMAL)));
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    EXPECT_EQ(side_to_move, SIDE_WHITE);
    EXPECT_EQ(greeting_sent, 0);
    EXPECT_EQ(game_change_pending, 0);
}

TEST_F(EngineTurn, QuitOrTheEndOfInputWhileThinkingAbandonsTheTurn) {
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        reset_protocol_state();
        transcript_new_game();
        set_position(MIDDLE_GAME);
        const Board before = game_board;
        if (quit) {
            feed_before_search("quit\n");
        } else {
            input_.end_input();
        }
        LogCapture       log;
        const Transcript t = transcript_run({"go"});
        EXPECT_TRUE(protocol_lines(t.output).empty());
        EXPECT_EQ(t.results, std::vector<int>{-1});
        EXPECT_TRUE(same_position(game_board, before));
        const Lines logged = log.lines();
        EXPECT_EQ(quit, std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
                      return line.rfind("Termination request at: ", 0) == 0;
                  }));
    }
}

}  // namespace
