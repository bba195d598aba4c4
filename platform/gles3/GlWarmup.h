// GlWarmup: start-up GL work done on worker threads, each with a context sharing objects with the window's
// (SharedGlContext), while the main thread goes on with the start. The renderer gives it jobs that compile
// its programs and draw each once in the state that the first frame draws it in: a software driver (Mesa's
// llvmpipe) makes a program's machine code at its first draw, and keeps it in its shader cache, where the
// main thread's first draw of the same program in the same state finds it.
//
//     GlWarmup warmup;
//     warmup.start([&] { return window.makeSharedContext(); }, 4, std::move(jobs)); // taken in turn, in
//     order
//     ...                                                 // the main thread's own start
//     warmup.waitFor(2); // job 2 done and its GL work finished: what it made is usable on this thread
//     warmup.wait();     // every job done, the threads and their contexts gone
//
// Each thread starts as soon as its context is made, so the first jobs are under way while the others'
// contexts are still being made. Without contexts (none asked for, or none made: the browser, a driver that
// gives none) the jobs run at once on the calling thread, in order. A job must not touch what the main
// thread uses until `wait` returns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gles3/SharedGlContext.h"

class GlWarmup {
public:
    GlWarmup() = default;
    ~GlWarmup();
    GlWarmup(const GlWarmup&) = delete;
    GlWarmup& operator=(const GlWarmup&) = delete;

    /** Makes a context for one more thread; nullptr when it cannot. */
    using ContextMaker = std::function<std::unique_ptr<SharedGlContext>()>;

    /** Up to `threads` threads (at most one per job), each with a context from `makeContext` made on this
     * thread, run the jobs; a context that cannot be made current leaves its share to the others, and jobs
     * no thread takes run on this thread in `wait`. */
    void start(const ContextMaker& makeContext, int threads, std::vector<std::function<void()>> jobs);
    /** Waits for every job; the contexts go (on this thread). Nothing to wait for: returns at once. */
    void wait();
    /** Waits for job `job` of the last start (while the others may still run); when no thread is left to
     * take it, it runs here. */
    void waitFor(std::size_t job);
    /** Whether jobs are still out on threads (until `wait`). */
    bool running() const { return !threads_.empty(); }

    /** Gives the heap's free pages back to the system (glibc). What the threads' contexts held (their
     * compilers' memory, their drawing threads) is freed with them, but each thread allocated from a heap
     * arena of its own, which keeps its pages until trimmed: some 25 MB after a start. A few milliseconds. */
    static void giveBackMemory();
    /** Threads worth starting here: the processors this process may run on. */
    static int processors();

private:
    void work(SharedGlContext& context);

    std::vector<std::function<void()>> jobs_;
    std::atomic<std::size_t> next_{0};
    std::mutex lock_; // guards done_ and working_
    std::condition_variable changed_;
    std::vector<bool> done_;
    int working_ = 0; // threads that may still finish a job
    std::vector<std::unique_ptr<SharedGlContext>> contexts_;
    std::vector<std::thread> threads_;
};
