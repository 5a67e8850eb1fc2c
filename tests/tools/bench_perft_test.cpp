// The perft bench command as a program: its exit status for good and bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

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
