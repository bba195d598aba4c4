/*
 * Keeps scaled and unscaled time, works out the physics steps of a frame, and runs delayed calls
 * and routines. beginFrame moves time and the frame number on; runDue then compares the waiting
 * entries with them. Cancelling only clears an entry's owner, and the entry is erased later, so
 * the lists keep their positions while runDue walks them by index.
 */
#include "platform/core/Clock.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

bool Clock::setTimeScale(float scale) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        if (log_) log_->warning(fmt::format("time scale {} refused: it must be a finite value >= 0", scale));
        return false;
    }
    timeScale_ = scale;
    return true;
}

void Clock::setPhysicsStep(float seconds) {
    if (seconds > 0.0f && std::isfinite(seconds)) physicsStep_ = seconds;
}

int Clock::beginFrame(float unscaledSeconds) {
    if (!(unscaledSeconds >= 0.0f) || !std::isfinite(unscaledSeconds)) unscaledSeconds = 0.0f;
    ++frame_;
    unscaledDeltaTime_ = unscaledSeconds;
    unscaledTime_ += unscaledSeconds;
    const double scaled = static_cast<double>(unscaledSeconds) * static_cast<double>(timeScale_);
    deltaTime_ = static_cast<float>(scaled);
    time_ += scaled;
    // The first frame seeds the average; later ones close a fifth of the gap, so 0.020 followed by
    // a frame of 0.030 gives 0.022.
    smoothDeltaTime_ = frame_ == 1 ? deltaTime_ : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * 0.2f;

    // Scaled time left over carries into later frames: with a step of 0.02, a frame of 0.05 asks
    // for two steps and leaves 0.01.
    physicsAccumulator_ += scaled;
    const double step = physicsStep_;
    int steps = 0;
    // A tiny tolerance keeps 0.02 + 0.02 + ... from missing a step to rounding.
    while (physicsAccumulator_ + step * 1e-6 >= step && steps < maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= step;
        ++steps;
    }
    // When the cap is reached with a whole step still owed, the backlog is dropped; otherwise one
    // slow frame would load the following ones with catching up.
    if (steps == maxPhysicsStepsPerFrame && physicsAccumulator_ >= step) physicsAccumulator_ = 0.0;
    // The tolerance can let a step be taken slightly early, which leaves a tiny negative
    // remainder.
    if (physicsAccumulator_ < 0.0) physicsAccumulator_ = 0.0;
    return steps;
}

bool Clock::isDue(double due, std::int64_t frameAsked) const {
    // Never in the frame that asked; tolerate rounding of a thousandth of this frame's scaled time.
    return frame_ > frameAsked && time_ + static_cast<double>(deltaTime_) * 1e-3 >= due;
}

void Clock::callLater(Behaviour& owner, std::string_view operation, float seconds) {
    // A negative or non-finite delay counts as zero, which still means a later frame, because
    // isDue refuses the frame that asked.
    const double delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0;
    calls_.push_back(DelayedCall{Ref<Behaviour>(owner), std::string(operation), time_ + delay, frame_});
}

void Clock::cancelCalls(const Behaviour& owner, std::string_view operation) {
    // An empty operation matches all calls of this owner. Cleared entries stay in place until
    // runDue or dropDead erases them.
    for (DelayedCall& c : calls_)
        if (c.owner.get() == &owner && (operation.empty() || c.operation == operation)) c.owner.reset();
}

bool Clock::hasPendingCall(const Behaviour& owner, std::string_view operation) const {
    for (const DelayedCall& c : calls_)
        if (c.owner.get() == &owner && (operation.empty() || c.operation == operation)) return true;
    return false;
}

void Clock::schedule(RoutineEntry& entry) {
    // Reads the wait the routine has just stopped at, so this must follow a resume that did not
    // finish it.
    const Routine::promise_type& p = entry.handle.promise();
    entry.frameAsked = frame_;
    entry.due =
        p.wait == Routine::Wait::Seconds ? time_ + std::max(0.0, static_cast<double>(p.waitSeconds)) : time_;
}

