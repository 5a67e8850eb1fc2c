// Whole games against the engine program through pipes. The test plays the front end and
// keeps its own copy of the position with the rules library, so every move the engine sends
// is checked for legality and every announced end of game against the position.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/fen.h"
#include "support/engine_process.h"
#include "tools/game_mirror.h"

namespace {

using Lines = std::vector<std::string>;

const std::string WHITE_MATES = "1-0 {White mates}";
const std::string BLACK_MATES = "0-1 {Black mates}";
const std::string STALEMATE   = "1/2-1/2 {Stalemate}";

// The test's own copy of the game starts from a FEN.
GameMirror mirror_from_fen(const char* fen, int variant) {
    GameMirror m;
    m.variant = variant;
    char error[FEN_ERROR_MAX];
    EXPECT_EQ(fen_read(fen, variant, &m.board, &m.side, error), 0) << fen << ": " << error;
    return m;
}

// The same position as edit mode leaves it: "#" clears the castling bytes (castling not
// lost) and the en-passant marker, the pieces are placed one by one.
GameMirror mirror_edited(const char* fen, int variant) {
    GameMirror m = mirror_from_fen(fen, variant);
    Board      edited{};
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y)
            edited.squares[x][y] = m.board.squares[x][y];
    }
    m.board = edited;
    return m;
}

// Edit-mode commands that set up the mirror's position; White must be the side to move.
Lines edit_commands(const GameMirror& m) {
    static const char LETTERS[] = " qkr b n p";  // by kind: the royal piece is k, kind 7 is n
    Lines             white     = {"edit", "#"};
    Lines             black     = {"c"};
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const Square& sq = m.board.squares[x][y];
            if (sq.kind == KIND_EMPTY)
                continue;
            const std::string word = {static_cast<char>(LETTERS[sq.kind] - 'a' + 'A'),
                                      static_cast<char>('a' + x), static_cast<char>('8' - y)};
            (sq.side == SIDE_WHITE ? white : black).push_back(word);
        }
    }
    white.insert(white.end(), black.begin(), black.end());
    white.push_back(".");
    return white;
}

struct GameRecord {
    Lines       moves;   // both sides, in order
    std::string result;  // the result line, "resign", or empty when the ply limit came first
    int         engine_moves = 0;
};

// The engine plays the side to move from now ("go" has been sent); the test answers with
// moves of its chooser until the game ends or max_plies half-moves have been played. The
// winner named after a mate is the side opposite the engine.
template <typename Chooser>
GameRecord play_game(EngineProcess* engine, GameMirror* m, int max_plies, Chooser choose) {
    GameRecord  game;
    const int   engine_side = m->side;
    const auto  mate_line   = engine_side == SIDE_WHITE ? WHITE_MATES : BLACK_MATES;
    const auto  user_mates  = engine_side == SIDE_WHITE ? BLACK_MATES : WHITE_MATES;
    std::string line;
    while (static_cast<int>(game.moves.size()) < max_plies) {
        if (!engine->read_reply(&line)) {
            ADD_FAILURE() << "no reply\n" << engine->transcript();
            return game;
        }
        if (line == "resign") {
            game.result = line;
            return game;
        }
        if (line.rfind("move ", 0) != 0) {
            ADD_FAILURE() << "unexpected line: " << line << "\n" << engine->transcript();
            return game;
        }
        const std::string move = line.substr(5);
        if (mirror_play(m, move) != 0) {
            ADD_FAILURE() << "illegal engine move " << move << "\n" << engine->transcript();
            return game;
        }
        game.moves.push_back(move);
        ++game.engine_moves;
        Lines replies = mirror_moves(*m);
        if (replies.empty()) {
            EXPECT_TRUE(engine->read_reply(&game.result)) << engine->transcript();
            EXPECT_EQ(game.result, mirror_in_check(*m) == 0 ? mate_line : STALEMATE);
            return game;
        }
        const std::string answer = choose(replies);
        EXPECT_EQ(mirror_play(m, answer), 0);
        game.moves.push_back(answer);
        if (!engine->send("usermove " + answer)) {
            ADD_FAILURE() << "engine gone\n" << engine->transcript();
            return game;
        }
        if (mirror_moves(*m).empty()) {
            EXPECT_TRUE(engine->read_reply(&game.result));
            EXPECT_EQ(game.result, mirror_in_check(*m) == 0 ? user_mates : STALEMATE);
            return game;
        }
    }
    return game;
}

