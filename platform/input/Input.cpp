/*
 * Collects input as queued events and applies them once per clock frame, so that its answers hold
 * still while the frame runs. The feed calls only append to queue_; applyPending() first brings up
 * the keys tapped in the batch before, then passes each queued event in order to apply(), which
 * changes the key sets, the pointer, the touches and the tilt. endOfFrame() clears what counts for
 * one frame only, so it has to come after everything that reads it.
 */
#include "platform/input/Input.h"

#include "platform/core/Engine.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {
// clang-format off
constexpr const char* kKeyNames[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Up", "Down", "Left", "Right", "Space", "Escape", "Return",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Tab", "Shift"};
// clang-format on
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<std::size_t>(Key::Count));

// The casts matter: std::tolower is undefined for a negative char.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

const char* keyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < static_cast<std::size_t>(Key::Count) ? kKeyNames[i] : "?";
}

// kKeyNames follows the order of Key, so the index is the key. `out` is left alone when the name
// is unknown.
bool keyFromName(std::string_view name, Key& out) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i)
        if (sameText(name, kKeyNames[i])) {
            out = static_cast<Key>(i);
            return true;
        }
    if (sameText(name, "Back")) {
        out = Key::Escape;
        return true;
    }
    if (sameText(name, "Enter")) {
        out = Key::Return;
        return true;
    }
    return false;
}

Input::Input(Engine& engine) : EngineService(engine) {}

void Input::driveWithArrows() {
    drivenFrame_ = engine().clock.frameCount();
}

// Driven in frame 10, this holds in frames 10 and 11 and ends in 12, so a reader that runs before
// the driver in a frame still sees it. The starting value -2 makes it false in frame 0.
bool Input::arrowsDrive() const {
    return engine().clock.frameCount() - drivenFrame_ <= 1;
}

// ---- Feed ----

void Input::pressKey(Key key) {
    queue_.push_back({Event::Kind::KeyTap, key});
}
void Input::holdKey(Key key) {
    queue_.push_back({Event::Kind::KeyDown, key});
}
void Input::releaseKey(Key key) {
    queue_.push_back({Event::Kind::KeyUp, key});
}
void Input::pressPointer(glm::vec2 p) {
    // Key::A only fills the field; apply() reads the key of key events alone.
    queue_.push_back({Event::Kind::PointerDown, Key::A, 0, {p, 0.0f}});
}
void Input::movePointer(glm::vec2 p) {
    queue_.push_back({Event::Kind::PointerMove, Key::A, 0, {p, 0.0f}});
}
void Input::releasePointer(glm::vec2 p) {
    queue_.push_back({Event::Kind::PointerUp, Key::A, 0, {p, 0.0f}});
}
void Input::beginTouch(std::int64_t id, glm::vec2 p) {
    queue_.push_back({Event::Kind::TouchDown, Key::A, id, {p, 0.0f}});
}
void Input::moveTouch(std::int64_t id, glm::vec2 p) {
    queue_.push_back({Event::Kind::TouchMove, Key::A, id, {p, 0.0f}});
}
void Input::endTouch(std::int64_t id, glm::vec2 p) {
    queue_.push_back({Event::Kind::TouchUp, Key::A, id, {p, 0.0f}});
}
void Input::cancelTouch(std::int64_t id) {
    queue_.push_back({Event::Kind::TouchCancel, Key::A, id, {}});
}
void Input::setTilt(glm::vec3 a) {
    queue_.push_back({Event::Kind::Tilt, Key::A, 0, a});
}

// ---- Applying a frame's input ----

void Input::press(Key key) {
    down_.set(index(key));
    held_.set(index(key));
}

void Input::release(Key key) {
    // A key that is not held gets no "up" mark, so the delayed release of a tap does nothing if a
    // KeyUp came first. Down and up within one batch leave both marks set and the key not held.
    if (!held_.test(index(key))) return;
    held_.reset(index(key));
    up_.set(index(key));
}

