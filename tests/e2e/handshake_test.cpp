// The engine program driven through pipes during the handshake: the feature lines, the
// replies to "accepted" and "rejected", and the refusal of front ends it cannot work with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/dispatch.h"
#include "support/engine_process.h"
#include "support/engine_replies.h"
#include "support/protocol_lines.h"

namespace {

using Lines = std::vector<std::string>;

// The two version 1 lines come as a pair, error first, when a command that needs a confirmed
// handshake arrives after "xboard" but before "protover". For "new" or "force" the engine then
// ends, while for "usermove" it sends the same pair and goes on.
const std::string V1_ERROR =
    "Error (incompatible): You seem to be using CECPv1. Quorvanel Chess Machine requires CECPv2";
const std::string V1_TELL =
    "tellusererror Quorvanel Chess Machine is incompatible with your GUI frontend. The frontend "
    "is only offering CECP in version 1, whereas the engine requires CECP version 2.";
const std::string UNCONFIRMED_ERROR = UNCONFIRMED_LINES[0];
const std::string UNCONFIRMED_TELL  = UNCONFIRMED_LINES[1];
// Both lines answer a first line other than "xboard". Even "new", a real command, counts as a
// human typing when it comes first.
const std::string HUMAN_1    = "If you're just some human, sorry there is no proper interface! "
                               "Better leave the usage to the GUI frontends.";
const std::string HUMAN_2    = "Use XBoard/WinBoard, Checkmate, PyChess or others.";
const std::string STDIN_LOST = "Error: stdin lost";

// The lines after the feature block (all of them when there is none).
Lines after_features(const Lines& out) {
    // The result starts behind the first end marker only, so a second feature block would stay in
    // it and fail the comparison. With five feature lines and then "pong 5", the marker is at
    // index 4 and the result is {"pong 5"}; with the marker last, the result is empty.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == "feature done=1")
            return Lines(out.begin() + static_cast<long>(i) + 1, out.end());
    }
    return out;
}

// The version number does not decide the reply: 1, 2 and 17 bring the same five lines, and the
// command word is read in either case.
TEST(EngineHandshake, ProtoverAnnouncesTheFiveFeatureLines) {
    for (const char* protover : {"protover 2", "protover 1", "PROTOVER 17"}) {
        SCOPED_TRACE(protover);
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(engine.send_all({"xboard", protover}));
        Lines out;
        ASSERT_TRUE(engine.sync(&out)) << engine.transcript();
        ASSERT_EQ(out.size(), 5u) << engine.transcript();
        EXPECT_EQ(out[0], std::string("feature ") + feature_list);
        EXPECT_EQ(out[1], "feature myname=\"Quorvanel 0.9f\"");
        EXPECT_EQ(out[2], "feature option=\"Author -string Ostrevane\"");
        const std::string about = "feature option=\"About -string ";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The wording of the text stays free.
        EXPECT_EQ(out[3].rfind(about, 0), 0u) << out[3];
        // An empty text would leave just the prefix and its closing quote, exactly one character
        // more than the prefix, so a greater size proves there is some text.
        EXPECT_GT(out[3].size(), about.size() + 1);
        EXPECT_EQ(out[3].back(), '"');
        EXPECT_EQ(out[4], "feature done=1");
    }
}

TEST(EngineHandshake, LogRecordsEveryLineReadAndSent) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.new_game());
    ASSERT_TRUE(engine.send("ping 7"));
    // "quit" goes out only after the pong has been read, which fixes the order of the log entries
    // searched for below.
    ASSERT_TRUE(engine.read_until("pong 7", nullptr));
    ASSERT_TRUE(engine.send("quit"));
    int status = -1;
    ASSERT_TRUE(engine.wait_exit(&status));
    EXPECT_EQ(status, 0);
    const Lines log = engine.log_lines();
    // Three opening entries, five for the start of the handshake and five for the ping and quit
    // make 13. The check also has to stop the test before the fixed indexes below reach past the
    // end of a short log.
    ASSERT_GE(log.size(), 13u);
    EXPECT_EQ(log[1], "Version 0.9f Build 30");
    EXPECT_EQ(log[2], "Initializing socket system...");
    // A received line is followed by an empty entry, a sent line is not.
    const Lines start = {"stdin: xboard", "", "stdin: protover 2", "",
                         std::string("stdout: feature ") + feature_list};
    EXPECT_EQ(Lines(log.begin() + 3, log.begin() + 8), start);
    // This block is searched for as one unbroken run, because its position depends on how many
    // handshake entries come before it.
    const Lines ping = {"stdin: ping 7", "", "stdout: pong 7", "stdin: quit", ""};
    EXPECT_NE(std::search(log.begin(), log.end(), ping.begin(), ping.end()), log.end());
    expect_log_ends_cleanly(engine, true);
}

