// The command table as a front end meets it during a game: each command in each mode draws
// its designed reply (or none), and the engine goes on answering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/protocol_lines.h"

namespace {

using Lines = std::vector<std::string>;

struct Case {
    Lines input;   // after the handshake and "new": a normal game, the engine playing black
    Lines output;  // every reply, in order
};

// One engine per case; a "ping" after the input collects everything it answered.
void run_cases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->input.empty() ? std::string() : c->input.back());
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(engine.new_game());
        ASSERT_TRUE(engine.send_all(c->input));
        Lines out;
        ASSERT_TRUE(engine.sync(&out)) << engine.transcript();
        EXPECT_EQ(out, c->output);
    }
}

TEST(EngineCommands, GameModeCommands) {
    // clang-format off
    const Case cases[] = {
        {{"force", "force"},          {not_legal("force")}},
        {{"undo"},                    {not_legal("undo")}},
        {{"?"},                       {not_legal("?")}},
        {{"c"},                       {not_legal("c")}},
        {{"#"},                       {not_legal("#")}},
        {{"."},                       {not_legal(".")}},
        {{"random", "hard", "easy", "post", "nopost", "otim 100"}, {}},
        {{"variant normal"},   {"Error (unknown variant): Variant 'normal' is not supported/known"}},
        {{"variant berolina"}, {"Error (unknown variant): Variant 'berolina' is not supported/known"}},
        {{"variant"},          {"Error (unknown variant): Variant '' is not supported/known"}},
        {{"time 999"},         {"# setting time 9"}},
        {{"time -250"},        {"# setting time -2"}},
        {{"time abc"},         {"# setting time 0"}},
        {{"level 40 5 0", "level 0 2:30 12"}, {}},
        {{"level 40 5"},       {"#bogus level cmd(2)"}},
        {{"level 40"},         {"#bogus level cmd(1): [40|-1]"}},
        {{"level"},            {"#bogus level cmd(1): [|-1]"}},
        {{"usermove e2e5"},    {"Illegal move: e2e5"}},
        {{"accepted colors", "rejected usermove"}, {not_legal("accepted"), not_legal("rejected")}},
        // Command words are matched without case; arguments keep theirs.
        {{"FORCE", "UserMove e2e4", "usermove e2e4"}, {"Illegal move: e2e4"}},
    };
    // clang-format on
    run_cases(std::begin(cases), std::end(cases));
}

TEST(EngineCommands, EditModeRefusesGameCommands) {
    // clang-format off
    const Case cases[] = {
        {{"edit", "go", "usermove e2e4", "force", "result 1-0", "name Bob", "time 100", "otim 1",
          "level 40 5 0", "undo", "remove", "retract", "random", "edit"},
         {not_legal("go"), not_legal("usermove"), not_legal("force"), not_legal("result"),
          not_legal("name"), not_legal("time"), not_legal("otim"), not_legal("level"),
          not_legal("undo"), not_legal("remove"), not_legal("retract"), not_legal("random"),
          not_legal("edit")}},
        // Placements: a piece letter, a file a-h and a rank 1-8, nothing else.
        {{"edit", "xe4", "Ki9", "Kz1", "ke1x", "k", "Pe2", "pE2", "Qa1", "c", "Nh8", "."},
         {"Error (unknown command): xe4", "Error (unknown command): ki9",
          "Error (unknown command): kz1", "Error (unknown command): ke1x",
          "Error (unknown command): k"}},
        // "." ends edit mode and "new" does too: the commands are legal again.
        {{"edit", ".", "c"}, {not_legal("c")}},
        {{"edit", "new", "."}, {not_legal(".")}},
    };
    // clang-format on
    run_cases(std::begin(cases), std::end(cases));
}

