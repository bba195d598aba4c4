// Behaviour: a component attached to a scene object, called by the engine at fixed moments.
//
// Game classes and the engine's own components (colliders, widgets, animators, ...) derive from Behaviour,
// describe their fields and operations once (see Describer.h) and override only the hooks they use; the
// engine notices at registration which of `onFrame` and `onPhysicsStep` a class overrides and calls only
// those, so idle behaviours cost nothing per frame.
//
// Lifecycle, in the order the engine calls it:
//   onCreate       once, when the behaviour first comes to life on an object that is active in the
//                  hierarchy: when its scene has been built (every object and component of the scene exists
//                  and every reference field is resolved, but other behaviours' onCreate may not have run),
//                  when a copy is made, or when added from code. For an object that starts inactive,
//                  onCreate runs when the object is first activated.
//   onEnable       after onCreate, and whenever the behaviour becomes enabled and its object active in the
//                  hierarchy again. onDisable is its mirror (and runs before onDestroy).
//   onStart        once, before the first frame that the behaviour takes part in: every object of the scene
//                  exists and every onCreate of the scene has run. A disabled behaviour gets no onStart and
//                  no onFrame until it is enabled.
//   onFrame        every frame, while enabled and active.
//   onPhysicsStep  every physics step, while enabled and active.
//   onDestroy      once, when the behaviour or its object is destroyed (at the end of the frame that asked
//                  for it) or its scene ends; only for behaviours whose onCreate ran.
// Trigger, contact and pointer events come from the physics world and the widget layer; focus changes from
// the Device (in the input step of the frame after the window reported them).
//
// A behaviour reaches the engine through its object: time(), store(), callLater(), startRoutine(),
// instantiate(), destroy(), the log, and lookups. Delayed calls and routines of a destroyed behaviour are
// dropped; routines also end when the behaviour's object is deactivated.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Ref.h"

class Describer;
class SceneObject;
class Transform;
class Engine;
class World;
class Clock;
class StoredSettings;
class Routine;
struct TypeInfo;
class Collider;
struct Contact;
struct PointerEvent;
class ContentCheck;

/** Bits naming the pointer-event hooks of Behaviour that a class overrides (TypeInfo::pointerHooks). */
struct PointerHooks {
    static constexpr unsigned press = 1u << 0;
    static constexpr unsigned release = 1u << 1;
    static constexpr unsigned enter = 1u << 2;
    static constexpr unsigned dragStart = 1u << 3;
    static constexpr unsigned drag = 1u << 4;
    static constexpr unsigned dragEnd = 1u << 5;
    static constexpr unsigned anyDrag = dragStart | drag | dragEnd;
};

class Behaviour : public Trackable {
public:
    Behaviour() = default;
    ~Behaviour() override = default;

    /** Fields and operations by name; override in every class that has any, calling the base first. */
    virtual void describe(Describer&) {}
    /** Rules about this behaviour's scene data, for `shoreline check` (ContentCheck.h); none by default. */
    virtual void checkContent(ContentCheck&) {}

    // ---- Lifecycle hooks ----
    /** At creation: own object's components exist and references are resolved; see the file comment. */
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    /** Before the first frame: every object of the scene exists and has been created. */
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onDestroy() {}

    // ---- Events ----
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerLeave(Collider&) {}
    virtual void onContact(const Contact&) {}
    virtual void onPointerPress(const PointerEvent&) {}
    virtual void onPointerRelease(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onDragStart(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onDragEnd(const PointerEvent&) {}
    /** The app lost (false) or regained (true) the player's attention: window focus, a phone's app switch. */
    virtual void onFocusChanged(bool /*focused*/) {}

    // ---- State ----
    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    /** The engine that runs this behaviour (defined by the runtime, which every behaviour links). */
    Engine& engine() const;
    World& world() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    /** The registered type name ("GamePlayControl"). */
    const std::string& typeName() const;
    const TypeInfo& typeInfo() const { return *type_; }
    bool isDestroying() const;

    // ---- Conveniences that reach the engine ----
    Clock& time() const;
    StoredSettings& store() const;
    void logInfo(std::string_view line) const;
    void logWarning(std::string_view line) const;
    /** Calls this behaviour's operation `name` after `seconds` of scaled time. */
    void callLater(std::string_view name, float seconds);
    /** Drops pending delayed calls of `name` (of every operation when empty). */
    void cancelCalls(std::string_view name = {});
    bool hasPendingCall(std::string_view name) const;
    /** Runs `routine` at once up to its first wait; it then resumes on later frames. */
    void startRoutine(Routine routine);
    void stopAllRoutines();

private:
    friend class World;
    friend class SceneObject;
    friend class Registry;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;     // onCreate ran
    bool enabledLive_ = false; // onEnable ran without a matching onDisable
    bool started_ = false;     // onStart ran
    bool listed_ = false;      // in the engine's per-hook lists
    bool destroying_ = false;  // destroy asked for this behaviour alone
};
