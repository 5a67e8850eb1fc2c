// fuzz/fuzz_input_lines.cpp - the console input channel cutting a byte stream into lines.
//
// The stream goes through a real pipe and the channel's reader thread, written in chunks
// whose sizes come from the fuzz data, with polls between the chunks, so a line end, a CR
// or an over-long line can arrive at any point of a poll. The lines handed out must be
// exactly those of a plain reference splitter, in order.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "frontend/input.h"
#include "fuzz_env.h"
#include "platform/platform.h"

namespace {

constexpr int  CHUNKS_MAX        = 16;
constexpr auto END_OF_INPUT_WAIT = std::chrono::seconds(10);

// What the channel is meant to hand out: a line ends at LF; NUL bytes are dropped and
// characters past the line limit too; an empty line (LF or CR LF alone) is skipped; trailing
// blanks, tabs and CRs are removed; a last line without its LF is never handed out.
std::vector<std::string> reference_lines(const std::string& stream) {
    std::vector<std::string> lines;
    std::string              current;
    for (const char c : stream) {
        if (c == '\n') {
            if (!current.empty() && current != "\r") {
                while (!current.empty() &&
                       (current.back() == ' ' || current.back() == '\t' || current.back() == '\r'))
                    current.pop_back();
                lines.push_back(current);
            }
            current.clear();
        } else if (c != '\0' && current.size() < static_cast<std::size_t>(INPUT_LINE_MAX)) {
            current += c;
        }
    }
    return lines;
}

void check_line(const char* line) {
    const std::size_t length = std::strlen(line);
    if (length > static_cast<std::size_t>(INPUT_LINE_MAX))
        fuzz_fail("a line longer than the line limit");
    if (std::memchr(line, '\n', length) != nullptr)
        fuzz_fail("a line end inside a line");
    if (length > 0 &&
        (line[length - 1] == ' ' || line[length - 1] == '\t' || line[length - 1] == '\r'))
        fuzz_fail("a line with a trailing blank");
}

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            fuzz_fail("cannot write the pipe");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void collect(std::vector<std::string>* got, int wait, int polls) {
    for (int i = 0; i < polls; ++i) {
        char* line = nullptr;
        if (input_poll_line(&line, wait) != 1)
            return;
        check_line(line);
        got->push_back(line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env_init();
    FuzzedDataProvider fdp(data, size);
    const int          chunk_count = fdp.ConsumeIntegralInRange<int>(1, CHUNKS_MAX);
    int                chunk_sizes[CHUNKS_MAX];
    int                polls_after[CHUNKS_MAX];
    for (int i = 0; i < chunk_count; ++i) {
        chunk_sizes[i] = fdp.ConsumeIntegralInRange<int>(0, 2 * INPUT_LINE_MAX);
        polls_after[i] = fdp.ConsumeIntegralInRange<int>(0, 3);
    }
    const std::string stream = fdp.ConsumeRemainingBytesAsString();

    int fds[2];
    if (pipe(fds) != 0)
        fuzz_fail("cannot open a pipe");
    input_channel_use_fd(fds[0]);

    std::vector<std::string> got;
    std::size_t              at = 0;
    for (int i = 0; i < chunk_count && at < stream.size(); ++i) {
        std::size_t n =
            i == chunk_count - 1 ? stream.size() - at : static_cast<std::size_t>(chunk_sizes[i]);
        n = n < stream.size() - at ? n : stream.size() - at;
        write_all(fds[1], stream.data() + at, n);
        at += n;
        collect(&got, 0, polls_after[i]);
    }
    write_all(fds[1], stream.data() + at, stream.size() - at);
    close(fds[1]);

    // Every line still held comes out, then the end of input; a poll that waits in vain for
    // that long means the channel has stalled.
    const auto deadline = std::chrono::steady_clock::now() + END_OF_INPUT_WAIT;
    for (;;) {
        char*     line = nullptr;
        const int r    = input_poll_line(&line, 1);
        if (r == 0)
            break;
        if (r == 1) {
            check_line(line);
            got.push_back(line);
        } else if (std::chrono::steady_clock::now() > deadline) {
            fuzz_fail("the channel never reported the end of input");
        }
    }
    if (got != reference_lines(stream))
        fuzz_fail("the lines handed out differ from the reference splitter's");

    input_channel_use_fd(PLATFORM_STDIN_FD);  // waits for the pipe's reader to end
    close(fds[0]);
    return 0;
}
