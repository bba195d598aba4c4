// Timed routines: C++20 coroutines that wait scaled seconds or one frame and then resume where they stopped.
//
//     Routine GamePlayControl::levelClearRoutine() {
//         co_await seconds(1.0f);      // one second of scaled time: stretches under a tiny time scale
//         levelClearPanel->setActive(true);
//     }
//     ...
//     startRoutine(levelClearRoutine());   // runs at once up to the first co_await
//
// A routine belongs to the behaviour that started it: it is dropped when that behaviour is destroyed or its
// object deactivated, and by stopAllRoutines(). `co_await seconds(t)` resumes in the first frame at which t
// seconds of scaled time have passed (never in the frame that started the wait), so it stops while the time
// scale is 0. `co_await nextFrame()` resumes in the next frame whatever the time scale.
#pragma once

#include <coroutine>
#include <exception>

class Routine {
public:
    enum class Wait { None, Seconds, Frame };

    struct promise_type {
        Wait wait = Wait::None;
        float waitSeconds = 0.0f;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.handle_;
            other.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    /** Hands the coroutine over to the scheduler. */
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct WaitSeconds {
    float duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::Seconds;
        h.promise().waitSeconds = duration;
    }
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::Wait::Frame; }
    void await_resume() const noexcept {}
};

/** Waits `duration` seconds of scaled time. */
inline WaitSeconds seconds(float duration) {
    return WaitSeconds{duration};
}
/** Waits until the next frame. */
inline WaitFrame nextFrame() {
    return WaitFrame{};
}
