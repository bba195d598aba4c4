// Clock: the engine's time, and the delayed calls and timed routines that run on it.
//
// The time scale (any value >= 0) multiplies the frame time, the physics steps, delayed calls, routines and
// animators on scaled time; unscaled time, scene-load progress and animators on unscaled time ignore it.
//   deltaTime()          scaled duration of the current frame (inside a physics step: the physics step)
//   smoothDeltaTime()    exponential average of the scaled frame time (weight 0.2 for the newest frame)
//   physicsStep()        scaled length of one physics step, 0.02 s by default
//   unscaledDeltaTime()  real duration of the current frame
//   time(), unscaledTime()  seconds since the engine started, scaled and real
// Time is kept in double precision, so a wait of one second under a time scale of 1e-7 takes exactly ten
// million seconds of real time, and nothing moves at all while the scale is 0.
//
// Delayed calls name an operation of the calling behaviour (resolved through its describe()) and fire in the
// first frame at which their delay of scaled time has passed; calls of destroyed behaviours are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class Behaviour;
class Log;

class Clock {
public:
    float timeScale() const { return timeScale_; }
    /** Sets the time scale; a negative or non-finite value is refused (logged) and the scale stays. */
    bool setTimeScale(float scale);

    float deltaTime() const { return inPhysicsStep_ ? physicsStep_ : deltaTime_; }
    float smoothDeltaTime() const { return smoothDeltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float physicsStep() const { return physicsStep_; }
    void setPhysicsStep(float seconds);
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    std::int64_t frameCount() const { return frame_; }

    // ---- Delayed calls ----
    void callLater(Behaviour& owner, std::string_view operation, float seconds);
    void cancelCalls(const Behaviour& owner, std::string_view operation);
    bool hasPendingCall(const Behaviour& owner, std::string_view operation) const;
    std::size_t pendingCallCount() const { return calls_.size(); }

    // ---- Routines ----
    void startRoutine(Behaviour& owner, Routine routine);
    void stopRoutines(const Behaviour& owner);
    std::size_t routineCount() const { return routines_.size(); }

    // ---- Driven by the engine's frame ----
    /** Starts a frame of `unscaledSeconds` real time; returns the number of physics steps due. */
    int beginFrame(float unscaledSeconds);
    void beginPhysicsStep() { inPhysicsStep_ = true; }
    void endPhysicsStep() { inPhysicsStep_ = false; }
    /** Fires due delayed calls, then resumes routines whose wait has ended. */
    void runDue();
    /** Drops calls and routines whose behaviour has gone; destroys finished coroutines. */
    void dropDead();
    void setLog(Log* log) { log_ = log; }
    /** Most physics steps run in one frame; time beyond that is dropped so a slow frame can't snowball. */
    static constexpr int maxPhysicsStepsPerFrame = 10;

private:
    struct DelayedCall {
        Ref<Behaviour> owner;
        std::string operation;
        double due;
        std::int64_t frameAsked;
    };
    struct RoutineEntry {
        Ref<Behaviour> owner;
        Routine::Handle handle;
        double due;
        std::int64_t frameAsked;
    };
    bool isDue(double due, std::int64_t frameAsked) const;
    void resume(RoutineEntry& entry);
    void schedule(RoutineEntry& entry);

    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f;
    float smoothDeltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float physicsStep_ = 0.02f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double physicsAccumulator_ = 0.0;
    std::int64_t frame_ = 0;
    bool inPhysicsStep_ = false;
    bool running_ = false;
    Log* log_ = nullptr;
    std::vector<DelayedCall> calls_;
    std::vector<RoutineEntry> routines_;
    std::vector<RoutineEntry> startedWhileRunning_;
};
