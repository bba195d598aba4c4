// Input: the keys, the on-screen pointer, the touches and the device tilt of the current frame.
//
// Input for a frame is taken in step 3 of the frame (see docs/frame.md): what arrived since the last frame
// (the window's events, turned into feed calls by platform/window/SdlEvents, or the feed calls of tests
// and scenario scripts) is applied then, and the
// "went down / went up this frame" answers hold from there to the end of that frame.
//
//     Input& in = engine.service<Input>();
//     if (in.keyDown(Key::G) || in.keyDown(Key::F10)) engine.service<Device>().captureScreenshot("Shot.png");
//     if (in.keyHeld(Key::Up)) throttle = 1.0f;
//     glm::vec3 g = in.tilt();                       // acceleration in units of g, x to the right
//
//     in.pressKey(Key::Escape);                      // headless: down in the next frame, up in the one after
//     engine.runFrame(1.0f / 60);
//
// Positions are screen pixels with the origin at the lower-left corner and y up (a window's mouse and touch
// coordinates are turned around using Device's screen height). The pointer is the mouse, or on a touch
// screen the first finger that is down. Escape is also the phone's back key.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "platform/core/EngineService.h"

// clang-format off
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Up, Down, Left, Right, Space, Escape, Return,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Tab, Shift,
    Count
};
// clang-format on

/** The name of a key as scripts write it: "A", "7", "Up", "Space", "Escape", "Return", "F10". */
const char* keyName(Key key);
/** The key of a name (case-insensitive; "Back" and "Enter" are accepted too); false when unknown. */
bool keyFromName(std::string_view name, Key& out);

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    std::int64_t id = 0;
    glm::vec2 position{0.0f};
    /** Movement since the last frame. */
    glm::vec2 delta{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input : public EngineService {
public:
    explicit Input(Engine& engine);
    int order() const override { return ServiceOrder::input; }

    // ---- Keys ----
    /** The key went down in this frame. */
    bool keyDown(Key key) const { return down_.test(index(key)); }
    /** The key is down (it went down in this or an earlier frame and has not come up). */
    bool keyHeld(Key key) const { return held_.test(index(key)); }
    /** The key came up in this frame. */
    bool keyUp(Key key) const { return up_.test(index(key)); }
    bool anyKeyDown() const { return down_.any(); }
    /**
     * Something the player drives reads the arrows (and a controller's stick and d-pad) in this frame;
     * the menus' focus then leaves them alone until a frame passes without it (FocusNavigator).
     */
    void driveWithArrows();
    /** The arrows drove something in this frame or the last one. */
    bool arrowsDrive() const;

    // ---- Pointer and touches ----
    glm::vec2 pointerPosition() const { return pointer_; }
    bool pointerPressed() const { return pointerHeld_; }
    bool pointerWentDown() const { return pointerDown_; }
    bool pointerWentUp() const { return pointerUp_; }
    /** The fingers on the screen this frame, including those that lifted in it (phase Ended). */
    const std::vector<Touch>& touches() const { return touches_; }

    // ---- Tilt ----
    /** The device's acceleration in units of g (x right, y up, z out of the screen); 0 without a sensor. */
    glm::vec3 tilt() const { return tilt_; }

    // ---- Feed: tests and scripts, and the window's event translation ----
    /** A tap of `key`: down in the next frame, up again in the frame after. */
    void pressKey(Key key);
    void holdKey(Key key);
    void releaseKey(Key key);
    void pressPointer(glm::vec2 position);
    void movePointer(glm::vec2 position);
    void releasePointer(glm::vec2 position);
    void beginTouch(std::int64_t id, glm::vec2 position);
    void moveTouch(std::int64_t id, glm::vec2 position);
    void endTouch(std::int64_t id, glm::vec2 position);
    void cancelTouch(std::int64_t id);
    void setTilt(glm::vec3 acceleration);

    /** One feed call as queued: what a recording keeps and a replay hands back through `feed`. */
    struct Event {
        enum class Kind {
            KeyDown,
            KeyUp,
            KeyTap,
            PointerDown,
            PointerMove,
            PointerUp,
            TouchDown,
            TouchMove,
            TouchUp,
            TouchCancel,
            Tilt
        };
        Kind kind;
        Key key = Key::A;
        std::int64_t id = 0;
        glm::vec3 value{0.0f};
    };
    /** Queues `e` exactly as the feed call that made it did. */
    void feed(const Event& e) { queue_.push_back(e); }
    /** When set, sees every event as it is applied in the input step (a recorder of the run). */
    std::function<void(const Event&)> eventTap;

    /**
     * Applies what arrived since the last frame. Done in the input step; a service whose own input step
     * reads this frame's input may call it first (it runs once per frame however often it is called).
     */
    void applyPending();

    void input() override { applyPending(); }
    void endOfFrame() override;

private:
    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    void apply(const Event& e);
    void press(Key key);
    void release(Key key);
    Touch* findTouch(std::int64_t id);
    void settleTouches();

    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    std::bitset<kKeys> down_, held_, up_;
    std::vector<Key> releaseNext_; // tapped keys that come up in the next frame
    glm::vec2 pointer_{0.0f};
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    std::int64_t pointerFinger_ = -1; // the finger that drives the pointer, or -1
    std::vector<Touch> touches_;
    glm::vec3 tilt_{0.0f};
    std::vector<Event> queue_;
    std::int64_t appliedFrame_ = -1;
    std::int64_t drivenFrame_ = -2;
};
