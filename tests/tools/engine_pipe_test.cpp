// The engine behind pipes as the tests and the benches drive it: lines as a Unix or a Windows
// program ends them.
#include "tools/engine_pipe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EnginePipe, ReadsLinesEndingInLfOrCrLf) {
    EnginePipe pipe;
    // A bare CR inside a line stays; a CR LF ends the line like LF alone.
    ASSERT_EQ(engine_pipe_start(
                  &pipe, "/bin/sh",
                  {"-c", R"(printf 'feature done=1\r\nmove e7e5\nx\ry\r\r\n\r\nlast')"}, "", ""),
              0);
    const std::string expected[] = {"feature done=1", "move e7e5", "x\ry\r", ""};
    for (const std::string& want : expected) {
        std::string line;
        ASSERT_EQ(engine_pipe_read_line(&pipe, &line, 10000), 0);
        EXPECT_EQ(line, want);
    }
    std::string rest;
    EXPECT_EQ(engine_pipe_read_line(&pipe, &rest, 10000), -1) << "a last text without a line end";
    int status = -1;
    EXPECT_EQ(engine_pipe_wait(&pipe, &status, 10000), 0);
    EXPECT_EQ(status, 0);
    engine_pipe_stop(&pipe);
}

}  // namespace
