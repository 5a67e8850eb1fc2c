// tests/support/input_pipe.cpp - the input channel reading a pipe that the test writes.
#include "support/input_pipe.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/input.h"
#include "platform/platform.h"

// Owns both ends of a pipe: the constructor hands the read end to the input channel, write_text
// feeds the other end, and the destructor closes the writer first, because switching the channel
// back waits for the pipe's reader to end.
InputPipe::InputPipe() {
    int fds[2];
    if (platform_pipe(fds) != 0) {
        ADD_FAILURE() << "cannot open a pipe";
        return;
    }
    read_fd_  = fds[0];
    write_fd_ = fds[1];
    input_channel_use_fd(read_fd_);
}

InputPipe::~InputPipe() {
    end_input();
    if (read_fd_ >= 0) {
        input_channel_use_fd(PLATFORM_STDIN_FD);  // waits for the pipe's reader to end
        platform_close(read_fd_);
    }
}

void InputPipe::write_text(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take less than it is offered, so done advances by the count returned; 100000
        // bytes are offered as 65536, then 34464 if the first went whole.
        const std::size_t chunk = std::min<std::size_t>(text.size() - done, 1 << 16);
        const int n = platform_write(write_fd_, text.data() + done, static_cast<int>(chunk));
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
    }
}

void InputPipe::end_input() {
    if (write_fd_ >= 0)
        platform_close(write_fd_);
    // The -1 makes a second call, such as the destructor's after a test's own, do nothing.
    write_fd_ = -1;
}
