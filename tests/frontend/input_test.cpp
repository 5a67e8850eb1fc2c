// The console input channel fed through a pipe: whole lines in order, nothing lost in a
// burst, the line rules (trailing blanks, CR LF, empty lines, NUL bytes, over-long lines)
// and the end of input.
#include "frontend/input.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/input_pipe.h"

namespace {

class InputChannel : public testing::Test {
  protected:
    // Writes text from another thread (it may exceed the pipe's capacity), ends the
    // input, and collects every line handed out until the poll reports the end. With
    // wait 0 the polls are those of the search, which never wait.
    std::vector<std::string> lines_of(const std::string& text, int wait = 1) {
        std::thread              writer([this, &text] {
            input_.write_text(text);
            input_.end_input();
        });
        std::vector<std::string> lines;
        char*                    line = nullptr;
        int                      result;
        while ((result = input_poll_line(&line, wait)) != 0) {
            if (result == 1)
                lines.emplace_back(line);
            if (result == -1 && wait == 0)
                platform_sleep_ms(1);
        }
        writer.join();
        EXPECT_EQ(input_poll_line(&line, 0), 0) << "the end of input is reported again";
        return lines;
    }

    InputPipe input_;
};

TEST_F(InputChannel, LineRules) {
    const std::string long_line = std::string(100000, 'q');
    const std::string text      = std::string("xboard\r\n") + "ping 1   \n" + "  go\t\n" + "\n" +
                             "\r\n" + "   \n" + std::string("pi\0ng 2\n", 8) + long_line + "\n" +
                             std::string(1026, 'a') + "\n" + std::string(1027, 'b') + " \r\n" +
                             "quit\n" + "partial without line end";
    const std::vector<std::string> expected = {
        "xboard",
        "ping 1",
        "  go",
        "",  // a line of blanks is still a line; bare empty lines are dropped
        "ping 2",
        std::string(1026, 'q'),
        std::string(1026, 'a'),
        std::string(1026, 'b'),
        "quit",
    };
    EXPECT_EQ(lines_of(text), expected);
}

TEST_F(InputChannel, BurstLosesNoLineAndKeepsTheOrder) {
    std::string              text;
    std::vector<std::string> expected;
    for (int i = 0; i < 30000; ++i) {  // far more than the pipe and the ring hold
        const std::string line = "usermove e2e4 " + std::to_string(i);
        text += line + (i % 3 == 0 ? "\r\n" : "\n");
        expected.push_back(line);
    }
    EXPECT_EQ(lines_of(text), expected);
}

TEST_F(InputChannel, PollsThatNeverWaitSeeEveryLine) {
    std::string              text;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        expected.push_back("time " + std::to_string(i));
        text += expected.back() + "\n";
    }
    EXPECT_EQ(lines_of(text, 0), expected);
}

TEST_F(InputChannel, NothingYetThenLineThenEnd) {
    char* line = nullptr;
    EXPECT_EQ(input_poll_line(&line, 0), -1);
    input_.write_text("ping");
    EXPECT_EQ(input_poll_line(&line, 1), -1);  // no line end yet
    input_.write_text(" 3\nnew");
    int result;
    while ((result = input_poll_line(&line, 1)) == -1) {
    }
    ASSERT_EQ(result, 1);
    EXPECT_STREQ(line, "ping 3");
    EXPECT_EQ(input_poll_line(&line, 1), -1);  // "new" has no line end
    input_.end_input();
    while ((result = input_poll_line(&line, 1)) == -1) {
    }
    EXPECT_EQ(result, 0);
}

TEST_F(InputChannel, IdlePollWaitsBeforeReportingNothing) {
    char*               line  = nullptr;
    const std::uint32_t start = platform_tick_ms();
    EXPECT_EQ(input_poll_line(&line, 1), -1);
    EXPECT_GE(platform_tick_ms() - start, 45u);
}

}  // namespace
