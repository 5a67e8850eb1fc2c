// tests/support/stdout_capture.h - collects what the engine writes to standard output.
#pragma once

#include <string>
#include <vector>

// Redirects standard output (the file descriptor, so stdio and raw writes alike) into a
// temporary file until stop(), stop_text() or destruction.
class StdoutCapture {
  public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&)            = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Ends the redirection and returns the text written, line ends and all.
    std::string stop_text();
    // Ends the redirection and returns the lines written, without their line ends.
    std::vector<std::string> stop();

  private:
    int   saved_fd_ = -1;
    void* file_     = nullptr;
};
