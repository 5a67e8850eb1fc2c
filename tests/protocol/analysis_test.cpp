// Analysis in the mode for any front end, driven as a front end drives it: commands read while
// the analysis searches change the game, restart the analysis on the new position, and leave
// the game in force mode for what the front end sends after "exit".
#include "protocol/analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/input.h"
#include "platform/platform.h"
#include "protocol/dispatch.h"
#include "protocol/game.h"
#include "search/search.h"
#include "support/input_pipe.h"
#include "support/reset_state.h"
#include "support/transcript.h"

namespace {

using Lines = std::vector<std::string>;

struct AnalysisCase {
    const char* what;
    Lines       before;    // dispatched at rest, after "xboard"
    bool        engine;    // the engine plays (as after its answer) when "analyze" comes
    const char* fed;       // read while analysing; ends with "exit"
    int         side;      // to move afterwards
    int         history;   // half-moves stored afterwards
    int         variant;   // of the game afterwards
    int         analysed;  // root moves of the position analysed last
};

class Analysis : public testing::Test {
  protected:
    void SetUp() override { reset_protocol_state(); }
    void TearDown() override { reset_protocol_state(); }
};

TEST_F(Analysis, CommandsReadWhileAnalysingChangeTheGameInForceMode) {
    // clang-format off
    const AnalysisCase cases[] = {
        {"a mating move, then undo: force mode holds after the game's end",
         {"force"}, false, "f2f3\ne7e5\ng2g4\nd8h4\nundo\nexit\n", SIDE_BLACK, 3, VARIANT_NORMAL,
         30},
        {"analyze while the engine plays: undo takes back its answer",
         {"force", "e2e4", "e7e5"}, true, "undo\nexit\n", SIDE_BLACK, 1, VARIANT_NORMAL, 20},
        {"variant while analysing", {}, false, "variant knightmate\nexit\n", SIDE_WHITE, 0,
         VARIANT_KNIGHTMATE, 18},
        {"edit mode's . restarts it on the edited position", {}, false,
         "edit\n#\nKa1\n.\nexit\n", SIDE_WHITE, 0, VARIANT_NORMAL, 3},
    };
    // clang-format on
    for (const AnalysisCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_protocol_state();
        any_front_end = 1;
        transcript_run({"xboard"});
        for (const std::string& line : c.before)
            transcript_run({line.c_str()});
        if (c.engine)
            game_mode = GAME_MODE_ENGINE;
        InputPipe input;
        char*     none = nullptr;
        ASSERT_EQ(input_poll_line(&none, 0), -1);
        input.write_text(c.fed);
        platform_sleep_ms(50);
        const Transcript t = transcript_run({"analyze"});
        EXPECT_EQ(t.results, std::vector<int>{0});
        for (const std::string& line : t.output)
            EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << line;
        EXPECT_EQ(analysis_active, 0);
        EXPECT_EQ(side_to_move, c.side);
        EXPECT_EQ(history_size(), c.history);
        EXPECT_EQ(game_variant, c.variant);
        EXPECT_EQ(game_mode, GAME_MODE_FORCE);
        EXPECT_EQ(root_moves, c.analysed);
    }
}

}  // namespace
