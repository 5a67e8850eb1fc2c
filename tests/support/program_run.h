// tests/support/program_run.h - a program run once to its end behind pipes, as a test runs the
// engine or the bench with options and a fixed input: the input written and ended, the output
// collected, the exit status taken, every wait bounded. A program still running at its
// deadline is killed and the test fails.
#pragma once

#include <string>
#include <vector>

// A whole run later than this fails the test: it catches a hang, it judges no speed (a search
// bench in the sanitizer build on a loaded machine takes minutes). It ends before ctest's own
// limit of 300 s, so the failure says what hung.
inline constexpr int PROGRAM_RUN_MS = 280000;

struct ProgramOptions {
    std::string dir          = "";     // the working folder; empty: the test's own
    std::string input        = "";     // standard input, which then ends
    bool        input_closed = false;  // instead: the program starts without a standard input
    bool        merge_stderr = true;   // standard error joins the output; else it is dropped
    int         timeout_ms   = PROGRAM_RUN_MS;  // for each wait: output, then exit
};

struct ProgramRun {
    int status = -1000;  // the exit status, minus the signal that ended the program;
                         // -1000 when it could not start or did not end in time
    std::string output;  // everything it wrote, byte for byte
};

// Runs command (the program, then its arguments) to its end.
ProgramRun program_run(const std::vector<std::string>& command, const ProgramOptions& options = {});
