#include "platform/gles3/GlWarmup.h"

#include <epoxy/gl.h>
#if defined(__linux__)
#include <sched.h>
#endif

GlWarmup::~GlWarmup() {
    wait();
}

int GlWarmup::processors() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

void GlWarmup::start(std::vector<std::unique_ptr<SharedGlContext>> contexts,
                     std::vector<std::function<void()>> jobs) {
    wait();
    jobs_ = std::move(jobs);
    next_ = 0;
    if (contexts.size() > jobs_.size()) contexts.resize(jobs_.size());
    contexts_ = std::move(contexts);
#ifndef __EMSCRIPTEN__
    threads_.reserve(contexts_.size());
    for (std::unique_ptr<SharedGlContext>& c : contexts_)
        threads_.emplace_back([this, context = c.get()] { work(*context); });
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
