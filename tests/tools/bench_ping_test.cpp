// quorvanel-bench ping against the built engine: the figures come out in their form and both
// programs end well. How fast the engine answers is the bench's to print, not a test's to judge.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "support/program_run.h"

namespace {

struct Figures {
    int    pings  = 0;
    double median = -1.0, p90 = -1.0, max = -1.0;
};

bool read_figures(const std::string& line, const char* label, Figures* f) {
    const std::string format = std::string(label) + " %d pings median %lf ms p90 %lf ms max %lf ms";
    return std::sscanf(line.c_str(), format.c_str(), &f->pings, &f->median, &f->p90, &f->max) == 4;
}

void expect_ordered(const Figures& f) {
    EXPECT_GT(f.median, 0.0);
    EXPECT_LE(f.median, f.p90);
    EXPECT_LE(f.p90, f.max);
}

TEST(BenchPing, PrintsRoundTripsWaitingAndThinkingAndThePeakMemory) {
    // The engine runs from a folder of its own: its log is written beside it.
    std::string dir = (std::filesystem::temp_directory_path() / "quorvanel_ping_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string engine = dir + "/quorvanel";
    std::filesystem::copy_file(QUORVANEL_BIN, engine);

    const ProgramRun run = program_run(
        {QUORVANEL_BENCH_BIN, "ping", "--engine", engine, "--count", "20", "--think-count", "5"});
    std::filesystem::remove_all(dir);

    std::vector<std::string> lines;
    std::istringstream       all(run.output);
    for (std::string line; std::getline(all, line);)
        lines.push_back(line);
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(lines.size(), 5u) << run.output;
    EXPECT_EQ(lines[0], "engine: " + engine);
    Figures idle, thinking;
    ASSERT_TRUE(read_figures(lines[1], "idle:", &idle)) << lines[1];
    EXPECT_EQ(idle.pings, 20);
    expect_ordered(idle);
    ASSERT_TRUE(read_figures(lines[2], "thinking:", &thinking)) << lines[2];
    EXPECT_EQ(thinking.pings, 5);
    expect_ordered(thinking);
    double megabytes = 0.0;
    ASSERT_EQ(std::sscanf(lines[3].c_str(), "peak memory: %lf MB (VmHWM)", &megabytes), 1)
        << lines[3];
    EXPECT_GT(megabytes, 0.0);
    EXPECT_EQ(lines[4], "engine exit status: 0");
}

TEST(BenchPing, AnEngineThatCannotStartIsAnError) {
    const ProgramRun run = program_run(
        {QUORVANEL_BENCH_BIN, "ping", "--engine", "/nonexistent/quorvanel", "--count", "1"});
    EXPECT_GT(run.status, 0) << run.output;
}

}  // namespace
