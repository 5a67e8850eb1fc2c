// tools/engine_pipe.cpp - the engine program as a child process behind two pipes. Every wait
// has a deadline, so a hung engine makes its caller fail instead of hanging.
#include "tools/engine_pipe.h"

#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is ready for events or the deadline passes: true when ready.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd    entry{fd, events, 0};
        const int got = poll(&entry, 1, ms_left(deadline));
        if (got > 0)
            return true;
        if (got == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

void close_fd(int* fd) {
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

// Reads what the engine has written into pending; at the end of its output, notes that.
void read_available(EnginePipe* pipe) {
    char          block[4096];
    const ssize_t n = read(pipe->from_engine, block, sizeof block);
    if (n > 0) {
        pipe->pending.append(block, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        pipe->output_ended = true;
    }
}

// Waits until the engine can take more input, reading its output meanwhile: true when it can.
bool wait_writable(EnginePipe* pipe, Clock::time_point deadline) {
    for (;;) {
        const bool reading    = pipe->from_engine >= 0 && !pipe->output_ended;
        pollfd     entries[2] = {{pipe->to_engine, POLLOUT, 0}, {pipe->from_engine, POLLIN, 0}};
        const int  got        = poll(entries, reading ? 2 : 1, ms_left(deadline));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        if (reading && entries[1].revents != 0)
            read_available(pipe);
        if (entries[0].revents != 0)
            return true;
    }
}

// Takes the first whole line out of pending: true when there was one. A line may end in
// CR LF, as a Windows program's text output does.
bool take_line(std::string* pending, std::string* line) {
    const std::size_t end = pending->find('\n');
    if (end == std::string::npos)
        return false;
    const bool cr = end > 0 && (*pending)[end - 1] == '\r';
    line->assign(*pending, 0, cr ? end - 1 : end);
    pending->erase(0, end + 1);
    return true;
}

}  // namespace

int engine_pipe_start(EnginePipe* pipe, const std::string& program,
                      const std::vector<std::string>& args, const std::string& dir,
                      const std::string& stderr_path) {
    // A write to an engine that has ended must fail, not kill the writer.
    std::signal(SIGPIPE, SIG_IGN);
    int in_fds[2];
    int out_fds[2];
    if (pipe2(in_fds, O_CLOEXEC) != 0)
        return -1;
    if (pipe2(out_fds, O_CLOEXEC) != 0) {
        close(in_fds[0]);
        close(in_fds[1]);
        return -1;
    }
    // Everything the child needs is prepared before the fork: it may only exec.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* err_path     = stderr_path.empty() ? nullptr : stderr_path.c_str();
    const int   uid          = pipe->run_as_uid;
    const bool  merge_stderr = pipe->merge_stderr;
    const bool  input_closed = pipe->input_closed;

    const pid_t pid = fork();
    if (pid == 0) {
        // The engine starts as from any front end, with the broken-pipe signal not ignored.
        std::signal(SIGPIPE, SIG_DFL);
        dup2(out_fds[1], 1);
        if (merge_stderr) {
            dup2(out_fds[1], 2);
        } else if (err_path != nullptr) {
            const int err = open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0)
                dup2(err, 2);
        }
        // Last, so that no file opened above can take the place of a closed input.
        if (input_closed)
            close(0);
        else
            dup2(in_fds[0], 0);
        if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                         setuid(static_cast<uid_t>(uid)) != 0)) {
            _exit(125);
        }
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    close(in_fds[0]);
    close(out_fds[1]);
    if (pid < 0) {
        close(in_fds[1]);
        close(out_fds[0]);
        return -1;
    }
    if (input_closed) {
        close(in_fds[1]);
        in_fds[1] = -1;
    } else {
        fcntl(in_fds[1], F_SETFL, fcntl(in_fds[1], F_GETFL) | O_NONBLOCK);
    }
    pipe->pid          = pid;
    pipe->to_engine    = in_fds[1];
    pipe->from_engine  = out_fds[0];
    pipe->output_ended = false;
    pipe->pending.clear();
    return 0;
}

int engine_pipe_write(EnginePipe* pipe, const std::string& bytes, int timeout_ms) {
    if (pipe->to_engine < 0)
        return -1;
    const auto  deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::size_t done     = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(pipe->to_engine, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return -1;  // the engine closed its input
        if (!wait_writable(pipe, deadline))
            return -1;
    }
    return 0;
}

int engine_pipe_read_line(EnginePipe* pipe, std::string* line, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!take_line(&pipe->pending, line)) {
        if (pipe->output_ended || pipe->from_engine < 0)
            return -1;
        if (!wait_ready(pipe->from_engine, POLLIN, deadline))
            return -1;
        read_available(pipe);
    }
    return 0;
}

int engine_pipe_read_to_end(EnginePipe* pipe, std::string* out, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pipe->output_ended && pipe->from_engine >= 0) {
        if (!wait_ready(pipe->from_engine, POLLIN, deadline))
            break;
        read_available(pipe);
    }
    out->append(pipe->pending);
    pipe->pending.clear();
    return pipe->output_ended ? 0 : -1;
}

void engine_pipe_close_input(EnginePipe* pipe) {
    close_fd(&pipe->to_engine);
}

void engine_pipe_close_output(EnginePipe* pipe) {
    close_fd(&pipe->from_engine);
    pipe->output_ended = true;
}

int engine_pipe_wait(EnginePipe* pipe, int* status, int timeout_ms) {
    if (pipe->pid < 0)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int         raw  = 0;
        const pid_t done = waitpid(pipe->pid, &raw, WNOHANG);
        if (done == pipe->pid) {
            pipe->pid = -1;
            *status   = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
            return 0;
        }
        if (done < 0 && errno != EINTR)
            return -1;
        if (Clock::now() >= deadline)
            return -1;
        usleep(2000);
    }
}

void engine_pipe_stop(EnginePipe* pipe) {
    close_fd(&pipe->to_engine);
    if (pipe->pid > 0) {
        kill(pipe->pid, SIGKILL);
        int raw = 0;
        while (waitpid(pipe->pid, &raw, 0) < 0 && errno == EINTR) {
        }
        pipe->pid = -1;
    }
    close_fd(&pipe->from_engine);
}
