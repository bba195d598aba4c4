// EngineService: a part of the engine that takes part in the frame (physics world, widget layer, animators,
// audio, scene loading, ...). Services are made on first request through Engine::service<S>() and live as
// long as the engine; each phase below is called once per frame, in the order the services were made.
// The frame order is written down in docs/frame.md.
#pragma once

class Engine;
class Scene;

class EngineService {
public:
    explicit EngineService(Engine& engine) : engine_(engine) {}
    virtual ~EngineService() = default;
    EngineService(const EngineService&) = delete;
    EngineService& operator=(const EngineService&) = delete;

    Engine& engine() const { return engine_; }

    /** Step 2: one simulation step of `seconds` scaled time, after every behaviour's onPhysicsStep. */
    virtual void physicsStep(float /*seconds*/) {}
    /** Step 3: input for this frame (keys that went down, pointer events). */
    virtual void input() {}
    /** Step 6: animators advance. */
    virtual void animate() {}
    /** Step 7: after the deferred destroys (a completed scene load replaces the scene here). */
    virtual void endOfFrame() {}
    /** Step 8: backends draw and play. */
    virtual void draw() {}
    /** The running scene is about to end (its objects still exist). */
    virtual void sceneEnding(Scene& /*scene*/) {}
    /** A new running scene has been installed and its objects created. */
    virtual void sceneStarted(Scene& /*scene*/) {}

private:
    Engine& engine_;
};
