#include "platform/gles3/GlWarmup.h"

#include <algorithm>
#include <epoxy/gl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

GlWarmup::~GlWarmup() {
    wait();
}

void GlWarmup::giveBackMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

int GlWarmup::processors() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

void GlWarmup::start(const ContextMaker& makeContext, int threads, std::vector<std::function<void()>> jobs) {
    wait();
    jobs_ = std::move(jobs);
    next_ = 0;
    done_.assign(jobs_.size(), false);
#ifdef __EMSCRIPTEN__
    (void)makeContext; // no threads in the browser
    (void)threads;
#else
    const std::size_t wanted = std::min(static_cast<std::size_t>(std::max(threads, 0)), jobs_.size());
    while (makeContext && threads_.size() < wanted) {
        std::unique_ptr<SharedGlContext> context = makeContext();
        if (!context) break;
        contexts_.push_back(std::move(context));
        {
            const std::lock_guard<std::mutex> held(lock_);
            ++working_;
        }
        threads_.emplace_back([this, c = contexts_.back().get()] { work(*c); });
    }
#endif
    if (threads_.empty()) wait(); // runs the jobs here
}

void GlWarmup::work(SharedGlContext& context) {
#if defined(__SANITIZE_ADDRESS__)
    // What the driver allocates while it compiles on this thread is its own, some kept until the process
    // ends (as on the window's thread, see DriverAllocations): not the game's leaks.
    __lsan_disable();
#endif
    const bool current = context.makeCurrent();
    for (std::size_t i = current ? next_++ : jobs_.size(); i < jobs_.size(); i = next_++) {
        jobs_[i]();
        // Finished before the main thread uses what the job made: a shared object is only complete for
        // another context once its commands have run.
        glFinish();
        const std::lock_guard<std::mutex> held(lock_);
        done_[i] = true;
        changed_.notify_all();
    }
    if (current) context.release();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    const std::lock_guard<std::mutex> held(lock_);
    --working_;
    changed_.notify_all();
}

void GlWarmup::waitFor(std::size_t job) {
    if (job >= jobs_.size()) return;
    {
        std::unique_lock<std::mutex> held(lock_);
        changed_.wait(held, [&] { return done_[job] || working_ == 0; });
        if (done_[job]) return;
    }
    wait(); // no thread left to take it (no context made current): it runs here, with the rest
}

void GlWarmup::wait() {
    for (std::thread& t : threads_)
        t.join();
    threads_.clear();
    contexts_.clear();
    // Jobs no thread took (none given a context, or none made one current) run on this thread.
    for (std::size_t i = next_; i < jobs_.size(); i = ++next_) {
        jobs_[i]();
        done_[i] = true;
    }
    next_ = jobs_.size();
}
