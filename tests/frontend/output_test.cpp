// The executable's directory, the log file and the lines sent to the front end.
#include "frontend/output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "support/stdout_capture.h"
#include "support/system_text.h"

namespace {

// Checks the route a line takes to the console and the log. The executable's path is reduced to a
// directory that ends in a separator, and the log is then opened in that directory. The directory
// is a global, exe_directory, so tests that change it save it and put it back. The log tests point
// it at a temporary folder, call log_start, write or send lines, and compare the files byte for
// byte with what was sent. The last test claims log names beforehand to see which one a run then
// takes.
TEST(ExecutableDirectory, PathBecomesItsDirectoryWithSeparator) {
    struct Case {
        const char* path;
        const char* directory;
    };
    // clang-format off
    const Case cases[] = {
        {"C:\\Engines\\Engine.EXE",     "C:\\Engines\\"},
        {"C:/Engines/engine.exe",       "C:/Engines/"},
        {"/usr/local/bin/quorvanel",    "/usr/local/bin/"},   // no ".exe": still cut
        {"/opt/q/quorvanel.bin",        "/opt/q/"},
        {"/games/",                     "/games/"},
        {"C:/dir\\sub\\prog.exe",       "C:/"},               // first separator decides
        {"D:\\dir/sub/prog.exe",        "D:\\"},
        {"/quorvanel",                  "/quorvanel/"},       // a separator at index 0 is not cut
        {"quorvanel",                   "quorvanel\\"},       // no separator at all: '\\'
        {"",                            "\\"},                // path unknown
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char dir[EXE_DIRECTORY_MAX + 1];
        // The filler leaves no zero byte in the buffer, so a result without its terminator cannot
        // pass by luck.
        std::memset(dir, 'x', sizeof dir);
        exe_directory_from_path(dir, c.path);
        EXPECT_STREQ(dir, c.directory);
    }
}

// The path has 257 characters with separators at 0, 151 and 252. The expected result ends at 151,
// so the one at 252 must already be gone when the last separator is looked for: the cut comes
// before the search.
TEST(ExecutableDirectory, LongPathIsCutToTheLimitFirst) {
    std::string path = "/" + std::string(150, 'a') + "/" + std::string(100, 'b') + "/prog";
    char        dir[EXE_DIRECTORY_MAX + 1];
    exe_directory_from_path(dir, path.c_str());
    EXPECT_STREQ(dir, ("/" + std::string(150, 'a') + "/").c_str());

    // The only separator is at index 0, which is not a place to cut, so a separator would normally
    // be appended as for "/quorvanel". The cut text already fills the buffer up to its terminator,
    // so there is no room for one.
    const std::string no_separator_in_reach = "/" + std::string(250, 'c');
    exe_directory_from_path(dir, no_separator_in_reach.c_str());
    EXPECT_EQ(std::strlen(dir), static_cast<std::size_t>(EXE_DIRECTORY_MAX));  // nothing appended
}

TEST(ExecutableDirectory, InitFindsTheTestProgramsDirectory) {
    char saved[EXE_DIRECTORY_MAX + 1];
    std::memcpy(saved, exe_directory, sizeof saved);
    exe_directory_init();
    const std::string found = exe_directory;
    // The global is restored before the first check, because a failing ASSERT leaves the test at
    // once and later tests would then run with the changed directory.
    std::memcpy(exe_directory, saved, sizeof saved);

    // An unknown path gives a lone separator, one character long, so a longer text shows that the
    // path was really found.
    ASSERT_GT(found.size(), 1u);
    EXPECT_EQ(found.back(), PATH_SEPARATOR);
    EXPECT_TRUE(std::filesystem::exists(found + "quorvanel_tests" + PROGRAM_SUFFIX)) << found;
}

// Gives each test its own folder, named by process id and test name, so that parallel runs do not
// meet in one log.
class LogFile : public testing::Test {
  protected:
    void SetUp() override {
        std::memcpy(saved_, exe_directory, sizeof saved_);
        dir_ = std::filesystem::temp_directory_path() /
               ("quorvanel_log_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // The text must end in a separator, the form exe_directory_from_path produces, for the log
        // to land inside dir_ where log_text looks for it.
        std::snprintf(exe_directory, sizeof exe_directory, "%s%c", dir_.string().c_str(),
                      PATH_SEPARATOR);
    }
    void TearDown() override {
        // The log ends before its folder is removed: Windows does not delete a file that is still
        // held open, and no log may stay active into the next test.
        log_end();
        std::memcpy(exe_directory, saved_, sizeof saved_);
        std::filesystem::remove_all(dir_);
    }
    // Reads in binary so that line ends arrive as stored and can be compared with TEXT_LINE_END. A
    // file that cannot be opened gives an empty text, not an error.
    std::string log_text(const std::string& name = "chesslog.txt") const {
        std::ifstream     in(dir_ / name, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::filesystem::path dir_;
    char                  saved_[EXE_DIRECTORY_MAX + 1];
};

TEST_F(LogFile, StartEmptiesAnEarlierRunsLog) {
    log_start();
    log_write_line("first run");
    // This second start comes without log_end. The run must get chesslog.txt again, emptied, and
    // not treat its own earlier log as one held by another copy.
    log_start();
    log_write_line("Version 0.9f Build 30");
    log_write_line("");
    const std::string eol = TEXT_LINE_END;  // the log is a text file
    EXPECT_EQ(log_text(), "Version 0.9f Build 30" + eol + eol);
}

TEST_F(LogFile, SentLineGoesWholeToTheConsoleAndCutToTheLog) {
    log_start();
    const std::string long_text(400, 'm');
    StdoutCapture     capture;
    gui_send_line("pong 7");
    gui_send_line(long_text.c_str());
    // Capturing stops before the checks, so that a failure message from gtest goes to the real
    // console.
    const std::string console = capture.stop_text();
    EXPECT_EQ(console, "pong 7\n" + long_text + "\n");
    // "stdout: " plus text is at most 298 characters, so 290 of the text survive.
    const std::string eol = TEXT_LINE_END;
    EXPECT_EQ(log_text(), "stdout: pong 7" + eol + "stdout: " + std::string(290, 'm') + eol);
}

// The limit covers the whole formatted text: "pong " takes 5 characters and leaves 393 for the
// argument, "stdin: " takes 7 and leaves 391. Unlike a plain sent line, a long formatted one is
// therefore cut on the console too.
TEST_F(LogFile, FormattedFormsFillTheTextInAndCutAt398Characters) {
    log_start();
    const std::string long_text(400, 'f');
    StdoutCapture     capture;
    gui_send_formatted("move %s", "e2e4");
    gui_send_formatted("pong %s", long_text.c_str());
    const std::string console = capture.stop_text();
    EXPECT_EQ(console, "move e2e4\n" + std::string("pong ") + std::string(393, 'f') + "\n");
    // Starting again empties the log of the two "stdout: " entries, so only the entries written
    // below are compared.
    log_start();
    log_write_formatted("MOVE: (AI calculated) %s.", "e7e5");
    log_write_formatted("stdin: %s\n", long_text.c_str());  // the cut takes the "\n" too
    const std::string eol = TEXT_LINE_END;
    EXPECT_EQ(log_text(),
              "MOVE: (AI calculated) e7e5." + eol + "stdin: " + std::string(391, 'f') + eol);
}

TEST_F(LogFile, MissingDirectoryDropsEntriesSilently) {
    // Names a folder that was never created, so no log can be opened. Sending must still reach the
    // console, and the log code must not create the folder.
    std::snprintf(exe_directory, sizeof exe_directory, "%s%cmissing%c", dir_.string().c_str(),
                  PATH_SEPARATOR, PATH_SEPARATOR);
    log_start();
    log_write_line("lost");
    StdoutCapture capture;
    gui_send_line("move e7e5");
    EXPECT_EQ(capture.stop_text(), "move e7e5\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

// Other copies of the engine running from the same folder hold their logs (their claims are
// made here as the engine makes its own): this run takes the first log no copy holds and
// leaves theirs whole; with all nine held it keeps none.
TEST_F(LogFile, LogsHeldByOtherCopiesAreLeftWhole) {
    const auto name = [](int copy) {
        return copy == 1 ? std::string("chesslog.txt")
                         : "chesslog-" + std::to_string(copy) + ".txt";
    };
    struct Case {
        std::vector<int> held;
        int              taken;  // 0: no log
    };
    // The lowest free number wins, even in a gap: with 1 and 3 held, the run takes 2.
    const Case cases[] = {
        {{}, 1}, {{1}, 2}, {{1, 2}, 3}, {{2}, 1}, {{1, 3}, 2}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
    };
    const std::string eol = TEXT_LINE_END;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.held));
        // A fresh folder for each case keeps the file count below exact.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::vector<int> claims;
        for (const int copy : c.held) {
            const std::string path = (dir_ / name(copy)).string();
            // Claiming empties the file, so the claim comes first and the marker line after it.
            // The claim is kept open until the end of the case, since closing it would free the
            // name.
            claims.push_back(platform_file_claim(path.c_str()));
            ASSERT_GE(claims.back(), 0);
            ASSERT_EQ(
                platform_file_append_line(path.c_str(), ("copy " + std::to_string(copy)).c_str()),
                0);
        }
        log_start();
        log_write_line("this run");
        log_end();
        log_write_line("after the end");  // dropped: the run has no log any more
        for (const int copy : c.held)
            EXPECT_EQ(log_text(name(copy)), "copy " + std::to_string(copy) + eol);
        // Counting the files also catches a stray one: with all nine held, a tenth log would make
        // the count 10 instead of 9.
        const std::size_t files = c.held.size() + (c.taken != 0 ? 1 : 0);
        EXPECT_EQ(
            static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {})),
            files);
        if (c.taken != 0) {
            EXPECT_EQ(log_text(name(c.taken)), "this run" + eol);
        }
        // Released only after the checks, so the names stay taken while the run looks for its log,
        // and the next case can remove the folder and claim them anew.
        for (const int claim : claims)
            platform_close(claim);
    }
}

}  // namespace