TEST(EngineCommands, AfterTheGameEndsGameCommandsAreRefused) {
    // clang-format off
    const Case cases[] = {
        {{"result 1-0 {White resigns}", "usermove e2e4", "go", "result 1-0", "force",
          "name Bob", "edit", "variant knightmate", "retract", "time 100"},
         {not_legal("usermove"), not_legal("go"), not_legal("result"), not_legal("force"),
          not_legal("name"), not_legal("edit"), not_legal("variant"), not_legal("retract"),
          not_legal("time")}},
        // "new" starts the next game: moves are taken again.
        {{"result 0-1", "new", "force", "usermove e2e4", "usermove e2e4"},
         {"Illegal move: e2e4"}},
    };
    // clang-format on
    run_cases(std::begin(cases), std::end(cases));
}

TEST(EngineCommands, VariantKnightmateChangesTheRules) {
    // The pieces beside the royal piece step like kings in Knightmate, and the royal piece
    // jumps like a knight; in normal chess it is the other way round.
    // clang-format off
    const Case cases[] = {
        {{"variant KnightMate", "force", "usermove g1f3", "usermove e1f3", "usermove b8c6",
          "usermove e8d6"},
         {"Illegal move: g1f3", "Illegal move: b8c6"}},
        {{"force", "usermove e1f3", "usermove g1f3"}, {"Illegal move: e1f3"}},
        // "new" after a Knightmate game is normal chess again.
        {{"variant knightmate", "new", "force", "usermove g1f3"}, {}},
    };
    // clang-format on
    run_cases(std::begin(cases), std::end(cases));
}

// Castling rights are lost on the rook's corner only: the h1 rook's trip over a3 (normal
// chess) or a3 and c3 (Knightmate) costs the king side, never the queen side. The a1 rook
// leaving its corner and coming back costs the queen side.
TEST(EngineCommands, CastlingAfterARookCrossedTheAFileAwayFromItsCorner) {
    // clang-format off
    const Case cases[] = {
        {{"force", "usermove h2h4", "usermove a7a6", "usermove h1h3", "usermove a6a5",
          "usermove h3a3", "usermove b7b6", "usermove a3b3", "usermove c7c6", "usermove b1c3",
          "usermove d7d6", "usermove d2d3", "usermove e7e6", "usermove c1d2", "usermove f7f6",
          "usermove e2e3", "usermove g7g6", "usermove d1e2", "usermove h7h6", "usermove e1c1"},
         {}},
        {{"variant knightmate", "force", "usermove h2h4", "usermove a7a6", "usermove h1h3",
          "usermove a6a5", "usermove h3a3", "usermove b7b6", "usermove a3c3", "usermove c7c6",
          "usermove b2b4", "usermove d7d6", "usermove b1b2", "usermove e7e6", "usermove d2d3",
          "usermove f7f6", "usermove c1d2", "usermove g7g6", "usermove e2e3", "usermove h7h6",
          "usermove d1e2", "usermove b6b5", "usermove e1c1"},
         {}},
        {{"force", "usermove b1c3", "usermove a7a6", "usermove d2d3", "usermove a6a5",
          "usermove c1d2", "usermove b7b6", "usermove e2e3", "usermove b6b5", "usermove d1e2",
          "usermove c7c6", "usermove a1b1", "usermove c6c5", "usermove b1a1", "usermove d7d6",
          "usermove e1c1"},
         {"Illegal move: e1c1"}},
    };
    // clang-format on
    run_cases(std::begin(cases), std::end(cases));
}

