#include "platform/gles3/GlWarmup.h"

#include <algorithm>
#include <epoxy/gl.h>
#if defined(__GLIBC__)
#include <malloc.h>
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
#ifdef __EMSCRIPTEN__
    (void)makeContext; // no threads in the browser
    (void)threads;
#else
    const std::size_t wanted = std::min(static_cast<std::size_t>(std::max(threads, 0)), jobs_.size());
    while (makeContext && threads_.size() < wanted) {
        std::unique_ptr<SharedGlContext> context = makeContext();
        if (!context) break;
        contexts_.push_back(std::move(context));
        threads_.emplace_back([this, c = contexts_.back().get()] { work(*c); });
    }
#endif
    if (threads_.empty()) wait(); // runs the jobs here
}

void GlWarmup::work(SharedGlContext& context) {
    if (!context.makeCurrent()) return;
    for (std::size_t i = next_++; i < jobs_.size(); i = next_++)
        jobs_[i]();
    // Done before the main thread uses what the jobs made: a shared object is only complete for another
    // context once its commands have finished.
    glFinish();
    context.release();
}

void GlWarmup::wait() {
    for (std::thread& t : threads_)
        t.join();
    threads_.clear();
    contexts_.clear();
    // Jobs no thread took (none given a context, or none made one current) run on this thread.
    for (std::size_t i = next_; i < jobs_.size(); i = ++next_)
        jobs_[i]();
    jobs_.clear();
    next_ = 0;
}
