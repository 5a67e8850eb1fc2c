// tests/support/engine_process.cpp - the engine program in a fresh folder behind two pipes.
#include "support/engine_process.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

// Runs an engine program as a child process in a temporary folder and talks to it through pipes. A
// test constructs the object, may prepare the log path or the folder, then calls start, which
// copies the program, builds the command and launches it. Incoming text passes through read_line,
// which also keeps it in seen_, so the other readers and the failure texts share one record.
// Preparation must come before start, because the log path and the read-only flag are examined
// there. The destructor stops the process before it removes the folder.
constexpr int START_MS = 5000;
constexpr int NOBODY   = 65534;

// Looks at the entry itself without following links, so a symbolic link counts as present even
// when its target does not exist.
bool path_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

}  // namespace

// With the variable set to "wine /b/x.exe", the result is {"wine", dir + "/x.exe"}: only the last
// word is replaced, the words before it stay as the launcher. Unset or blank, the built program is
// the single word.
std::vector<std::string> engine_command_in(const std::string& dir) {
    std::vector<std::string> command;
    const char*              chosen = std::getenv("QUORVANEL_ENGINE_CMD");
    std::istringstream       words(chosen != nullptr ? chosen : "");
    for (std::string word; words >> word;)
        command.push_back(word);
    if (command.empty())
        command.push_back(QUORVANEL_BIN);
    // A copy, not a link: the engine finds its folder from its own resolved path.
    const std::filesystem::path program = command.back();
    command.back() = (std::filesystem::path(dir) / program.filename()).string();
    std::error_code error;
    // skip_existing makes a program already in the folder a success rather than an error, so a
    // second engine can share the folder of a running one.
    std::filesystem::copy_file(program, command.back(),
                               std::filesystem::copy_options::skip_existing, error);
    if (error) {
        ADD_FAILURE() << "cannot copy " << program << ": " << error.message();
        command.clear();
    }
    return command;
}

// "12 35 ..." passes with two digits and a blank after them; "1-0 {...}" stops at the dash, and a
// bare "12" has nothing after its digits. The cast is needed because isdigit is undefined for
// negative char values.
bool is_thinking_line(const std::string& line) {
    std::size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
        ++digits;
    return digits > 0 && digits < line.size() && line[digits] == ' ';
}

std::string text_as_written_on_unix(const std::vector<std::string>& command, std::string text) {
    const std::string suffix = ".exe";
    if (command.empty() || !command.back().ends_with(suffix))
        return text;
    // In "a\r\nb" the match is at 1; erasing the CR leaves the LF at 1, and the increment steps
    // past it. A CR without an LF behind it stays.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; ++at)
        text.erase(at, 1);
    return text;
}

EngineProcess::EngineProcess() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvanel_e2e_XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the string holds the real folder name
    // afterwards. On failure dir_ stays empty, which start and the destructor both test for.
    if (mkdtemp(pattern.data()) != nullptr) {
        dir_ = pattern;
    } else {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
}

// With owns_dir_ false the destructor leaves the folder alone, so the object that created it must
// outlive this one's use of it.
EngineProcess::EngineProcess(const std::string& shared_dir) : dir_(shared_dir), owns_dir_(false) {}

