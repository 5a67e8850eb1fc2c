// The command dispatcher: the first line, splitting and lower-casing, every row of the
// command table with its refusals in order, edit mode, "level" parsing and the log.
#include "protocol/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "protocol/clock.h"
#include "protocol/game.h"
#include "support/reset_state.h"
#include "support/transcript.h"

namespace {

using Lines = std::vector<std::string>;

// Feeds command lines to the dispatcher and compares three things: the lines it prints, the result
// code it returns and the global game state it leaves. A table of rows covers refusals and
// answers, with the state each needs built by real commands after a reset and a handshake. The
// remaining tests follow single commands more closely, some over several runs that share one game.
// The log is captured apart from the output, because some replies are printed without being
// logged.
enum class Setup { Handshake, Game, Force, Edit, GameOver };

// Starts over from a reset each time, then reaches the state through the same commands a front end
// would send. The transcripts of these commands are dropped, so their output never mixes with that
// of the line under test.
void prepare(Setup setup) {
    reset_protocol_state();
    transcript_handshake();
    switch (setup) {
    case Setup::Handshake:
        break;
    case Setup::Game:
        transcript_run({"new"});
        break;
    case Setup::Force:
        transcript_run({"new", "force"});
        break;
    case Setup::Edit:
        transcript_run({"new", "edit"});
        break;
    case Setup::GameOver:
        transcript_run({"new", "result 1-0 {White resigns}"});
        break;
    }
}

class Dispatch : public testing::Test {
  protected:
    void SetUp() override { reset_protocol_state(); }
    void TearDown() override { reset_protocol_state(); }
};

// No handshake is made here, so even "new" and "quit", which are valid later, get the two-line
// notice. The result -1 is the one "quit" gives.
TEST_F(Dispatch, AnythingButXboardFirstSendsThePersonAwayAndEnds) {
    for (const char* first : {"hello", "new", "quit", ""}) {
        SCOPED_TRACE(first);
        reset_protocol_state();
        const Transcript t = transcript_run({first});
        EXPECT_EQ(t.output, (Lines{"If you're just some human, sorry there is no proper interface! "
                                   "Better leave the usage to the GUI frontends.",
                                   "Use XBoard/WinBoard, Checkmate, PyChess or others."}));
        EXPECT_EQ(t.results, std::vector<int>{-1});
    }
}

// The result is 0 when the caller just carries on and -1 for "quit". While searching, "?" and
// "result" give -2 and "new" gives -3, so the caller can tell why the search must end.
struct RowCase {
    Setup       setup;
    const char* line;
    int         searching;
    Lines       output;
    int         result;
};

// The state is checked before the argument: "variant knightmate" is refused in force mode though
// the variant is known, and "variant normal" is called unknown only where the command is legal.
// Known words used at the wrong time, such as "#" outside edit mode, get the "not legal" reply and
// not the "unknown" one. Refusals name the command in lower case, so "HARD" comes back as "hard".
TEST_F(Dispatch, CommandRowsRefuseAndAnswerInOrder) {
    const std::string nl = "Error (command not legal now): ";
    // clang-format off
    const RowCase cases[] = {
        {Setup::Game,      "force",              1, {nl + "force"}, 0},
        {Setup::Force,     "force",              0, {nl + "force"}, 0},
        {Setup::Edit,      "force",              0, {nl + "force"}, 0},
        {Setup::Game,      "undo",               0, {nl + "undo"}, 0},
        {Setup::Force,     "undo",               1, {nl + "undo"}, 0},
        {Setup::Edit,      "undo",               0, {nl + "undo"}, 0},
        {Setup::Game,      "remove",             1, {nl + "remove"}, 0},
        {Setup::Edit,      "remove",             0, {nl + "remove"}, 0},
        {Setup::Game,      "remove",             0, {}, 0},              // nothing stored yet
        {Setup::GameOver,  "retract",            0, {nl + "retract"}, 0},
        {Setup::Edit,      "retract",            0, {nl + "retract"}, 0},
        {Setup::Game,      "?",                  0, {nl + "?"}, 0},
        {Setup::Game,      "?",                  1, {}, -2},
        {Setup::GameOver,  "result 1-0",         0, {nl + "result"}, 0},
        {Setup::Force,     "result 1-0",         0, {nl + "result"}, 0},
        {Setup::Edit,      "result 1-0",         0, {nl + "result"}, 0},
        {Setup::Game,      "result 1-0",         1, {}, -2},
        {Setup::Game,      "result 1/2-1/2",     0, {}, 0},
        {Setup::Handshake, "name Bob",           0, {nl + "name"}, 0},
        {Setup::Game,      "name Bob",           1, {nl + "name"}, 0},
        {Setup::Edit,      "name Bob",           0, {nl + "name"}, 0},
        {Setup::Handshake, "time 100",           0, {nl + "time"}, 0},
        {Setup::GameOver,  "otim 100",           0, {nl + "otim"}, 0},
        {Setup::Edit,      "level 40 5 0",       0, {nl + "level"}, 0},
        {Setup::Force,     "time 100",           0, {"# setting time 1"}, 0},
        {Setup::Game,      "time 250",           1, {"# setting time 2"}, 0},
        {Setup::Game,      "otim 250",           1, {}, 0},
        {Setup::Game,      "time abc",           0, {"# setting time 0"}, 0},
        {Setup::Game,      "go",                 1, {nl + "go"}, 0},
        {Setup::GameOver,  "go",                 0, {nl + "go"}, 0},
        {Setup::Edit,      "go",                 0, {nl + "go"}, 0},
        {Setup::Handshake, "usermove e2e4",      0, {nl + "usermove"}, 0},
        {Setup::Game,      "usermove e2e4",      1, {nl + "usermove"}, 0},
        {Setup::Edit,      "usermove e2e4",      0, {nl + "usermove"}, 0},
        {Setup::GameOver,  "usermove e2e4",      0, {nl + "usermove"}, 0},
        {Setup::GameOver,  "edit",               0, {nl + "edit"}, 0},
        {Setup::Edit,      "edit",               0, {nl + "edit"}, 0},
        {Setup::Game,      "edit",               1, {nl + "edit"}, 0},
        {Setup::Game,      "c",                  0, {nl + "c"}, 0},
        {Setup::Game,      "#",                  0, {nl + "#"}, 0},
        {Setup::Game,      ".",                  0, {nl + "."}, 0},
        {Setup::Edit,      "random",             0, {nl + "random"}, 0},
        {Setup::Edit,      "HARD",               0, {nl + "hard"}, 0},
        {Setup::Game,      "easy",               0, {}, 0},
        {Setup::Game,      "ke1",                0, {"Error (unknown command): ke1"}, 0},
        {Setup::Game,      "variant knightmate", 1, {nl + "variant"}, 0},
        {Setup::GameOver,  "variant knightmate", 0, {nl + "variant"}, 0},
        {Setup::Force,     "variant knightmate", 0, {nl + "variant"}, 0},
        {Setup::Game,      "variant normal",     0,
         {"Error (unknown variant): Variant 'normal' is not supported/known"}, 0},
        {Setup::Game,      "variant berolina",   0,
         {"Error (unknown variant): Variant 'berolina' is not supported/known"}, 0},
        {Setup::Game,      "accepted usermove",  1, {nl + "accepted"}, 0},
        {Setup::Game,      "ping 12",            1, {"pong 12"}, 0},
        {Setup::Handshake, "Ping 7",             0, {"pong 7"}, 0},
        {Setup::Handshake, "  ping \t 12",       0, {"pong 12"}, 0},
        {Setup::Handshake, "ping",               0, {"pong "}, 0},
        {Setup::Game,      "new",                1, {}, -3},
        {Setup::Game,      "quit",               1, {}, -1},
        {Setup::Handshake, "quit",               0, {}, -1},
        {Setup::Handshake, "   ",                0, {"Error (unknown command): "}, 0},
        {Setup::Handshake, "FooBar x y",         0, {"Error (unknown command): foobar"}, 0},
        {Setup::Game,      "post",               1, {}, 0},
    };
    // clang-format on
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " searching " << c.searching << " setup "
                                        << static_cast<int>(c.setup));
        // Needed for every row, since many lines change the state: an accepted "result" ends the
        // game, and the rows after it would then be refused.
        prepare(c.setup);
        const Transcript t = transcript_run({c.line}, c.searching);
        EXPECT_EQ(t.output, c.output);
        EXPECT_EQ(t.results, std::vector<int>{c.result});
    }
}

