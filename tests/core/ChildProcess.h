// Runs a piece of a test in a forked child process, so that a crash or a hang there fails one case of a
// table and not the whole test program. The child's result is its exit code; what it prints (standard output
// and error) and then what it puts in `report` come back to the parent.
//
//     const ChildOutcome run = runInChild([&](std::string& report) {
//         report = scenes.check(text);
//         return 0;
//     });
//     EXPECT_TRUE(run.exitedWith(0)) << run.describe();
#pragma once

#include <functional>
#include <string>

struct ChildOutcome {
    bool exited = false; // ended through exit, with `code`
    int code = -1;
    int signal = 0;        // killed by this signal (a crash, or the time-out's SIGKILL)
    bool timedOut = false; // still running after the time allowed, so killed
    std::string report;    // what the child printed, then its report

    bool exitedWith(int wanted) const { return exited && code == wanted; }
    /** "exit 0", "signal 11 (Segmentation fault)", "timed out", with the report. */
    std::string describe() const;
};

/** Runs `body` in a child process, killed after `timeoutSeconds`; its return value is the exit code. */
ChildOutcome runInChild(const std::function<int(std::string& report)>& body, double timeoutSeconds = 20.0);
