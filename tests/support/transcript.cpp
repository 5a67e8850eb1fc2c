// tests/support/transcript.cpp - feeds protocol lines to the dispatcher and records the replies.
#include "support/transcript.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "frontend/input.h"
#include "frontend/output.h"
#include "frontend/str.h"
#include "protocol/dispatch.h"
#include "support/stdout_capture.h"
#include "support/system_text.h"

// Passes protocol lines straight to dispatch_command in the test's own process and pairs its
// results with the output captured meanwhile. The handshake and new-game helpers build on this:
// the state they leave is process-wide, so later transcript_run calls continue from it. LogCapture
// works separately, by pointing the global exe_directory at a temporary folder for as long as it
// lives.
Transcript transcript_run(std::initializer_list<const char*> lines, int searching) {
    Transcript    transcript;
    StdoutCapture capture;
    for (const char* line : lines) {
        // The dispatcher works on this copy, not on the caller's literal; the extra byte is for
        // the terminator.
        char buffer[INPUT_LINE_MAX + 1];
        str_copy_bounded(buffer, line, INPUT_LINE_MAX);
        transcript.results.push_back(dispatch_command(buffer, searching));
    }
    transcript.output = capture.stop();
    return transcript;
}

void transcript_handshake() {
    transcript_run({"xboard", "protover 2", "accepted usermove", "accepted colors"});
}

void transcript_new_game() {
    transcript_handshake();
    transcript_run({"new"});
}

namespace {

// A new folder of its own under the system's temporary folder, or "" when none can be made.
std::string make_fresh_folder(const std::string& prefix) {
    static int      serial = 0;
    std::error_code error;
    const auto      base = std::filesystem::temp_directory_path(error);
    while (!error) {
        const auto folder =
            base / (prefix + std::to_string(getpid()) + "-" + std::to_string(serial++));
        // For a folder that already exists create_directory returns false without an error, so the
        // loop tries the next serial number; a real error ends it. The process id keeps test
        // programs running side by side apart.
        if (std::filesystem::create_directory(folder, error))
            return folder.string();
    }
    return "";
}

}  // namespace

LogCapture::LogCapture() : saved_directory_(exe_directory) {
    directory_ = make_fresh_folder("quorvanel-log-");
    // Must come before log_start, so that the log opens in the new folder.
    str_copy_bounded(exe_directory, (directory_ + PATH_SEPARATOR).c_str(), EXE_DIRECTORY_MAX);
    log_start();
}

LogCapture::~LogCapture() {
    // The log ends before its folder is removed. The error_code overload keeps a failed removal
    // from throwing out of the destructor.
    log_end();
    str_copy_bounded(exe_directory, saved_directory_.c_str(), EXE_DIRECTORY_MAX);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::vector<std::string> LogCapture::lines() const {
    std::vector<std::string> result;
    // A log that cannot be opened gives an empty list.
    std::ifstream            file(directory_ + "/chesslog.txt");
    for (std::string line; std::getline(file, line);) {
        result.push_back(line);
    }
    return result;
}
