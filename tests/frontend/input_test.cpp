// The console input channel fed through a pipe: whole lines in order, nothing lost in a
// burst, the line rules (trailing blanks, CR LF, empty lines, NUL bytes, over-long lines)
// and the end of input.
#include "frontend/input.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"

namespace {

class InputChannel : public testing::Test {
  protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        read_fd_  = fds[0];
        write_fd_ = fds[1];
        input_channel_use_fd(read_fd_);
    }
    void TearDown() override {
        close_writer();
        input_channel_use_fd(PLATFORM_STDIN_FD);  // waits for the pipe's reader to end
        close(read_fd_);
    }
    void write_text(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(write_fd_, text.data() + done, text.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
    }
    void close_writer() {
        if (write_fd_ >= 0)
            close(write_fd_);
        write_fd_ = -1;
    }
    // Writes text from another thread (it may exceed the pipe's capacity), ends the
    // input, and collects every line handed out until the poll reports the end. With
    // wait 0 the polls are those of the search, which never wait.
    std::vector<std::string> lines_of(const std::string& text, int wait = 1) {
        std::thread              writer([this, &text] {
            write_text(text);
            close_writer();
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

    int read_fd_  = -1;
    int write_fd_ = -1;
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
    write_text("ping");
    EXPECT_EQ(input_poll_line(&line, 1), -1);  // no line end yet
    write_text(" 3\nnew");
    int result;
    while ((result = input_poll_line(&line, 1)) == -1) {
    }
    ASSERT_EQ(result, 1);
    EXPECT_STREQ(line, "ping 3");
    EXPECT_EQ(input_poll_line(&line, 1), -1);  // "new" has no line end
    close_writer();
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
