// The perft bench command as a program: its exit status for good and bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

// The warm-up, a count one ply shallower before the timed one, leaves the timed count as it is
// without it.
TEST(PerftTool, WarmUpLeavesTheCountAsItIs) {
    // The line's text up to its time.
    auto count_line = [](const std::vector<std::string>& args) {
        std::vector<std::string> command = {QUORVANEL_BENCH_BIN, "perft"};
        command.insert(command.end(), args.begin(), args.end());
        const ProgramRun run = program_run(command);
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output.substr(0, run.output.find(" in "));
    };
    for (const char* variant : {"normal", "knightmate"}) {
        SCOPED_TRACE(variant);
        const std::string cold = count_line({"--variant", variant, "4"});
        EXPECT_EQ(cold.rfind("perft 4: ", 0), 0u) << cold;
        EXPECT_EQ(count_line({"--variant", variant, "--warm-up", "4"}), cold);
    }
}

TEST(PerftTool, BadArgumentsGiveStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        int                      status;
    };
    const Case cases[] = {
        {{"perft", "2"}, 0},
        {{"perft", "--variant", "knightmate", "--divide", "2"}, 0},
        {{"perft"}, 2},
        {{"perft", "x"}, 2},
        {{"perft", "--variant", "shogi", "2"}, 2},
        {{"perft", "--fen", "not a fen", "2"}, 2},
        {{"perft", "--fen"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> command = {QUORVANEL_BENCH_BIN};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const ProgramRun run = program_run(command);
        EXPECT_EQ(run.status, c.status) << run.output;
    }
}

}  // namespace
