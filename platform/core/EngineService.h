// EngineService: a part of the engine that takes part in the frame (physics world, widget layer, animators,
// audio, scene loading, ...). Services are made on first request through Engine::service<S>() and live as
// long as the engine. Each phase below is called once per frame, service by service in the fixed order of
// ServiceOrder (input before the widgets that read it, physics before animation, ...), whatever order the
// services were made in. The frame order is written down in docs/frame.md.
#pragma once

class Engine;
class Scene;

/** Where a service takes its turn within each phase of the frame: lowest first. */
struct ServiceOrder {
    static constexpr int input = 10;   // the frame's keys and pointers, before anything reads them
    static constexpr int device = 20;  // screen, indicator, screenshots
    static constexpr int physics = 30; // the simulation and its events
    static constexpr int ads = 40;     // ad results arrive as calls on the loop
    static constexpr int ui = 50;      // pointer events to widgets, then layout
    static constexpr int anim = 60;    // animators
    static constexpr int scenes = 70;  // scene loads complete at the end of the frame
    static constexpr int assets = 80;  // materials and other shared assets
    static constexpr int audio = 90;   // plays what the frame asked for
    static constexpr int render = 100; // draws last
    static constexpr int game = 200;   // services of the game's own folders
};

class EngineService {
public:
    explicit EngineService(Engine& engine) : engine_(engine) {}
    virtual ~EngineService() = default;
    EngineService(const EngineService&) = delete;
    EngineService& operator=(const EngineService&) = delete;

    Engine& engine() const { return engine_; }
    /** This service's turn within each phase (ServiceOrder). */
    virtual int order() const = 0;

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
