// tests/support/stdout_capture.cpp - collects what the engine writes to standard output.
#include "support/stdout_capture.h"

#include <cstdio>

#include <unistd.h>

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        return;
    }
    file_     = file;
    saved_fd_ = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    stop();
}

std::vector<std::string> StdoutCapture::stop() {
    std::vector<std::string> lines;
    if (file_ == nullptr) {
        return lines;
    }
    std::fflush(stdout);
    dup2(saved_fd_, STDOUT_FILENO);
    close(saved_fd_);
    auto* file = static_cast<std::FILE*>(file_);
    file_      = nullptr;
    std::rewind(file);
    std::string current;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(c));
        }
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    std::fclose(file);
    return lines;
}
