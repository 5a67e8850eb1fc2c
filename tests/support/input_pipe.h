// tests/support/input_pipe.h - the input channel reading a pipe that the test writes, in
// place of standard input (which the tests must never read).
#pragma once

#include <string>

class InputPipe {
  public:
    // Opens the pipe and points the channel at it; a failure fails the running test.
    InputPipe();
    // Ends the input and gives the channel back to standard input once its reader is done.
    ~InputPipe();
    InputPipe(const InputPipe&)            = delete;
    InputPipe& operator=(const InputPipe&) = delete;

    // Writes all of text (it may exceed the pipe's capacity: the call waits for the reader).
    void write_text(const std::string& text);
    // Closes the writing end: the channel sees the end of its input.
    void end_input();

  private:
    int read_fd_  = -1;
    int write_fd_ = -1;
};
