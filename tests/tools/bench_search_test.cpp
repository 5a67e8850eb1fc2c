// The search bench command: it must search every position to the end whatever standard input
// is (a poll that saw the end of input would abort the search and falsify the figures), its
// total must be the sum of its positions, and bad arguments end with status 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

struct BenchRun {
    int         status = -1;
    std::string out;
};

// Runs the bench with args, its standard error dropped; options say what its standard input is.
BenchRun run_bench(const std::vector<std::string>& args, ProgramOptions options = {}) {
    std::vector<std::string> command = {QUORVANEL_BENCH_BIN};
    command.insert(command.end(), args.begin(), args.end());
    options.merge_stderr     = false;
    const ProgramRun program = program_run(command, options);
    return {program.status, program.output};
}

// The number after "key " on each line that holds it, in order.
std::vector<long long> numbers_after(const std::string& text, const std::string& key) {
    std::vector<long long> found;
    for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += key.size())
        found.push_back(std::atoll(text.c_str() + at + key.size()));
    return found;
}

TEST(SearchBench, SearchesToTheEndWithStandardInputEndedOrClosed) {
    // Two positions: the start position and an Italian opening, whose depth-4 and depth-5
    // iterations poll the input. "quit" would end the search if it reached the dispatcher.
    struct Input {
        const char*    what;
        ProgramOptions options;
    };
    const Input inputs[] = {{"ended at once", {}},
                            {"closed", {.input_closed = true}},
                            {"\"quit\", then ended", {.input = "quit\n"}}};
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.what);
        const BenchRun run = run_bench({"search", "--count", "2"}, input.options);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.out.find("none("), std::string::npos) << "a search ended without a move\n"
                                                            << run.out;
        const std::vector<long long> nodes = numbers_after(run.out, " nodes ");
        ASSERT_EQ(nodes.size(), 3u) << run.out;  // two positions and the total
        EXPECT_GT(nodes[0], 0);
        EXPECT_GT(nodes[1], 0);
        EXPECT_EQ(nodes[2], nodes[0] + nodes[1]);
    }
}

TEST(SearchBench, SameSeedSameNodesAndBadArgumentsGiveStatusTwo) {
    const BenchRun first  = run_bench({"search", "--count", "1", "--seed", "5"});
    const BenchRun second = run_bench({"search", "--count", "1", "--seed", "5", "--post"});
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(numbers_after(first.out, "total nodes "), numbers_after(second.out, "total nodes "));

    // The warm-up's searches leave nothing behind: the timed searches find the same nodes.
    const BenchRun warmed = run_bench({"search", "--count", "2", "--warm-up"});
    const BenchRun cold   = run_bench({"search", "--count", "2"});
    ASSERT_EQ(warmed.status, 0);
    ASSERT_EQ(cold.status, 0);
    EXPECT_EQ(numbers_after(warmed.out, " nodes "), numbers_after(cold.out, " nodes "))
        << warmed.out;

    const std::vector<std::string> bad[] = {{"search", "--seed"},        {"search", "--seed", "x"},
                                            {"search", "--seed", "-1"},  {"search", "--count", "0"},
                                            {"search", "--count", "99"}, {"search", "5"}};
    for (const std::vector<std::string>& args : bad) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(run_bench(args).status, 2);
    }
}

}  // namespace
