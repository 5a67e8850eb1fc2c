// The search bench command: it must search every position to the end whatever standard input
// is (a poll that saw the end of input would abort the search and falsify the figures), its
// total must be the sum of its positions, and bad arguments end with status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct BenchRun {
    int         status = -1;
    std::string out;
};

// Runs the bench with args; feed, when given, is a shell command piped into its standard input.
BenchRun run_bench(const std::string& args, const std::string& feed = "") {
    BenchRun          run;
    const std::string command =
        feed + std::string(QUORVANEL_BENCH_BIN) + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int status = pclose(pipe);
    run.status       = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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
        const char* redirect;
        const char* feed;
    };
    for (const Input& input :
         {Input{"</dev/null", ""}, Input{"<&-", ""}, Input{"", "printf 'quit\\n' | "}}) {
        SCOPED_TRACE(std::string(input.redirect) + input.feed);
        const BenchRun run =
            run_bench(std::string("search --count 2 ") + input.redirect, input.feed);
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
    const BenchRun first  = run_bench("search --count 1 --seed 5");
    const BenchRun second = run_bench("search --count 1 --seed 5 --post");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(numbers_after(first.out, "total nodes "), numbers_after(second.out, "total nodes "));

    for (const char* args : {"search --seed", "search --seed x", "search --seed -1",
                             "search --count 0", "search --count 99", "search 5"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run_bench(args).status, 2);
    }
}

}  // namespace
