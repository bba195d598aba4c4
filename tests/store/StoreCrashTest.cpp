#include "platform/store/SqliteSettings.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/store/StoreTestFolder.h"

// One frame of the child's game: the frame number and a few keys derived from it, committed together, so a
// reopened store must show all of them from the same frame.
static void writeFrame(StoredSettings& store, int32_t frame) {
    store.setInt("frame", frame);
    store.setInt("Money", frame * 10);
    store.setInt("stage1", frame % 4);
    store.setInt("number", -frame);
}

/** Runs in the forked child: frames until killed, reporting each committed frame on `reportFd`. */
[[noreturn]] static void runFramesUntilKilled(const std::string& path, int reportFd) {
    auto store = SqliteSettings::open(path);
    if (!store) ::_exit(3);
    for (int32_t frame = store->getInt("frame") + 1; frame < 10'000'000; ++frame) {
        writeFrame(*store, frame);
        if (!store->commit()) ::_exit(4);
        if (::write(reportFd, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) ::_exit(5);
    }
    ::_exit(6);
}

/** Reads one report; false at the end of the pipe. */
static bool readReport(int fd, int32_t& frame) {
    auto* bytes = reinterpret_cast<char*>(&frame);
    std::size_t got = 0;
    while (got < sizeof frame) {
        const ssize_t n = ::read(fd, bytes + got, sizeof frame - got);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

TEST(StoreCrashTest, KilledMidRunKeepsEveryReportedFrame) {
    StoreTestFolder folder;
    const std::string path = folder.file("settings.db");
    // Each run carries on from the frame the previous one left in the file, after a kill at a new moment.
    const int reportsBeforeKill[] = {1, 4, 25, 90, 300};
    for (const int reports : reportsBeforeKill) {
        SCOPED_TRACE("killed after " + std::to_string(reports) + " reported frames");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            runFramesUntilKilled(path, fds[1]);
        }
        ::close(fds[1]);

        int32_t lastReported = -1;
        int32_t frame = 0;
        for (int seen = 0; seen < reports && readReport(fds[0], frame); ++seen)
            lastReported = frame;
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        while (readReport(fds[0], frame))
            lastReported = frame; // reports written before the kill landed
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child ended by itself: " << status;
        ASSERT_GT(lastReported, 0);

        std::string message;
        auto store = SqliteSettings::open(path, &message);
        ASSERT_TRUE(store) << message;
        EXPECT_EQ(message, "");
        const int32_t stored = store->getInt("frame");
        EXPECT_GE(stored, lastReported);
        EXPECT_LE(stored, lastReported + 1); // at most the commit in flight went in unreported
        EXPECT_EQ(store->getInt("Money"), stored * 10);
        EXPECT_EQ(store->getInt("stage1"), stored % 4);
        EXPECT_EQ(store->getInt("number"), -stored);
        EXPECT_EQ(store->all().size(), 4u);
    }
}