// 60 letters go in and 49 come out, in lower case. The excess is dropped without a report, so two
// longer words that share their first 49 letters look the same to the dispatcher.
TEST_F(Dispatch, CommandWordIsCutAtFortyNineCharactersAndLowerCased) {
    prepare(Setup::Handshake);
    const std::string word(60, 'Q');
    // The joined string is a temporary that lives to the end of this statement, which covers the
    // call; a pointer kept for a later statement would dangle.
    const Transcript  t = transcript_run({(word + " arg").c_str()});
    EXPECT_EQ(t.output, Lines{"Error (unknown command): " + std::string(49, 'q')});
}

// The word a caller outside the dispatcher learns is the one the dispatcher acts on: cut at
// the first blank only when the line holds a space, else the whole line, tabs and all.
TEST_F(Dispatch, CommandWordIsReadAsTheDispatcherReadsIt) {
    const struct {
        std::string line;
        std::string word;
    } cases[] = {
        {"go", "go"},
        {"  \tGo", "go"},
        {"usermove e2e4", "usermove"},
        {"usermove\te2e4 x", "usermove"},
        {"usermove\te2e4", "usermove\te2e4"},
        {"go\t", "go\t"},
        {std::string(60, 'Q') + " arg", std::string(49, 'q')},
        {"", ""},
    };
    for (const auto& c : cases) {
        // One more than the longest word, for the terminating zero that the comparison below
        // relies on.
        char word[DISPATCH_WORD_MAX + 1];
        dispatch_command_word(c.line.c_str(), word);
        EXPECT_EQ(word, c.word) << '"' << c.line << '"';
    }
}

