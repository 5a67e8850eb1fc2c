// tests/support/transcript.h - feeds protocol lines to the dispatcher and records the replies.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

struct Transcript {
    std::vector<std::string> output;   // lines written to standard output, in order
    std::vector<int>         results;  // dispatch_command's result for each line
};

// Dispatches each line (searching 0 or 1) and captures standard output meanwhile.
Transcript transcript_run(std::initializer_list<const char*> lines, int searching = 0);
// The handshake of a front end that accepts the vital features; its output is dropped.
void transcript_handshake();
// The handshake and "new": a normal game runs with the engine playing black.
void transcript_new_game();

// Sends the engine's log to a fresh file in a temporary folder until destruction.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&)            = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The log's lines so far, without their line ends.
    std::vector<std::string> lines() const;

  private:
    std::string directory_;
    std::string saved_directory_;
};