std::string first_move(const Lines& moves) {
    return moves.front();
}

bool log_has_line(const EngineProcess& engine, const std::string& wanted) {
    const Lines log = engine.log_lines();
    return std::find(log.begin(), log.end(), wanted) != log.end();
}

// Starts a game with the engine playing White from an edited position: "go" is sent.
bool start_from_edit(EngineProcess* engine, const GameMirror& m) {
    if (!engine->start() || !engine->new_game())
        return false;
    if (m.variant == VARIANT_KNIGHTMATE && !engine->send("variant knightmate"))
        return false;
    return engine->send_all(edit_commands(m)) && engine->send("go");
}

TEST(EngineGame, NormalChessFromAPositionWithMateInTwo) {
    // White: queen b6, king f3; Black: king h5. Every defence is mated on the next move.
    GameMirror    m = mirror_edited("8/8/1Q6/7k/8/5K2/8/8 w - - 0 1", VARIANT_NORMAL);
    EngineProcess engine;
    ASSERT_TRUE(start_from_edit(&engine, m));
    const GameRecord game = play_game(&engine, &m, 10, first_move);
    EXPECT_EQ(game.result, WHITE_MATES) << engine.transcript();
    EXPECT_EQ(game.engine_moves, 2);
    EXPECT_TRUE(log_has_line(engine, "MOVE: (AI calculated) " + game.moves.back() + "."));
    EXPECT_TRUE(log_has_line(engine, "AI: Prompting move as white."));
    // The game is over: moves are refused until "new".
    Lines out;
    ASSERT_TRUE(engine.send("usermove h5h4"));
    ASSERT_TRUE(engine.sync(&out));
    EXPECT_EQ(out, Lines{"Error (command not legal now): usermove"});
}

TEST(EngineGame, KnightmateFromAPositionWithMateInTwo) {
    // White: royal piece b6 (jumps like a knight), king-stepping piece c2, queen h8;
    // Black: royal piece e5, pawn f6.
    GameMirror    m = mirror_edited("7Q/8/1K3p2/4k3/8/8/2M5/8 w - - 0 1", VARIANT_KNIGHTMATE);
    EngineProcess engine;
    ASSERT_TRUE(start_from_edit(&engine, m));
    const GameRecord game = play_game(&engine, &m, 10, first_move);
    EXPECT_EQ(game.result, WHITE_MATES) << engine.transcript();
    EXPECT_EQ(game.engine_moves, 2);
}