// The runs share one game, so the order matters: each mode is reached from the one before it.
// "edit" is sent from force mode, and "post" is switched off just before "new" to show that "new"
// leaves that setting alone.
TEST_F(Dispatch, ModesFollowTheirCommands) {
    prepare(Setup::Game);
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    transcript_run({"post"});
    EXPECT_EQ(post_thinking, 1);
    transcript_run({"force"});
    EXPECT_EQ(game_mode, GAME_MODE_FORCE);
    transcript_run({"nopost", "edit"});
    EXPECT_EQ(post_thinking, 0);
    EXPECT_EQ(edit_mode, 1);
    transcript_run({"new"});  // ends edit mode too, keeps "post"/"nopost"
    EXPECT_EQ(edit_mode, 0);
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    EXPECT_EQ(post_thinking, 0);
    // Ends the game from engine mode. GAME_MODE_NONE is the state that Setup::GameOver stands for
    // in the table above.
    transcript_run({"result 0-1 {Black wins}"});
    EXPECT_EQ(game_mode, GAME_MODE_NONE);
}

TEST_F(Dispatch, VariantKnightmateStartsAKnightmateGame) {
    prepare(Setup::Game);
    // A move is played first, so the empty history and White to move further down must come from
    // "variant" starting a new game. The argument is matched whatever its case.
    transcript_run({"usermove e2e4"});
    const Transcript t = transcript_run({"variant KnightMate"});
    EXPECT_TRUE(t.output.empty());
    EXPECT_EQ(game_variant, VARIANT_KNIGHTMATE);
    EXPECT_EQ(game_mode, GAME_MODE_ENGINE);
    EXPECT_EQ(side_to_move, SIDE_WHITE);
    EXPECT_EQ(history_size(), 0);
    // "new" goes back to the normal game; the variant doesn't carry over to the next one.
    transcript_run({"new"});
    EXPECT_EQ(game_variant, VARIANT_NORMAL);
}