// Scripts after which the engine must end on its own, with exit status 0.
TEST(EngineHandshake, RefusedFrontEndsEndTheEngine) {
    struct Case {
        Lines input;
        Lines output;  // after the feature block
    };
    // Without "protover", most commands here bring the version 1 pair, but "post" and "variant"
    // are called not legal and then bring the unconfirmed pair. After "protover", both usermove
    // and colors must be accepted before "new"; one alone is not enough. Rejecting colors,
    // usermove, analyze or time ends the engine at once, with the missing feature named.
    const Case cases[] = {
        {{"hello"}, {HUMAN_1, HUMAN_2}},
        {{"new"}, {HUMAN_1, HUMAN_2}},
        {{"xboard", "new"}, {V1_ERROR, V1_TELL}},
        {{"xboard", "force"}, {V1_ERROR, V1_TELL}},
        {{"xboard", "undo"}, {V1_ERROR, V1_TELL}},
        {{"xboard", "remove"}, {V1_ERROR, V1_TELL}},
        {{"xboard", "retract"}, {V1_ERROR, V1_TELL}},
        {{"xboard", "edit"}, {V1_ERROR, V1_TELL}},
        {{"xboard", "random"}, {V1_ERROR, V1_TELL}},
        {{"xboard", "hard"}, {V1_ERROR, V1_TELL}},
        {{"xboard", "easy"}, {V1_ERROR, V1_TELL}},
        {{"xboard", "post"}, {not_legal("post"), UNCONFIRMED_ERROR, UNCONFIRMED_TELL}},
        {{"xboard", "variant knightmate"},
         {not_legal("variant"), UNCONFIRMED_ERROR, UNCONFIRMED_TELL}},
        {{"xboard", "protover 2", "new"}, {UNCONFIRMED_ERROR, UNCONFIRMED_TELL}},
        {{"xboard", "protover 2", "accepted usermove", "new"},
         {UNCONFIRMED_ERROR, UNCONFIRMED_TELL}},
        {{"xboard", "protover 2", "accepted colors", "nopost"},
         {UNCONFIRMED_ERROR, UNCONFIRMED_TELL}},
        {{"xboard", "protover 2", "rejected colors"}, missing_feature_lines("colors=0")},
        {{"xboard", "protover 2", "rejected usermove"}, missing_feature_lines("usermove=1")},
        {{"xboard", "protover 2", "REJECTED Analyze"}, missing_feature_lines("analyze=0")},
        {{"xboard", "protover 2", "rejected time"}, missing_feature_lines("time=1")},
        {{"xboard", "quit"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.back());
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(engine.send_all(c.input));
        Lines out;
        // The input is still open here, so the output can end only because the engine itself
        // stopped.
        ASSERT_TRUE(engine.read_to_end(&out)) << engine.transcript();
        EXPECT_EQ(after_features(out), c.output);
        expect_clean_exit(&engine, c.input.back() == "quit");
    }
}

// Scripts after which the engine goes on; the end of input then ends it.
TEST(EngineHandshake, RepliesWhileTheEngineGoesOn) {
    struct Case {
        Lines input;
        Lines output;  // after the feature block, before "Error: stdin lost"
    };
    // The shortest script here that reaches a running game: both required features are accepted
    // before "new".
    const Lines game = {"xboard", "protover 2", "accepted usermove", "accepted colors", "new"};
    auto        after_game = [&game](Lines more) {
        Lines all = game;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // In the first case "usermove" brings two lines and the ten commands behind it one each, 12 in
    // all. A rejected san is passed over in silence, and ping is answered before "new". Unknown
    // commands are reported by their first word in lower case. Once a game runs, "accepted" and
    // "rejected" are not legal, so "rejected usermove" no longer ends the engine.
    const Case cases[] = {
        {{"xboard", "usermove e2e4", "ping 1", "result 1-0", "name Bob", "time 100", "otim 100",
          "level 40 5 0", "go", "accepted usermove", "rejected usermove", "?"},
         {V1_ERROR, V1_TELL, not_legal("ping"), not_legal("result"), not_legal("name"),
          not_legal("time"), not_legal("otim"), not_legal("level"), not_legal("go"),
          not_legal("accepted"), not_legal("rejected"), not_legal("?")}},
        {{"xboard", "xboard"}, {not_legal("xboard")}},
        {{"xboard", "protover 2", "protover 2", "XBOARD"},
         {not_legal("protover"), not_legal("xboard")}},
        {{"xboard", "protover 2", "rejected san", "accepted ping", "accepted SAN", "ping 5"},
         {"pong 5"}},
        {{"XBOARD", "PROTOVER 2", "ACCEPTED USERMOVE", "Accepted Colors", "NEW", "Ping 6"},
         {"pong 6"}},
        {{"xboard", "protover 2", "option Author=X", "Foo bar"},
         {"Error (unknown command): option", "Error (unknown command): foo"}},
        {after_game({"accepted colors", "rejected usermove", "ping 8"}),
         {not_legal("accepted"), not_legal("rejected"), "pong 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.back());
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(engine.send_all(c.input));
        // Lines already sent stay readable after the close, so the engine answers the whole script
        // before it meets the end of input.
        engine.close_input();
        Lines out;
        ASSERT_TRUE(engine.read_to_end(&out)) << engine.transcript();
        // The lost input is reported last, behind every reply of the script.
        Lines expected = c.output;
        expected.push_back(STDIN_LOST);
        EXPECT_EQ(after_features(out), expected);
        expect_clean_exit(&engine, false);
    }
}

}  // namespace
