// The handshake: "xboard", "protover" and the feature lines, "accepted"/"rejected", the check
// at the first game command, and the refusal of version-1 and incompatible front ends.
#include "protocol/negotiation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/dispatch.h"
#include "support/protocol_lines.h"
#include "support/reset_state.h"
#include "support/transcript.h"

namespace {

using Lines = std::vector<std::string>;

// The expected reply to "protover", one entry per output line and in sending order. The fourth
// entry only keeps the count and the positions right: expect_feature_lines skips it by its index,
// 3, so a line inserted ahead of it must move that index as well.
const Lines feature_lines = {
    "feature ping=1 playother=0 variants=\"normal,knightmate,berolina\" analyze=0 sigterm=0 "
    "sigint=0 time=1 usermove=1 setboard=0 colors=0 name=1 nps=0 ics=0 debug=1 pause=0 memory=0 "
    "san=0 reuse=1",
    "feature myname=\"Quorvanel 0.9f\"",
    "feature option=\"Author -string Ostrevane\"",
    "",  // the About option, checked by its form
    "feature done=1",
};

// Both lines are expected together, whether the command that drew them ends the engine or not; the
// result value tells those two cases apart.
const Lines version_1_lines = {
    "Error (incompatible): You seem to be using CECPv1. Quorvanel Chess Machine requires CECPv2",
    "tellusererror Quorvanel Chess Machine is incompatible with your GUI frontend. The frontend is "
    "only offering CECP in version 1, whereas the engine requires CECP version 2.",
};

class Negotiation : public testing::Test {
  protected:
    // The handshake lives in globals such as protocol_state and usermove_accepted, so it is
    // cleared on both sides of a test: before, to start from a known state, and after, so that
    // nothing leaks into whichever test runs next. Tests that loop over cases reset again between
    // passes.
    void SetUp() override { reset_protocol_state(); }
    void TearDown() override { reset_protocol_state(); }
};

void expect_feature_lines(const Lines& output) {
    // The size check comes first because the loop indexes feature_lines by the output's position.
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(output.size(), feature_lines.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (i == 3) {
            // rfind with start position 0 can match only at the very beginning, so this is a
            // starts-with test that leaves the option's text free.
            EXPECT_EQ(output[i].rfind("feature option=\"About -string ", 0), 0u) << output[i];
            EXPECT_EQ(output[i].back(), '"');
        } else {
            EXPECT_EQ(output[i], feature_lines[i]);
        }
    }
}

TEST_F(Negotiation, ProtoverAnnouncesTheFiveFeatureLinesWhateverTheNumber) {
    // Neither the number nor the letter case matters: version 1, and no number at all, still get
    // the full announcement and leave protocol_state at 2.
    for (const char* protover : {"protover 2", "protover 1", "PROTOVER"}) {
        SCOPED_TRACE(protover);
        reset_protocol_state();
        const Transcript t = transcript_run({"xboard", protover});
        EXPECT_EQ(t.output.size(), feature_lines.size());
        expect_feature_lines(t.output);
        // There is one result per input line: 0 lets the engine go on, -1 ends it.
        EXPECT_EQ(t.results, (std::vector<int>{0, 0}));
        EXPECT_EQ(protocol_state, 2);
    }
}

TEST_F(Negotiation, XboardAndProtoverOnlyOnce) {
    const Transcript t = transcript_run({"XBOARD", "xboard", "protover 2", "protover 2", "xboard"});
    // Eight lines: the first "XBOARD" is silent, the second draws the refusal at index 0, the
    // first "protover" fills 1 to 5 with the features, and the repeated "protover" and "xboard"
    // are refused at 6 and 7.
    ASSERT_EQ(t.output.size(), 1u + feature_lines.size() + 2u);
    EXPECT_EQ(t.output[0], "Error (command not legal now): xboard");
    EXPECT_EQ(t.output[6], "Error (command not legal now): protover");
    EXPECT_EQ(t.output[7], "Error (command not legal now): xboard");
    EXPECT_EQ(protocol_state, 2);
}

TEST_F(Negotiation, AcceptedSetsOnlyTheVitalFlags) {
    transcript_run({"xboard", "protover 2"});
    // "ping" and "san" are not vital, so accepting the one or rejecting the other passes silently
    // and the engine goes on. Of these three lines only the last sets a flag.
    const Transcript t = transcript_run({"accepted ping", "rejected san", "accepted usermove"});
    EXPECT_TRUE(t.output.empty());
    EXPECT_EQ(t.results, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(usermove_accepted, 1);
    EXPECT_EQ(colors_accepted, 0);
    // The feature name, like the command word, is matched without regard to case.
    transcript_run({"ACCEPTED COLORS"});
    EXPECT_EQ(colors_accepted, 1);
}

TEST_F(Negotiation, RejectingAVitalFeatureEndsTheEngine) {
    struct Case {
        const char* line;
        const char* feature;
    };
    const Case cases[] = {
        {"rejected usermove", "usermove=1"},
        {"rejected analyze", "analyze=0"},
        {"rejected time", "time=1"},
        {"Rejected COLORS", "colors=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each rejection needs its own handshake, since the pass before it ended with -1.
        reset_protocol_state();
        transcript_run({"xboard", "protover 2"});
        const Transcript t = transcript_run({c.line});
        EXPECT_EQ(t.output, missing_feature_lines(c.feature));
        EXPECT_EQ(t.results, std::vector<int>{-1});
    }
}

TEST_F(Negotiation, RepliesAreRefusedBeforeProtoverAfterGameTrafficAndWhileSearching) {
    transcript_run({"xboard"});
    // Without "protover" there is no offer to answer, so the replies are refused and, as the flag
    // below shows, have no effect.
    Transcript t = transcript_run({"accepted usermove", "rejected colors"});
    EXPECT_EQ(t.output, (Lines{"Error (command not legal now): accepted",
                               "Error (command not legal now): rejected"}));
    EXPECT_EQ(usermove_accepted, 0);

    transcript_run({"protover 2", "accepted usermove", "accepted colors"});
    // The second argument, 1, makes this the searching case. "rejected time" would otherwise end
    // the engine with -1; the 0 shows that the refusal comes before the feature is looked at.
    t = transcript_run({"rejected time"}, 1);
    EXPECT_EQ(t.output, Lines{"Error (command not legal now): rejected"});
    EXPECT_EQ(t.results, std::vector<int>{0});

    // Both confirmations were given above, so "new" passes the check and closes the negotiation.
    // From then on even "rejected usermove" is merely refused, with result 0.
    transcript_run({"new"});
    t = transcript_run({"accepted colors", "rejected usermove"});
    EXPECT_EQ(t.output, (Lines{"Error (command not legal now): accepted",
                               "Error (command not legal now): rejected"}));
    EXPECT_EQ(t.results, (std::vector<int>{0, 0}));
}

TEST_F(Negotiation, VersionOneFrontEndIsRefused) {
    const char* ending[] = {"force", "new",    "remove", "undo", "retract",
                            "edit",  "random", "hard",   "easy"};
    for (const char* word : ending) {
        SCOPED_TRACE(word);
        reset_protocol_state();
        // "xboard" without "protover" is what marks a version-1 front end: a game command arriving
        // in that state draws the two incompatibility lines.
        transcript_run({"xboard"});
        const Transcript t = transcript_run({word});
        EXPECT_EQ(t.output, version_1_lines);
        EXPECT_EQ(t.results, std::vector<int>{-1});
    }

    // "usermove" tells the front end but the engine goes on.
    reset_protocol_state();
    transcript_run({"xboard"});
    Transcript t = transcript_run({"usermove e2e4"});
    EXPECT_EQ(t.output, version_1_lines);
    EXPECT_EQ(t.results, std::vector<int>{0});

    const char* not_legal[] = {"ping 1",   "result 1-0",   "name Bob", "time 100",
                               "otim 100", "level 40 5 0", "go"};
    // No reset between these lines: each is refused without changing the state, which the check of
    // protocol_state after the loop confirms for the whole run.
    for (const char* line : not_legal) {
        SCOPED_TRACE(line);
        t = transcript_run({line});
        ASSERT_EQ(t.output.size(), 1u);
        EXPECT_EQ(t.output[0].rfind("Error (command not legal now): ", 0), 0u);
        EXPECT_EQ(t.results, std::vector<int>{0});
    }
    EXPECT_EQ(protocol_state, 1);
}

TEST_F(Negotiation, FirstGameCommandNeedsBothConfirmations) {
    struct Case {
        const char* accepted;  // nullptr: none
        const char* command;
        bool        state_one_line;
    };
    // Each case leaves at least one of the usermove and colors flags at 0: one has only colors,
    // two have only usermove, and "nopost" has neither.
    const Case cases[] = {
        {"accepted usermove", "new", false},
        {"accepted colors", "post", false},
        {nullptr, "nopost", false},
        {"accepted usermove", "variant knightmate", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        reset_protocol_state();
        transcript_run({"xboard", "protover 2"});
        if (c.accepted != nullptr) {
            transcript_run({c.accepted});
        }
        const Transcript t = transcript_run({c.command});
        EXPECT_EQ(t.output, UNCONFIRMED_LINES);
        EXPECT_EQ(t.results, std::vector<int>{-1});
    }

    // Before "protover" these first draw the not-legal line, then fail the same check.
    for (const char* command : {"post", "nopost", "variant knightmate"}) {
        SCOPED_TRACE(command);
        reset_protocol_state();
        transcript_run({"xboard"});
        const Transcript t = transcript_run({command});
        // One not-legal line plus the two of UNCONFIRMED_LINES. "new" is absent from this list
        // because before "protover" it draws the version-1 lines instead.
        ASSERT_EQ(t.output.size(), 3u);
        EXPECT_EQ(t.output[0].rfind("Error (command not legal now): ", 0), 0u);
        EXPECT_EQ(Lines(t.output.begin() + 1, t.output.end()), UNCONFIRMED_LINES);
        EXPECT_EQ(t.results, std::vector<int>{-1});
    }
}

TEST_F(Negotiation, GameTrafficClosesTheNegotiation) {
    const char* closing[] = {"post", "nopost", "new"};
    for (const char* command : closing) {
        SCOPED_TRACE(command);
        reset_protocol_state();
        transcript_handshake();
        // The handshake alone must leave the negotiation open, otherwise the 1 expected after the
        // command would prove nothing.
        EXPECT_EQ(negotiation_closed, 0);
        transcript_run({command});
        EXPECT_EQ(negotiation_closed, 1);
    }
    // A refused "variant" does not close it; an accepted one does.
    reset_protocol_state();
    transcript_handshake();
    transcript_run({"variant knightmate"});  // no game yet: not legal
    EXPECT_EQ(negotiation_closed, 0);
}

TEST_F(Negotiation, OptionFromTheFrontEndIsAnUnknownCommand) {
    transcript_handshake();
    // The engine announces options as features, yet does not take the command that would set one.
    // The error names the command word only, without its arguments.
    const Transcript t = transcript_run({"option Author=X"});
    EXPECT_EQ(t.output, Lines{"Error (unknown command): option"});
}

}  // namespace
