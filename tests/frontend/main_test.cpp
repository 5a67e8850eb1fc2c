// The engine program started as a front end starts it: options, exit status, start-up
// texts and the log's opening and closing lines. Each run uses its own copy of the
// program in a fresh folder, because the log is written beside the executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "protocol/dispatch.h"
#include "support/engine_process.h"
#include "support/engine_replies.h"
#include "support/program_run.h"

namespace {

const std::string BANNER = "Quorvanel Chess Machine - a chess engine for CECP v2 front ends\n";
const std::string HUMAN_LINES =
    "Ok, if you're a human you probably got a problem now. There's no suitable, easy-to-use "
    "human interface.\n"
    "Try to use this engine with winboard/xboard or other chess GUI applications that support "
    "the Chess Engine\n"
    "Communication Protocol in Version 2 or newer.\n\n";
const std::string EARLIER_LOG = "an earlier run's log\n";

std::string read_file(const std::filesystem::path& path) {
    std::ifstream     in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class EngineProgram : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("quorvanel_main_") + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        command_ = engine_command_in(dir_.string());
        ASSERT_FALSE(command_.empty());
        std::ofstream(dir_ / "chesslog.txt") << EARLIER_LOG;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the program with the arguments and the input text; returns the exit status and
    // keeps the console output (standard output and error) in out_.
    int run(const std::vector<std::string>& args, const std::string& input) {
        std::vector<std::string> command = command_;
        command.insert(command.end(), args.begin(), args.end());
        const ProgramRun result = program_run(command, {.dir = dir_.string(), .input = input});
        out_                    = text_as_written_on_unix(command_, result.output);
        return result.status;
    }
    std::string log() const {
        return text_as_written_on_unix(command_, read_file(dir_ / "chesslog.txt"));
    }

    std::filesystem::path    dir_;
    std::vector<std::string> command_;
    std::string              out_;
};

constexpr int FAILED_STATUS = 255;  // -1 as an exit status

TEST_F(EngineProgram, OptionsThatEndTheProgramLeaveTheLogAlone) {
    struct Case {
        std::vector<std::string> args;
        int                      status;
        const char*              console_start;  // after the banner block, or the whole error text
    };
    // clang-format off
    const Case cases[] = {
        {{"-sv"},       0,             "Version 0.9f Build 30 (MS Windows)\n"},
        {{"-s", "-v"},  0,             "Version 0.9f Build 30 (MS Windows)\n"},
        {{"-vx"},       0,             "Version 0.9f Build 30 (MS Windows)\n"},
        {{"-h", "-x"},  0,             "Usage Instructions:\n-------------------\n"},
        {{"-c"},        0,             "Quorvanel changelog:\n\n* 0.9f\n"},
        {{"-xv"},       FAILED_STATUS, "Error: Invalid option char: 'x'\n"},
        {{"-S"},        FAILED_STATUS, "Error: Invalid option char: 'S'\n"},
        {{"-s", "x"},   FAILED_STATUS, "Error: Invalid argument: \"x\"\n"},
        {{""},          FAILED_STATUS, "Error: Invalid argument: \"\"\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(run(c.args, "quit\n"), c.status);
        if (c.status == 0) {
            ASSERT_EQ(out_.rfind(BANNER, 0), 0u) << out_;
            const std::size_t block_end =
                out_.find("\n\n") + 2;  // the notice ends in an empty line
            EXPECT_EQ(out_.substr(block_end).rfind(c.console_start, 0), 0u) << out_;
        } else {
            EXPECT_EQ(out_, c.console_start);
        }
        EXPECT_EQ(log(), EARLIER_LOG);
    }
}

TEST_F(EngineProgram, VersionPrintsTheFeatureList) {
    EXPECT_EQ(run({"-v"}, ""), 0);
    const std::string tail = std::string("Version 0.9f Build 30 (MS Windows)\n") +
                             "Supported Chess Engine Communication Protocol featureset:\n  " +
                             feature_list + "\n";
    ASSERT_GE(out_.size(), tail.size());
    EXPECT_EQ(out_.substr(out_.size() - tail.size()), tail);
}

// The mode for any front end, by its option (combined with others, as the letters are) or by
// the program's second name: "-av" prints its own feature list, and under the second name a
// front end that speaks version 1 of the protocol is played, not refused.
TEST_F(EngineProgram, OptionAndSecondNameChooseTheModeForAnyFrontEnd) {
    EXPECT_EQ(run({"-av"}, ""), 0);
    const std::string any_list = std::string("  ") + feature_list_any_front_end + "\n";
    ASSERT_GE(out_.size(), any_list.size());
    EXPECT_EQ(out_.substr(out_.size() - any_list.size()), any_list);

    const std::string version1 = "xboard\nnew\nforce\nusermove e2e4\nping 1\nquit\n";
    EXPECT_EQ(run({"-s"}, version1), 0);
    EXPECT_EQ(out_.find("pong 1"), std::string::npos) << out_;  // refused and ended at "new"
    EXPECT_EQ(run({"-sa"}, version1), 0);
    EXPECT_EQ(out_, "pong 1\n");

    const std::filesystem::path program = command_.back();
    const std::filesystem::path second =
        program.parent_path() /
        (std::string("quorvanel-any") + (program.extension() == ".exe" ? ".exe" : ""));
    std::filesystem::copy_file(program, second);
    command_.back() = second.string();
    EXPECT_EQ(run({"-s"}, version1), 0);
    EXPECT_EQ(out_, "pong 1\n");
}

TEST_F(EngineProgram, ChangelogAndUsageEndAsDesigned) {
    EXPECT_EQ(run({"-c"}, ""), 0);
    EXPECT_EQ(out_.substr(out_.size() - 2), "\n\n");  // the changelog is followed by an empty line
    EXPECT_EQ(run({"-h"}, ""), 0);
    const std::string last = "     -c   Print out a comprehensive changelog and quit\n";
    EXPECT_EQ(out_.substr(out_.size() - last.size()), last);
}

TEST_F(EngineProgram, QuietStartThenEndOfInput) {
    EXPECT_EQ(run({"-s"}, ""), 0);
    EXPECT_EQ(out_, "Error: stdin lost\n");
    const std::string opening = BANNER + "Version 0.9f Build 30\nInitializing socket system...\n";
    const std::string text    = log();
    ASSERT_EQ(text.rfind(opening, 0), 0u) << text;
    const std::string rest = text.substr(opening.size());
    EXPECT_EQ(rest.rfind("Engine Shutdown on ", 0), 0u) << rest;
    EXPECT_EQ(rest.find('\n'), rest.size() - 1) << "one shutdown line, no trailing blanks";
    EXPECT_NE(rest[rest.size() - 2], ' ');
}

TEST_F(EngineProgram, NormalStartShowsTheTextsForAPersonThenQuits) {
    EXPECT_EQ(run({"-"}, "xboard\nquit\n"), 0);
    // The banner, its notice and an empty line, then the lines for a person; "xboard"
    // and "quit" answer nothing.
    EXPECT_EQ(out_.rfind(BANNER, 0), 0u) << out_;
    ASSERT_GT(out_.size(), HUMAN_LINES.size());
    EXPECT_EQ(out_.substr(out_.size() - HUMAN_LINES.size()), HUMAN_LINES) << out_;
    EXPECT_EQ(out_.find("\n\n"), out_.size() - HUMAN_LINES.size() - 2) << out_;
    const std::string text        = log();
    const std::size_t termination = text.find("\nTermination request at: ");
    const std::size_t shutdown    = text.find("\nEngine Shutdown on ");
    ASSERT_NE(termination, std::string::npos) << text;
    ASSERT_NE(shutdown, std::string::npos) << text;
    EXPECT_LT(termination, shutdown);
    EXPECT_NE(text.find("stdin: xboard\n\nstdin: quit\n\n"), std::string::npos) << text;
}

// Nobody reads the engine's replies: writing them raises SIGPIPE, which must not end it.
TEST(EngineOutput, ClosedOutputDoesNotKillTheEngine) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.close_output();
    ASSERT_TRUE(engine.send_all({"xboard", "protover 2", "ping 1", "quit"}));
    expect_clean_exit(&engine, true);
    const std::vector<std::string> log = engine.log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "stdout: pong 1"), log.end());
}

}  // namespace