// The base is in minutes, or minutes and seconds around a colon, and the increment is in seconds:
// "2:30" gives 150. The largest values stop at the range of a 32-bit count of centiseconds:
// 2147483647 / 100 is 21474836 whole seconds. The increment is a float, in which that count rounds
// to 2147483648, hence 21474836.48.
TEST_F(Dispatch, LevelArgumentsBecomeTheTimeControl) {
    struct Case {
        const char* line;
        int         mps;
        int         seconds;
        float       increment;
    };
    const Case cases[] = {
        {"level 40 5 0", 40, 300, 0.0f},
        {"level 0 2:30 1", 0, 150, 1.0f},
        {"level 0 2:30 12", 0, 150, 12.0f},
        {"level   0   2   12  ", 0, 120, 12.0f},
        {"level 0 0:45 3", 0, 45, 3.0f},
        // Times beyond the clock's range saturate instead of overflowing.
        {"level 7 99999999 99999999", 7, 21474836, 21474836.48f},
        {"level 1 -99999999 -99999999", 1, -21474836, -21474836.48f},
        {"level 0 1:99999999 0", 0, 21474836, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh state for each row matters here, because a nonzero increment already set would
        // survive the next "level": the row with 12 seconds would keep the 1 of the row before.
        prepare(Setup::Game);
        const Transcript t = transcript_run({c.line});
        EXPECT_TRUE(t.output.empty());
        EXPECT_EQ(moves_per_period, c.mps);
        // 0 shows that the level was taken; it was -1 before, as the test of malformed lines
        // checks.
        EXPECT_EQ(moves_to_go, 0);
        EXPECT_EQ(clock_seconds_left, c.seconds);
        EXPECT_FLOAT_EQ(increment_seconds, c.increment);
    }
}

// The number in the report tells how far parsing got: (1) when the moves or what follows them
// can't be read, (2) when the base or the increment can't. A number of 20 digits is too long for
// its field, and the report shows its first 19. Nothing is stored until the whole line has been
// read, so a bad increment doesn't leave half a time control behind.
TEST_F(Dispatch, MalformedLevelIsReportedAndChangesNothing) {
    struct Case {
        const char* line;
        const char* report;
    };
    const Case cases[] = {
        {"level 40 5", "#bogus level cmd(2)"},
        {"level 40", "#bogus level cmd(1): [40|-1]"},
        {"level", "#bogus level cmd(1): [|-1]"},
        {"level 12345678901234567890 5 0", "#bogus level cmd(1): [1234567890123456789|-1]"},
        {"level 40 12345678901234567890 0", "#bogus level cmd(2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        prepare(Setup::Game);
        // Begins after prepare, so the handshake and "new" don't add to the two entries counted
        // below.
        LogCapture       log;
        const Transcript t = transcript_run({c.line});
        EXPECT_EQ(t.output, Lines{c.report});
        EXPECT_EQ(moves_to_go, -1);
        EXPECT_EQ(clock_seconds_left, NO_CLOCK);
        EXPECT_EQ(log.lines().size(), 2u);  // the received line only: the report is not logged
    }
}

// The line is logged as received, with its leading blanks, followed by an empty entry and then the
// reply. No game has been started, so "variant normal" is refused for the state before its name is
// looked at.
TEST_F(Dispatch, EveryLineIsLoggedWithAnEmptyLineAndRepliesToo) {
    prepare(Setup::Handshake);
    LogCapture log;
    transcript_run({"  ping 3", "variant normal", "hello"});
    EXPECT_EQ(log.lines(), (Lines{"stdin:   ping 3", "", "stdout: pong 3", "stdin: variant normal",
                                  "", "stdout: Error (command not legal now): variant",
                                  "stdin: hello", "", "stdout: Error (unknown command): hello"}));
}

TEST_F(Dispatch, QuitLogsTheTerminationTime) {
    prepare(Setup::Game);
    LogCapture       log;
    const Transcript t = transcript_run({"quit"});
    EXPECT_TRUE(t.output.empty());
    EXPECT_EQ(t.results, std::vector<int>{-1});
    const Lines lines = log.lines();
    // Stops the test here if the count is wrong, as the checks below read the third entry. The
    // first two are the received line and its empty line.
    ASSERT_EQ(lines.size(), 3u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix. The time itself varies, which is why just the two ends of the entry are compared.
    EXPECT_EQ(lines[2].rfind("Termination request at: ", 0), 0u);
    EXPECT_TRUE(lines[2].ends_with(" AM") || lines[2].ends_with(" PM")) << lines[2];
}

// The second "name" is accepted but prints nothing, because greeting_sent is already 1; "new" lets
// the next name be greeted again.
TEST_F(Dispatch, NameGreetsOncePerGame) {
    prepare(Setup::Game);
    // The wording depends on random numbers, so a fixed seed is needed to compare it. It is set
    // after prepare, so nothing drawn during the setup can shift the choice.
    platform_srand(1);
    Transcript t = transcript_run({"name Bob", "name Bob"});
    EXPECT_EQ(t.output, Lines{"tellall Welcome, Bob. Let's play a bit of chess."});
    EXPECT_EQ(greeting_sent, 1);
    // Set before "new", so a random number drawn there, or an extra one in the greeting, could
    // change the text expected below.
    platform_srand(10691);
    t = transcript_run({"new", "name Bob the Great"});
    ASSERT_EQ(t.output.size(), 1u);
    EXPECT_EQ(t.output[0], "tellall Welcome, Bob the Great. Today seems to be a good day for "
                           "chess. May we play an enlightening match. Losing a game will rather "
                           "teach us then throw us back.");
}

// "tellall Welcome, " takes 17 characters, which leaves 398 - 17 = 381 for the name. The cut falls
// inside the 600 letters, so the end of the greeting is lost, but the line still goes out as a
// single one.
TEST_F(Dispatch, GreetingLineIsCutAt398Characters) {
    prepare(Setup::Game);
    const std::string name(600, 'n');
    platform_srand(1);
    const Transcript t = transcript_run({("name " + name).c_str()});
    ASSERT_EQ(t.output.size(), 1u);
    EXPECT_EQ(t.output[0], "tellall Welcome, " + std::string(398 - 17, 'n'));
}

}  // namespace
