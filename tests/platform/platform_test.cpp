// Platform layer: the reproducible random generator, the clocks, the executable path and the
// log's claim.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/system_text.h"

namespace {

TEST(RandomGenerator, SeedOneGivesTheRuntimesWellKnownSequence) {
    platform_srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (const int value : expected)
        EXPECT_EQ(platform_rand(), value);
}

TEST(RandomGenerator, FollowsTheLinearCongruenceForAnySeed) {
    for (const std::uint32_t seed : {0u, 12345u, 0xFFFFFFFFu, 1765816722u}) {
        SCOPED_TRACE(seed);
        platform_srand(seed);
        std::uint64_t state = seed;
        for (int i = 0; i < 1000; ++i) {
            state           = (state * 214013u + 2531011u) % 4294967296u;
            const int value = platform_rand();
            ASSERT_EQ(value, static_cast<int>(state >> 16) & 0x7FFF);
            ASSERT_LE(value, 32767);
        }
    }
}

TEST(Clocks, TickCountAdvancesWithSleep) {
    // GetTickCount steps in ticks of the system timer (about 16 ms on Windows), so the
    // count may lag the sleep by up to one step.
    const std::uint32_t before = platform_tick_ms();
    platform_sleep_ms(100);
    const std::uint32_t elapsed = platform_tick_ms() - before;  // wrapping difference
    EXPECT_GE(elapsed, 80u);
    EXPECT_LT(elapsed, 60000u);
}

TEST(Clocks, AsctimeTextHasTheRuntimesLayout) {
    const std::int64_t now  = platform_time_seconds();
    const char*        text = platform_asctime(now);
    // "Www Mmm dd hh:mm:ss yyyy\n": 25 characters with the line end.
    ASSERT_EQ(std::strlen(text), 25u);
    EXPECT_EQ(text[3], ' ');
    EXPECT_EQ(text[13], ':');
    EXPECT_EQ(text[16], ':');
    EXPECT_EQ(text[24], '\n');
    int hour   = -1;
    int minute = -1;
    int second = -1;
    platform_local_hms(now, &hour, &minute, &second);
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", hour, minute, second);
    EXPECT_EQ(std::strncmp(text + 11, hms, 8), 0) << text;
}

TEST(ExecutablePath, NamesTheRunningTestProgram) {
    char      path[4096];
    const int len = platform_exe_path(path, sizeof path);
    ASSERT_GT(len, 0);
    EXPECT_EQ(static_cast<int>(std::strlen(path)), len);
    const std::filesystem::path program(path);
    EXPECT_TRUE(program.is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::exists(program)) << path;
    EXPECT_EQ(program.filename().string(), std::string("quorvanel_tests") + PROGRAM_SUFFIX);

    char tiny[5];
    EXPECT_EQ(platform_exe_path(tiny, sizeof tiny), 4);  // cut, but always terminated
    EXPECT_EQ(std::strlen(tiny), 4u);
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream     in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// One holder at a time, in this process as in any other; only the holder empties the file,
// and entries go in by path beside its claim.
TEST(FileClaim, OneHolderAtATimeAndOnlyTheHolderEmptiesTheFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "quorvanel_platform_claim";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "claimed.txt").string();
    std::ofstream(path) << "an earlier run\n";
    const std::string entry = std::string("first holder") + TEXT_LINE_END;

    const int first = platform_file_claim(path.c_str());
    ASSERT_GE(first, 0);
    EXPECT_EQ(file_text(path), "");
    ASSERT_EQ(platform_file_append_line(path.c_str(), "first holder"), 0);
    EXPECT_EQ(platform_file_claim(path.c_str()), PLATFORM_FILE_TAKEN);
    EXPECT_EQ(file_text(path), entry);
    ASSERT_EQ(platform_file_append_line(path.c_str(), "first holder"), 0);
    EXPECT_EQ(file_text(path), entry + entry);

    platform_close(first);
    const int second = platform_file_claim(path.c_str());
    ASSERT_GE(second, 0);
    EXPECT_EQ(file_text(path), "");
    platform_close(second);

    EXPECT_EQ(platform_file_claim((dir / "missing" / "claimed.txt").string().c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    std::filesystem::remove_all(dir);
}

}  // namespace