// From the start position against a chooser of random legal moves (fixed seed), with a
// one-second clock that keeps every search short: every engine move must be legal and
// every end of game announced as the position says.
TEST(EngineGame, LongerGamesInBothVariantsStayConsistent) {
    struct Case {
        const char* fen;
        int         variant;
        unsigned    seed;
    };
    const Case cases[] = {{FEN_START, VARIANT_NORMAL, 1},
                          {FEN_START, VARIANT_NORMAL, 2},
                          {FEN_KNIGHTMATE_START, VARIANT_KNIGHTMATE, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        GameMirror    m = mirror_from_fen(c.fen, c.variant);
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(engine.new_game());
        if (c.variant == VARIANT_KNIGHTMATE) {
            ASSERT_TRUE(engine.send("variant knightmate"));
        }
        ASSERT_TRUE(engine.send_all({"time 100", "force", "go"}));
        std::mt19937     random(c.seed);
        const GameRecord game = play_game(&engine, &m, 120, [&random](const Lines& moves) {
            return moves[random() % moves.size()];
        });
        EXPECT_GE(game.engine_moves, 1);
        if (game.result.empty()) {
            EXPECT_EQ(game.moves.size(), 120u) << engine.transcript();
        }
        EXPECT_TRUE(engine.sync()) << engine.transcript();
    }
}

// White has a single pawn, blocked, and no royal piece: not one move can be generated.
const char* const KINGLESS_BLOCKED = "7k/8/8/8/8/p7/P7/8 w - - 0 1";

struct EndCase {
    const char* what;
    const char* fen;       // White to move
    Lines       input;     // after the position is set up
    Lines       output;    // every reply, "move" standing for any "move ..." line
    const char* log_line;  // must be in the log ("" for none)
};

TEST(EngineGame, MateStalemateAndResignation) {
    // clang-format off
    const EndCase cases[] = {
        {"the user mates", "7k/Q7/6K1/8/8/8/8/8 w - - 0 1",
         {"usermove a7a8", "usermove h8g8"},
         {WHITE_MATES, "Error (command not legal now): usermove"}, "White mates."},
        {"the user stalemates", "7k/Q7/6K1/8/8/8/8/8 w - - 0 1",
         {"usermove a7f7", "usermove h8g8", "go"},
         {STALEMATE, "Error (command not legal now): usermove", "Error (command not legal now): go"},
         "Stalemate."},
        {"the engine mates in one", "7k/Q7/6K1/8/8/8/8/8 w - - 0 1",
         {"go"}, {"move", WHITE_MATES}, ""},
        {"the engine resigns a lost position", "8/8/1q6/8/8/4k3/2K5/3r4 w - - 0 1",
         {"go", "usermove c2b2"},
         {"resign", "Error (command not legal now): usermove"}, "MOVE: (AI calculated) <resign>."},
        // Stalemated: the root moves are generated without the king-safety filter, every one
        // is illegal, and a side whose every move loses resigns.
        {"the engine is stalemated", "7k/8/8/8/8/1q6/8/K7 w - - 0 1",
         {"go"}, {"resign"}, "MOVE: (AI calculated) <resign>."},
        // Not a single move generated (a lone blocked pawn): nothing is sent and a new normal
        // game begins, in which the engine plays Black again.
        {"the engine has no move", KINGLESS_BLOCKED, {"go", "force", "usermove e2e4"}, {}, ""},
    };
    // clang-format on
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        const GameMirror m = mirror_edited(c.fen, VARIANT_NORMAL);
        EngineProcess    engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(engine.new_game());
        ASSERT_TRUE(engine.send_all(edit_commands(m)));
        ASSERT_TRUE(engine.send_all(c.input));
        // A ping is answered at once even while the engine thinks, so the expected replies
        // are read first and the ping only shows that nothing else follows.
        Lines       replies;
        GameMirror  after = m;
        std::string line;
        while (replies.size() < c.output.size() && engine.read_reply(&line)) {
            if (line.rfind("move ", 0) == 0) {
                EXPECT_EQ(mirror_play(&after, line.substr(5)), 0) << line;
                line = "move";
            }
            replies.push_back(line);
        }
        EXPECT_EQ(replies, c.output) << engine.transcript();
        Lines rest;
        ASSERT_TRUE(engine.sync(&rest));
        rest.erase(std::remove_if(rest.begin(), rest.end(),
                                  [](const std::string& l) { return l.rfind('#', 0) == 0; }),
                   rest.end());
        EXPECT_EQ(rest, Lines{}) << engine.transcript();
        if (c.log_line[0] != '\0') {
            EXPECT_TRUE(log_has_line(engine, c.log_line));
        }
    }
}