EngineProcess::~EngineProcess() {
    engine_pipe_stop(&pipe_);
    if (owns_dir_ && !dir_.empty()) {
        std::error_code ignored;
        // A folder made read-only by start would refuse the removal of its entries, so the owner's
        // rights are restored first. Errors are dropped, as a destructor has no caller to report
        // to.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
}

// Must follow construction and precede start. The directory also makes path_exists true for the
// log, which turns off the launcher watch in start.
void EngineProcess::block_log() {
    std::filesystem::create_directory(dir_ + "/chesslog.txt");
}

void EngineProcess::link_log(const std::string& target) {
    std::filesystem::create_symlink(target, dir_ + "/chesslog.txt");
}

// The order matters: the program is copied while the folder can still be written, then the
// permissions are cut, then the process starts. A launcher start that ends without a log gets one
// second attempt.
bool EngineProcess::start(const std::vector<std::string>& args) {
    if (dir_.empty())
        return false;
    std::vector<std::string> command = engine_command_in(dir_);
    if (command.empty())
        return false;
    if (read_only_) {
        std::error_code error;
        // Readable and enterable by all: under root the engine runs as nobody.
        namespace fs = std::filesystem;
        // Sets the mode to r-xr-xr-x. The rights for others are needed because mkdtemp creates a
        // folder that only its owner can enter.
        fs::permissions(dir_,
                        fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                        error);
        if (error) {
            ADD_FAILURE() << "cannot make " << dir_ << " read-only: " << error.message();
            return false;
        }
        if (geteuid() == 0)
            pipe_.run_as_uid = NOBODY;
    }
    // Watched only where the engine's log must appear: nothing in its place, a folder it can
    // write, and no other copy's log beside it.
    const bool watch = command.size() > 1 && !read_only_ && !path_exists(dir_ + "/chesslog.txt");
    // Appended after watch is computed, since command.size() > 1 there has to mean a launcher word
    // and not an option such as "-s".
    command.insert(command.end(), args.begin(), args.end());
    const std::vector<std::string> rest(command.begin() + 1, command.end());
    for (int attempt = 1;; ++attempt) {
        // A status remembered from the first attempt would otherwise let wait_exit answer for a
        // process that is already gone.
        exit_status_known_ = false;
        if (engine_pipe_start(&pipe_, command[0], rest, dir_, "") != 0) {
            ADD_FAILURE() << "cannot start " << command[0];
            return false;
        }
        if (!watch || !ended_before_the_engine_ran())
            return true;
        if (attempt == 2) {
            ADD_FAILURE() << "the launcher ended twice before the engine ran\n" << failure_report();
            return false;
        }
        std::fprintf(stderr, "note: the launcher ended before the engine ran; starting again\n");
        engine_pipe_stop(&pipe_);
    }
}

// Polls for the log for up to START_MS. The 10 ms wait for the exit doubles as the pause between
// two looks.
bool EngineProcess::ended_before_the_engine_ran() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_MS);
    while (std::chrono::steady_clock::now() < deadline) {
        // The engine opens its log first thing.
        if (path_exists(dir_ + "/chesslog.txt"))
            return false;
        int status = 0;
        // The log is looked for again after the exit, because the engine may have created it and
        // ended between the first look and this wait.
        if (wait_exit(&status, 10))
            return !path_exists(dir_ + "/chesslog.txt");
    }
    return false;  // a slow start, not a failed one: the test's own waits judge it
}

bool EngineProcess::send(const std::string& line) {
    return send_raw(line + "\n");
}

// The write has a time limit too, so an engine that stops reading its input fails the test instead
// of blocking it.
bool EngineProcess::send_raw(const std::string& bytes) {
    return engine_pipe_write(&pipe_, bytes, ENGINE_REPLY_MS) == 0;
}

// Joins the lines first, so {"force", "go"} goes out as the single write "force\ngo\n".
bool EngineProcess::send_all(const std::vector<std::string>& lines) {
    std::string burst;
    for (const std::string& line : lines)
        burst += line + "\n";
    return send_raw(burst);
}

// Timeout and end of output both give false; read_to_end tells them apart through
// pipe_.output_ended.
bool EngineProcess::read_line(std::string* line, int timeout_ms) {
    if (engine_pipe_read_line(&pipe_, line, timeout_ms) != 0)
        return false;
    seen_.push_back(*line);
    return true;
}

// An empty line counts as a reply, and testing for it first keeps the [0] access valid. Skipped
// lines still reach the transcript.
bool EngineProcess::read_reply(std::string* line, int timeout_ms) {
    while (read_line(line, timeout_ms)) {
        if (line->empty() || ((*line)[0] != '#' && !is_thinking_line(*line)))
            return true;
    }
    return false;
}