// Finished touches are passed over, so an id used again in the same frame gets an entry of its
// own. The pointer is good only until touches_ next changes size.
Touch* Input::findTouch(std::int64_t id) {
    for (Touch& t : touches_)
        if (t.id == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled) return &t;
    return nullptr;
}

void Input::apply(const Event& e) {
    const glm::vec2 p{e.value.x, e.value.y};
    switch (e.kind) {
    case Event::Kind::KeyDown:
        press(e.key);
        break;
    case Event::Kind::KeyTap:
        press(e.key);
        releaseNext_.push_back(e.key);
        break;
    case Event::Kind::KeyUp:
        release(e.key);
        break;
    case Event::Kind::PointerDown:
        pointer_ = p;
        if (!pointerHeld_) pointerDown_ = true;
        pointerHeld_ = true;
        break;
    case Event::Kind::PointerMove:
        pointer_ = p;
        break;
    case Event::Kind::PointerUp:
        pointer_ = p;
        if (pointerHeld_) pointerUp_ = true;
        pointerHeld_ = false;
        break;
    case Event::Kind::TouchDown:
        if (findTouch(e.id)) break;
        touches_.push_back(Touch{e.id, p, glm::vec2(0.0f), TouchPhase::Began});
        // The first finger becomes the pointer unless the pointer is already held. The press is
        // applied directly and not queued, so eventTap sees only the touch, and a replay of that
        // touch makes the press again.
        if (pointerFinger_ < 0 && !pointerHeld_) {
            pointerFinger_ = e.id;
            apply({Event::Kind::PointerDown, Key::A, 0, e.value});
        }
        break;
    case Event::Kind::TouchMove:
        if (Touch* t = findTouch(e.id)) {
            // Moves add up over the frame: from x = 10 to 13 and then 18 gives a delta of 8, not
            // 5.
            t->delta += p - t->position;
            t->position = p;
            // A new touch stays Began for its whole first frame, even if it moves.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        if (e.id == pointerFinger_) pointer_ = p;
        break;
    case Event::Kind::TouchUp:
    case Event::Kind::TouchCancel:
        if (Touch* t = findTouch(e.id)) {
            // A cancel carries no position, so the touch, and the pointer with it, ends where it
            // was last seen.
            if (e.kind == Event::Kind::TouchUp) {
                t->delta += p - t->position;
                t->position = p;
            }
            t->phase = e.kind == Event::Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Cancelled;
            if (e.id == pointerFinger_) {
                // Other fingers already down do not take over the pointer; only a later TouchDown
                // can.
                pointerFinger_ = -1;
                apply({Event::Kind::PointerUp, Key::A, 0, {t->position, 0.0f}});
            }
        }
        break;
    case Event::Kind::Tilt:
        tilt_ = e.value;
        break;
    }
}

void Input::applyPending() {
    const std::int64_t frame = engine().clock.frameCount();
    // Events fed after this frame's batch was applied wait for the next frame.
    if (frame == appliedFrame_) return;
    appliedFrame_ = frame;
    std::vector<Key> tapped;
    tapped.swap(releaseNext_);
    // Old taps are released before new events run, so a key tapped in two frames running comes up
    // and goes down again in the second, and ends it held.
    for (Key k : tapped)
        release(k);
    // Events queued while applying (none today) wait for the next frame.
    std::vector<Event> events;
    events.swap(queue_);
    for (const Event& e : events) {
        // The tap runs first, so it sees the state as it was before the event.
        if (eventTap) eventTap(e);
        apply(e);
    }
}

void Input::settleTouches() {
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
                                  }),
                   touches_.end());
    // A finger that sends nothing in the next frame then reads as Stationary with no movement.
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2(0.0f);
    }
}

// Held keys, the held pointer, its position and the tilt carry over to the next frame.
void Input::endOfFrame() {
    down_.reset();
    up_.reset();
    pointerDown_ = false;
    pointerUp_ = false;
    settleTouches();
}