TEST(EngineGame, AfterTheEngineFoundNoMoveANewNormalGameRuns) {
    const GameMirror m = mirror_edited(KINGLESS_BLOCKED, VARIANT_NORMAL);
    EngineProcess    engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.new_game());
    ASSERT_TRUE(engine.send_all(edit_commands(m)));
    ASSERT_TRUE(engine.send_all({"go", "usermove e2e4"}));
    std::string line;
    ASSERT_TRUE(engine.read_reply(&line));
    GameMirror start = mirror_from_fen(FEN_START, VARIANT_NORMAL);
    ASSERT_EQ(mirror_play(&start, "e2e4"), 0);
    ASSERT_EQ(line.rfind("move ", 0), 0u) << engine.transcript();
    EXPECT_EQ(mirror_play(&start, line.substr(5)), 0) << line;
}

// Forty moves in an hour: a clock that never runs short here, but with a clock set the second
// search of a game stops after depth 5 instead of going on to depth 6. For the tests below,
// which need no deep search.
const Lines HOUR_CLOCK = {"level 40 60 0"};

TEST(EngineGame, GoInForceModePlaysTheSideToMoveThenLeavesForceMode) {
    GameMirror    m = mirror_from_fen(FEN_START, VARIANT_NORMAL);
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.new_game());
    ASSERT_TRUE(engine.send_all(HOUR_CLOCK));
    ASSERT_TRUE(engine.send_all({"force", "usermove e2e4", "go"}));
    ASSERT_EQ(mirror_play(&m, "e2e4"), 0);
    // The engine now plays Black and answers each of White's moves.
    const GameRecord game = play_game(&engine, &m, 4, first_move);
    EXPECT_EQ(game.moves.size(), 4u) << engine.transcript();
    EXPECT_EQ(game.engine_moves, 2);
    EXPECT_TRUE(log_has_line(engine, "AI: Prompting move as black."));
}

// Splits a thinking line "depth score time nodes line" into its fields.
bool parse_thinking(const std::string& line, int* depth, int* score, int* time, int* nodes,
                    std::string* pv) {
    std::istringstream in(line);
    if (!(in >> *depth >> *score >> *time >> *nodes))
        return false;
    if (in.get() != ' ')
        return false;
    std::getline(in, *pv);
    return true;
}

TEST(EngineGame, PostShowsOneThinkingLinePerIteration) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.new_game());
    ASSERT_TRUE(engine.send_all(HOUR_CLOCK));
    ASSERT_TRUE(engine.send_all({"post", "usermove e2e4"}));
    Lines       before;
    std::string move;
    ASSERT_TRUE(engine.read_until_prefix("move ", &move, &before));
    // The first search of a game: depths 2 to 5, then the pool comment, then the move.
    ASSERT_EQ(before.size(), 5u) << engine.transcript();
    GameMirror m = mirror_from_fen(FEN_START, VARIANT_NORMAL);
    ASSERT_EQ(mirror_play(&m, "e2e4"), 0);
    int last_time = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(before[i]);
        int         depth, score, time, nodes;
        std::string pv;
        ASSERT_TRUE(parse_thinking(before[i], &depth, &score, &time, &nodes, &pv));
        EXPECT_EQ(depth, i + 2);
        EXPECT_GE(time, last_time);
        last_time = time;
        EXPECT_GT(nodes, 0);
        EXPECT_LE(pv.size(), 49u);
        // The line begins with a root move of the engine's side, then the expected reply.
        GameMirror line_start = m;
        EXPECT_EQ(mirror_play(&line_start, pv.substr(0, 4)), 0);
    }
    EXPECT_EQ(before[4].rfind("# Move pool peak: ", 0), 0u);
    EXPECT_EQ(mirror_play(&m, move.substr(5)), 0);

    // Under "nopost" only the pool comment comes before the move.
    ASSERT_TRUE(engine.send_all({"nopost", "usermove " + mirror_moves(m).front()}));
    before.clear();
    ASSERT_TRUE(engine.read_until_prefix("move ", &move, &before));
    ASSERT_EQ(before.size(), 1u) << engine.transcript();
    EXPECT_EQ(before[0].rfind("# Move pool peak: ", 0), 0u);
}

}  // namespace