// The timeout is handed anew to each read_line, so it limits the silence between lines and not the
// whole wait. The wanted line itself is not put into *before.
bool EngineProcess::read_until(const std::string& wanted, std::vector<std::string>* before,
                               int timeout_ms) {
    std::string line;
    while (read_line(&line, timeout_ms)) {
        if (line == wanted)
            return true;
        if (before != nullptr)
            before->push_back(line);
    }
    return false;
}

// On failure *line may hold the last line read, which did not match.
bool EngineProcess::read_until_prefix(const std::string& prefix, std::string* line,
                                      std::vector<std::string>* before, int timeout_ms) {
    while (read_line(line, timeout_ms)) {
        if (line->rfind(prefix, 0) == 0)
            return true;
        if (before != nullptr)
            before->push_back(*line);
    }
    return false;
}

bool EngineProcess::read_to_end(std::vector<std::string>* lines, int timeout_ms) {
    std::string line;
    while (read_line(&line, timeout_ms))
        lines->push_back(line);
    return pipe_.output_ended;
}

// The number grows with each call, so a late "pong 1000" from a sync that timed out cannot end the
// one waiting for "pong 1001"; it lands among the replies instead.
bool EngineProcess::sync(std::vector<std::string>* replies) {
    const std::string n = std::to_string(next_ping_++);
    if (replies != nullptr)
        replies->clear();
    return send("ping " + n) && read_until("pong " + n, replies);
}

// The two "accepted" lines are sent once "feature done=1" has arrived, so the feature lines before
// it have already been read.
bool EngineProcess::handshake() {
    if (send_all({"xboard", "protover 2"}) && read_until("feature done=1", nullptr, START_MS))
        return send_all({"accepted usermove", "accepted colors"});
    ADD_FAILURE() << "no handshake with the engine\n" << failure_report();
    return false;
}

// Allows one second for the exit, so an engine that is just ending is reported with its status and
// not as running.
std::string EngineProcess::failure_report() {
    int                status = 0;
    std::ostringstream report;
    if (wait_exit(&status, 1000))
        report << "the engine ended with status " << status << "\n";
    else
        report << "the engine still runs\n";
    report << "it said:\n" << transcript() << "its log:\n";
    for (const std::string& line : log_lines())
        report << "  | " << line << "\n";
    return report.str();
}

bool EngineProcess::new_game() {
    return handshake() && send("new");
}

void EngineProcess::close_input() {
    engine_pipe_close_input(&pipe_);
}

void EngineProcess::close_output() {
    engine_pipe_close_output(&pipe_);
}

// Rereads the whole log in each round, so found starts again from zero. The log is checked before
// the deadline, so even a timeout of 0 gets one look.
bool EngineProcess::wait_log_line(const std::string& prefix, int count, int timeout_ms) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int found = 0;
        for (const std::string& line : log_lines()) {
            if (line.rfind(prefix, 0) == 0 && ++found == count)
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Keeps the status of the first successful wait, as an ended process can be collected just once;
// later calls, failure_report's among them, get the stored value.
bool EngineProcess::wait_exit(int* status, int timeout_ms) {
    if (pipe_.pid < 0 && exit_status_known_) {
        *status = exit_status_;
        return true;
    }
    if (engine_pipe_wait(&pipe_, status, timeout_ms) != 0)
        return false;
    exit_status_known_ = true;
    exit_status_       = *status;
    return true;
}

// Opened in binary so that the CR is handled here alike on any platform. A log that cannot be
// opened gives an empty list, which lets wait_log_line poll before the file exists.
std::vector<std::string> EngineProcess::log_lines(const std::string& name) const {
    std::vector<std::string> lines;
    std::ifstream            in(dir_ + "/" + name, std::ios::binary);
    std::string              line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();  // the Windows program writes its log as text: CR LF
        lines.push_back(line);
    }
    return lines;
}

std::string EngineProcess::transcript() const {
    std::string text;
    for (const std::string& line : seen_)
        text += "  < " + line + "\n";
    return text;
}
