// quorvanel-bench ping against the built engine: the figures come out in their form and both
// programs end well. How fast the engine answers is the bench's to print, not a test's to judge.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>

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

    const std::string command = std::string(QUORVANEL_BENCH_BIN) + " ping --engine '" + engine +
                                "' --count 20 --think-count 5 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> lines;
    char                     buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    const int status = pclose(pipe);
    std::filesystem::remove_all(dir);

    std::ostringstream all;
    for (const std::string& line : lines)
        all << line << "\n";
    ASSERT_TRUE(WIFEXITED(status)) << all.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << all.str();
    ASSERT_EQ(lines.size(), 5u) << all.str();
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
    const std::string command =
        std::string(QUORVANEL_BENCH_BIN) + " ping --engine /nonexistent/quorvanel --count 1 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    }
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
}

}  // namespace
