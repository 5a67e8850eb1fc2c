// tests/support/program_run.cpp - a program run to its end through the engine pipe helper.
#include "support/program_run.h"

#include <gtest/gtest.h>

#include "tools/engine_pipe.h"

ProgramRun program_run(const std::vector<std::string>& command, const ProgramOptions& options) {
    ProgramRun run;
    if (command.empty()) {
        ADD_FAILURE() << "no program to run";
        return run;
    }
    EnginePipe pipe;
    pipe.merge_stderr = options.merge_stderr;
    pipe.input_closed = options.input_closed;
    const std::vector<std::string> args(command.begin() + 1, command.end());
    if (engine_pipe_start(&pipe, command[0], args, options.dir,
                          options.merge_stderr ? "" : "/dev/null") != 0) {
        ADD_FAILURE() << "cannot start " << command[0];
        return run;
    }
    // A program may end without reading its input: a failed write is no failure of the run.
    if (!options.input_closed)
        (void)engine_pipe_write(&pipe, options.input, options.timeout_ms);
    engine_pipe_close_input(&pipe);
    int status = 0;
    if (engine_pipe_read_to_end(&pipe, &run.output, options.timeout_ms) != 0) {
        ADD_FAILURE() << command[0] << " did not end its output within " << options.timeout_ms
                      << " ms; output so far:\n"
                      << run.output;
    } else if (engine_pipe_wait(&pipe, &status, options.timeout_ms) != 0) {
        ADD_FAILURE() << command[0] << " did not end within " << options.timeout_ms << " ms";
    } else {
        run.status = status;
    }
    engine_pipe_stop(&pipe);
    return run;
}
