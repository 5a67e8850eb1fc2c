// tests/support/engine_process.h - the built engine program run as a front end runs it: a
// copy in a fresh folder (so its chesslog.txt lands there), driven line by line through
// pipes, with a deadline on every wait and the process killed and the folder removed at the end.
#pragma once

#include <string>
#include <vector>

#include "tools/engine_pipe.h"

// A reply later than this fails the test: it catches a hung engine, it judges no speed. The
// replies waited for with it follow at most a short search (depth 5, or a clock that stops
// it); the unoptimised sanitizer build searches some twenty times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int ENGINE_REPLY_MS = 120000;
#else
inline constexpr int ENGINE_REPLY_MS = 30000;
#endif

// A test that needs a deep iteration (up to depth 12) waits this long for its thinking line:
// such an iteration may take minutes on a loaded machine, in the sanitizer build or under a
// launcher. Again only a hang fails the test.
inline constexpr int DEEP_SEARCH_MS = 280000;

// A thinking line starts with its depth and a blank; a result line ("1-0 {...}") does not.
bool is_thinking_line(const std::string& line);

// Copies the engine program into dir (its log is written beside it) and returns the command
// that starts the copy: the built program, or what QUORVANEL_ENGINE_CMD names, words split at
// blanks with the engine program last ("wine /build-win/quorvanel.exe"). A program already in
// dir is started as it is (it may be running). Empty, with a test failure, when the copy
// cannot be made.
std::vector<std::string> engine_command_in(const std::string& dir);
// The text a program wrote, with CR LF read as LF when the program is a Windows one (the
// command's last word ends in ".exe"): it writes its console and its log as text. Any other
// program's text stays byte for byte.
std::string text_as_written_on_unix(const std::vector<std::string>& command, std::string text);

class EngineProcess {
  public:
    EngineProcess();
    // A further copy run from the folder of an engine started before (which keeps the folder).
    explicit EngineProcess(const std::string& shared_dir);
    ~EngineProcess();
    EngineProcess(const EngineProcess&)            = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Makes chesslog.txt a directory before the start, so the log can never be opened.
    void block_log();
    // Makes chesslog.txt a symbolic link to target before the start.
    void link_log(const std::string& target);
    // Takes the write permission off the folder once the copy is in it, so the log cannot be
    // created. Root is not stopped by permissions, so under root the engine runs as nobody.
    void read_only_folder() { read_only_ = true; }
    // Starts the copy with the options ("-s" keeps the start-up texts off the console).
    // false (and a test failure) when it cannot be started. Under a launcher (Wine), a start
    // that ends before the engine's own code runs (it wrote no log) is the launcher's failure
    // and is tried once more, with a note on standard error; the engine's failures are not.
    bool start(const std::vector<std::string>& args = {"-s"});

    // Sends the text and a line end; false when the engine does not take it.
    bool send(const std::string& line);
    // Sends bytes as they are (no line end added).
    bool send_raw(const std::string& bytes);
    // Sends several lines in one write, as a front end sending a burst.
    bool send_all(const std::vector<std::string>& lines);
    // The next line from the engine; false on timeout or end of its output.
    bool read_line(std::string* line, int timeout_ms = ENGINE_REPLY_MS);
    // The next line that is neither a comment ("#...") nor a thinking line.
    bool read_reply(std::string* line, int timeout_ms = ENGINE_REPLY_MS);
    // Reads until a line equal to wanted; the lines before it go to *before (may be null).
    bool read_until(const std::string& wanted, std::vector<std::string>* before,
                    int timeout_ms = ENGINE_REPLY_MS);
    // Reads until a line that begins with prefix, which goes to *line; earlier lines to *before.
    bool read_until_prefix(const std::string& prefix, std::string* line,
                           std::vector<std::string>* before     = nullptr,
                           int                       timeout_ms = ENGINE_REPLY_MS);
    // Reads every line up to the end of the engine's output; false if it does not end in time.
    bool read_to_end(std::vector<std::string>* lines, int timeout_ms = ENGINE_REPLY_MS);
    // Sends "ping N" with a fresh N and collects every line before "pong N" into *replies:
    // the engine's whole answer to what was sent before.
    bool sync(std::vector<std::string>* replies = nullptr);

    // "xboard", "protover 2", the five feature lines read, both vital features accepted. A
    // failure reports how the engine ended, what it said and its log.
    bool handshake();
    // The handshake and "new": a normal game, the engine playing black.
    bool new_game();

    // Closes the engine's standard input.
    void close_input();
    // Closes the reading end of the engine's standard output, as a front end that stopped
    // listening: every later write of the engine fails.
    void close_output();
    // Waits until the log holds count lines that begin with prefix: false when they do not
    // come in time.
    bool wait_log_line(const std::string& prefix, int count = 1,
                       int timeout_ms = ENGINE_REPLY_MS) const;
    // Waits for the engine to end: true with its exit status (minus a killing signal), also
    // when asked again after the end.
    bool wait_exit(int* status, int timeout_ms = ENGINE_REPLY_MS);

    // The log file's lines so far; the last line without its line end. name: the log of
    // another copy running from the folder ("chesslog-2.txt").
    std::vector<std::string> log_lines(const std::string& name = "chesslog.txt") const;
    // Every line read from the engine so far, for failure messages.
    std::string transcript() const;
    // The folder the copy runs in.
    const std::string& dir() const { return dir_; }

  private:
    // Waits until the engine has opened its log: true when the process ended without one.
    bool ended_before_the_engine_ran();
    // How the engine ended (or that it still runs), what it said and its log, for a failure.
    std::string failure_report();

    EnginePipe               pipe_;
    bool                     exit_status_known_ = false;
    int                      exit_status_       = 0;
    std::string              dir_;
    std::vector<std::string> seen_;
    int                      next_ping_ = 1000;
    bool                     read_only_ = false;
    bool                     owns_dir_  = true;
};
