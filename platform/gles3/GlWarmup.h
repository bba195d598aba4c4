// GlWarmup: start-up GL work done on worker threads, each with a context sharing objects with the window's
// (SharedGlContext), while the main thread goes on with the start. The renderer gives it jobs that compile
// its programs and draw each once in the state that the first frame draws it in: a software driver (Mesa's
// llvmpipe) makes a program's machine code at its first draw, and keeps it in its shader cache, where the
// main thread's first draw of the same program in the same state finds it.
//
//     GlWarmup warmup;
//     warmup.start(std::move(contexts), std::move(jobs)); // the threads take the jobs in turn, in order
//     ...                                                 // the main thread's own start
//     warmup.wait(); // every job done and its GL work finished: what they made is usable on this thread
//
// Without contexts (tests, the browser, a driver that gave none) `start` runs the jobs at once on the
// calling thread, in order. A job must not touch what the main thread uses until `wait` returns.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gles3/SharedGlContext.h"

class GlWarmup {
public:
    GlWarmup() = default;
    ~GlWarmup();
    GlWarmup(const GlWarmup&) = delete;
    GlWarmup& operator=(const GlWarmup&) = delete;

    /** One thread per context (at most one per job) runs the jobs; a context that cannot be made current
     * leaves its share to the others, and with none made current the calling thread runs them. */
    void start(std::vector<std::unique_ptr<SharedGlContext>> contexts,
               std::vector<std::function<void()>> jobs);
    /** Waits for every job; the contexts go (on this thread). Nothing to wait for: returns at once. */
    void wait();
    /** Whether jobs are still out on threads (until `wait`). */
    bool running() const { return !threads_.empty(); }

    /** Threads worth starting here: the processors this process may run on. */
    static int processors();

private:
    void work(SharedGlContext& context);

    std::vector<std::function<void()>> jobs_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::unique_ptr<SharedGlContext>> contexts_;
    std::vector<std::thread> threads_;
};
