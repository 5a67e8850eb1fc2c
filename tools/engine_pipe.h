// tools/engine_pipe.h - the engine program as a child process with pipes on its standard
// input and output, as a front end drives it; shared by the ping bench and the end-to-end tests.
#pragma once

#include <string>
#include <vector>

struct EnginePipe {
    int         pid         = -1;      // the child, or -1 when none runs
    int         to_engine   = -1;      // write end of the engine's standard input (non-blocking)
    int         from_engine = -1;      // read end of the engine's standard output
    std::string pending;               // bytes read that do not yet form a whole line
    bool        output_ended = false;  // the engine closed its standard output
    bool        merge_stderr = false;  // set before the start: standard error joins the output
    bool        input_closed = false;  // set before the start: the child has no standard input
    int         run_as_uid   = -1;     // set before the start: the child runs as this user
                                       // (and group), so root can meet a permission it lacks
};

// Starts program (looked up on PATH when it holds no '/') with args (argv[1] on) in directory
// dir, its standard error written to stderr_path (or left as it is when empty): 0, or -1 when
// it cannot be started.
[[nodiscard]] int engine_pipe_start(EnginePipe* pipe, const std::string& program,
                                    const std::vector<std::string>& args, const std::string& dir,
                                    const std::string& stderr_path);
// Writes all bytes within timeout_ms: 0, or -1 when the engine does not take them. While the
// engine's input is full, what it writes is read into pending, as a front end keeps reading:
// a burst larger than both pipes would otherwise block the engine and the writer for ever.
[[nodiscard]] int engine_pipe_write(EnginePipe* pipe, const std::string& bytes, int timeout_ms);
// Reads one line (without its line end) within timeout_ms: 0, or -1 on timeout or end of output.
[[nodiscard]] int engine_pipe_read_line(EnginePipe* pipe, std::string* line, int timeout_ms);
// Appends everything the engine writes, byte for byte, to *out up to the end of its output:
// 0, or -1 when the output has not ended within timeout_ms.
[[nodiscard]] int engine_pipe_read_to_end(EnginePipe* pipe, std::string* out, int timeout_ms);
// Closes the engine's standard input: it sees the end of its input.
void engine_pipe_close_input(EnginePipe* pipe);
// Closes the reading end of the engine's standard output: its writes fail from then on.
void engine_pipe_close_output(EnginePipe* pipe);
// Waits for the engine to end within timeout_ms: 0 with *status its exit status (or minus the
// signal that killed it), -1 when it is still running.
[[nodiscard]] int engine_pipe_wait(EnginePipe* pipe, int* status, int timeout_ms);
// Kills the engine if it still runs, reaps it and closes both pipes.
void engine_pipe_stop(EnginePipe* pipe);
