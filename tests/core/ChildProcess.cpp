/*
 * Runs a function in a forked child and reports how it ended, so a crash or hang there doesn't
 * take the caller down. The child sends its output and report through one pipe; the parent
 * collects them until end of file or the deadline, then reaps the child and decodes its status.
 */
#include "tests/core/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

std::string ChildOutcome::describe() const {
    // The timeout is tested first because a child killed at the deadline also carries a signal
    // number.
    std::string how = timedOut ? "timed out"
                      : exited
                          ? "exit " + std::to_string(code)
                          : "signal " + std::to_string(signal) + " (" + std::string(strsignal(signal)) + ")";
    return report.empty() ? how : how + ": " + report;
}

ChildOutcome runInChild(const std::function<int(std::string& report)>& body, double timeoutSeconds) {
    ChildOutcome outcome;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        outcome.report = std::string("no pipe: ") + std::strerror(errno);
        return outcome;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        outcome.report = std::string("no fork: ") + std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // No child exists on this path, so both pipe ends are closed here and the report holds the
        // reason.
        return outcome;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        std::string report;
        int code = 0;
        try {
            code = body(report);
        } catch (const std::exception& e) {
            report += std::string("uncaught exception: ") + e.what();
            // An escaped exception becomes exit code 100, with its text added to whatever the body
            // had reported.
            code = 100;
        }
        std::size_t written = 0;
        // One write() may take just part of a long report, so the loop goes on from where it
        // stopped.
        while (written < report.size()) {
            const ssize_t n = ::write(pipeFds[1], report.data() + written, report.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    // Read while waiting, so that a long report cannot block the child on a full pipe.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    bool open = true;
    while (open) {
        // Worked out again on each turn, so steady output from the child can't push the deadline
        // back.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 1000)));
        // A signal may interrupt the wait; the loop then polls again with the time that is left.
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            char buffer[4096];
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0)
                outcome.report.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0)
                open = false;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    // Also done after a kill, so that no zombie is left behind.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exited = !outcome.timedOut;
        // Just the low 8 bits of the body's result survive: 256 would arrive as 0.
        outcome.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}