TEST(EngineCommands, KnightmatePromotionToTheKingSteppingPieceIsWrittenM) {
    // White: royal piece a1, pawn e7; Black: royal piece h1. The promoted piece shows what it
    // became by the moves that follow: it steps like a king (e8d7), it cannot slide (e8e6).
    const Lines setup = {"force", "edit", "#", "Ka1", "Pe7", "c", "Kh1", "."};
    auto        with  = [&setup](Lines more) {
        Lines all = setup;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    auto knightmate = [&with](Lines more) {
        more.insert(more.begin(), "variant knightmate");
        return more;
    };
    // clang-format off
    const Case cases[] = {
        {knightmate(with({"usermove e7e8m", "usermove h1g3", "usermove e8e6", "usermove e8d7"})),
         {"Illegal move: e8e6"}},
        {knightmate(with({"usermove e7e8n", "usermove h1g3", "usermove e8e6", "usermove e8d7"})),
         {"Illegal move: e8e6"}},
        // Normal chess has no "m"; "n" is the knight.
        {with({"usermove e7e8m", "usermove e7e8n", "usermove h1g1", "usermove e8d7",
               "usermove e8d6"}),
         {"Error (ambiguous move): e7e8m", "Illegal move: e8d7"}},
    };
    // clang-format on
    run_cases(std::begin(cases), std::end(cases));
}

TEST(EngineCommands, UndoTakesMovesBackInForceMode) {
    // clang-format off
    const Case cases[] = {
        // Empty history: nothing changes, White is still to move.
        {{"force", "undo", "usermove e7e5"}, {"Illegal move: e7e5"}},
        // One undo gives the move back to the side that made it.
        {{"force", "usermove e2e4", "usermove e7e5", "undo", "usermove e7e6", "usermove d2d4"}, {}},
        {{"force", "usermove e2e4", "undo", "usermove e2e4"}, {}},
        // "remove" takes back two half-moves: White moves again from the start position.
        {{"force", "usermove e2e4", "usermove e7e5", "remove", "usermove e7e5",
          "usermove e2e4", "usermove e7e5"},
         {"Illegal move: e7e5"}},
        // With one half-move stored, "retract" takes back just that one.
        {{"force", "usermove d2d4", "retract", "usermove d7d5", "usermove d2d4"},
         {"Illegal move: d7d5"}},
        // After k half-moves, k undos give the start position, also after an edited position.
        {{"edit", "#", "Ke1", "c", "Ke8", ".", "force", "usermove e1e2", "usermove e8e7", "undo",
          "undo", "usermove e2e4"},
         {}},
    };
    // clang-format on
    run_cases(std::begin(cases), std::end(cases));
}

// xboard's Retract Move while the engine plays sends "remove": the person's move and the
// engine's answer are taken back in both modes, and the same move is legal again.
TEST(EngineCommands, RemoveAndRetractOutsideForceModeTakeBackTwo) {
    for (const Lines& args : {Lines{"-s"}, Lines{"-s", "-a"}})
        for (const char* take_back : {"remove", "retract"}) {
            SCOPED_TRACE(testing::Message() << take_back << " with " << args.back());
            EngineProcess engine;
            ASSERT_TRUE(engine.start(args));
            ASSERT_TRUE(engine.new_game());
            ASSERT_TRUE(engine.send("usermove e2e4"));
            std::string move;
            ASSERT_TRUE(engine.read_until_prefix("move ", &move)) << engine.transcript();
            ASSERT_TRUE(engine.send_all({take_back, "usermove e2e4"}));
            Lines before;
            ASSERT_TRUE(engine.read_until_prefix("move ", &move, &before)) << engine.transcript();
            for (const std::string& line : before)
                EXPECT_EQ(line.rfind('#', 0), 0u) << line;
        }
}

TEST(EngineCommands, NameGreetsOncePerGame) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.new_game());
    ASSERT_TRUE(engine.send_all({"name Opponent Two", "name Opponent Two"}));
    Lines out;
    ASSERT_TRUE(engine.sync(&out));
    ASSERT_EQ(out.size(), 1u) << engine.transcript();
    EXPECT_EQ(out[0].rfind("tellall ", 0), 0u) << out[0];
    EXPECT_NE(out[0].find("Opponent Two"), std::string::npos) << out[0];
    EXPECT_LE(out[0].size(), 398u);

    ASSERT_TRUE(engine.send_all({"new", "name Bob"}));
    ASSERT_TRUE(engine.sync(&out));
    ASSERT_EQ(out.size(), 1u) << engine.transcript();
    EXPECT_NE(out[0].find("Bob"), std::string::npos) << out[0];
}

TEST(EngineCommands, LinesOfBlanksAreAnUnknownEmptyCommand) {
    const Case cases[] = {
        {{"   "}, {"Error (unknown command): "}},
        {{" \t "}, {"Error (unknown command): "}},
        {{"  ping 3"}, {"pong 3"}},
    };
    run_cases(std::begin(cases), std::end(cases));
}

}  // namespace
