// tests/support/stdout_capture.cpp - collects what the engine writes to standard output.
#include "support/stdout_capture.h"

#include <cstdio>

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

#ifdef __EMSCRIPTEN__
// emscripten's dup2 reopens a file by its path and closes the descriptor it replaces, which
// under node is the machine's own standard output: descriptor 1 is pointed at the file in
// the runtime's table of streams instead, and back. The JavaScript names its argument $0,
// as emscripten does.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
// clang-format off
int redirect_stdout(int fd) {
    MAIN_THREAD_EM_ASM({
        Module.quorvanelStdout = FS.streams[1];
        FS.streams[1] = Object.assign({}, FS.streams[$0], {fd: 1});
    }, fd);
    return 0;  // stands for the saved descriptor, which this form does not need
}
// clang-format on

void restore_stdout(int) {
    MAIN_THREAD_EM_ASM({ FS.streams[1] = Module.quorvanelStdout; });
}
#pragma clang diagnostic pop
#else
int redirect_stdout(int fd) {
    const int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    return saved;
}

void restore_stdout(int saved) {
    dup2(saved, STDOUT_FILENO);
    close(saved);
}
#endif

}  // namespace

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        return;
    }
    file_     = file;
    saved_fd_ = redirect_stdout(fileno(file));
}

StdoutCapture::~StdoutCapture() {
    stop();
}

std::string StdoutCapture::stop_text() {
    std::string text;
    if (file_ == nullptr) {
        return text;
    }
    std::fflush(stdout);
    restore_stdout(saved_fd_);
    auto* file = static_cast<std::FILE*>(file_);
    file_      = nullptr;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(file);
    return text;
}

std::vector<std::string> StdoutCapture::stop() {
    const std::string        text = stop_text();
    std::vector<std::string> lines;
    std::string              current;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    return lines;
}