void Clock::resume(RoutineEntry& entry) {
    entry.handle.resume();
    if (entry.handle.promise().error) {
        // The error is taken out of the promise and rethrown here only to get its message; it goes
        // no further than the log.
        const auto error = entry.handle.promise().error;
        entry.handle.promise().error = nullptr;
        if (log_) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                log_->warning(fmt::format("a routine of {} ended with an error: {}",
                                          entry.owner ? entry.owner->typeName() : std::string("?"),
                                          e.what()));
            } catch (...) {
                log_->warning("a routine ended with an unknown error");
            }
        }
    }
    if (!entry.handle.done()) schedule(entry);
}

void Clock::startRoutine(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return;
    // release hands the coroutine over, so from here on the clock must destroy it, either below
    // when the first step finishes it or in dropDead.
    RoutineEntry entry{Ref<Behaviour>(owner), routine.release(), 0.0, frame_};
    resume(entry); // the first step runs at once
    if (entry.handle.done()) {
        entry.handle.destroy();
        return;
    }
    // Started from within runDue, the entry is parked, so routines_ does not grow while the loop
    // holds a reference into it.
    if (running_)
        startedWhileRunning_.push_back(entry);
    else
        routines_.push_back(entry);
}

void Clock::stopRoutines(const Behaviour& owner) {
    // Only the owner is cleared, because the caller may be one of these routines, and a coroutine
    // must not be destroyed while it is running.
    for (RoutineEntry& r : routines_)
        if (r.owner.get() == &owner) r.owner.reset();
    for (RoutineEntry& r : startedWhileRunning_)
        if (r.owner.get() == &owner) r.owner.reset();
}

void Clock::runDue() {
    running_ = true;
    // Delayed calls; a call may ask for more calls (appended, looked at next frame).
    const std::size_t n = calls_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!calls_[i].owner || !isDue(calls_[i].due, calls_[i].frameAsked)) continue;
        Behaviour* b = calls_[i].owner.get();
        // Name and owner are taken out before the call: the operation may add calls and so move
        // the storage of calls_, and it no longer finds this call pending. If it asks for itself
        // again, that new entry survives the clean-up.
        const std::string name = std::move(calls_[i].operation);
        calls_[i].owner.reset();
        if (b->isDestroying()) continue;
        std::string error;
        if (!callOperation(*b, name, {}, &error) && log_) log_->warning("delayed call dropped: " + error);
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return !c.owner; }),
                 calls_.end());

    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& r = routines_[i];
        if (!r.owner || r.handle.done()) continue;
        if (r.owner->isDestroying()) continue;
        // A frame wait looks only at the frame number, so it ends even at time scale 0, where a
        // wait of some seconds stands still.
        const bool due = r.handle.promise().wait == Routine::Wait::Frame ? frame_ > r.frameAsked
                                                                         : isDue(r.due, r.frameAsked);
        if (due) {
            RoutineEntry copy = r; // resume may start routines, but never touches routines_ itself
            resume(copy);
            // Only the schedule is written back. If the routine stopped its owner's routines
            // during the step, the cleared owner in the list stays cleared.
            routines_[i].due = copy.due;
            routines_[i].frameAsked = copy.frameAsked;
        }
    }
    running_ = false;
    // Parked routines join after the loop and are first considered in the next runDue, having
    // already taken their first step.
    for (RoutineEntry& r : startedWhileRunning_)
        routines_.push_back(r);
    startedWhileRunning_.clear();
    dropDead();
}

void Clock::dropDead() {
    auto dead = [](const RoutineEntry& r) { return !r.owner || r.handle.done(); };
    for (RoutineEntry& r : routines_)
        if (dead(r)) {
            r.handle.destroy();
            // The emptied handle marks the entry for the erase below, so each coroutine is
            // destroyed once.
            r.handle = {};
        }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& r) { return !r.handle; }),
        routines_.end());
    if (!running_) {
        for (RoutineEntry& r : startedWhileRunning_)
            if (dead(r)) r.handle.destroy(), r.handle = {};
        startedWhileRunning_.erase(std::remove_if(startedWhileRunning_.begin(), startedWhileRunning_.end(),
                                                  [](const RoutineEntry& r) { return !r.handle; }),
                                   startedWhileRunning_.end());
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return !c.owner; }),
                 calls_.end());
}
