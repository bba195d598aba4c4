/*
 * Translates one SDL event at a time into calls on Input, answering true when the event was used.
 * Keyboard keys and controller buttons go through mapping tables to the engine's Key, while mouse
 * and finger positions are converted to screen pixels with y up. Sticks and triggers become held
 * keys, with SdlInputState remembering which ones, because an axis sends many events while it
 * stays past the threshold.
 */
#include "platform/window/SdlEvents.h"

#include <SDL.h>
#include <cstdlib>

namespace {
// Letters, digits and function keys are mapped by their distance from the first of the run, so Key
// must keep A-Z, Digit0-Digit9 and F1-F12 consecutive and in order: SDLK_c becomes Key::A + 2.
// `out` is written only when the result is true.
bool keyFromSdl(SDL_Keycode code, Key& out) {
    if (code >= SDLK_a && code <= SDLK_z) {
        out = static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
        return true;
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        out = static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
        return true;
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) {
        out = static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
        return true;
    }
    switch (code) {
    case SDLK_UP:
        out = Key::Up;
        return true;
    case SDLK_DOWN:
        out = Key::Down;
        return true;
    case SDLK_LEFT:
        out = Key::Left;
        return true;
    case SDLK_RIGHT:
        out = Key::Right;
        return true;
    case SDLK_SPACE:
        out = Key::Space;
        return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        out = Key::Escape;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        out = Key::Return;
        return true;
    case SDLK_TAB:
        out = Key::Tab;
        return true;
    // Both Shift keys share one Key, as do the two Enter keys.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        out = Key::Shift;
        return true;
    default:
        return false;
    }
}

/** Holds or releases `key` for a controller, feeding only the changes. */
void controllerKey(SdlInputState& state, Input& input, Key key, bool down) {
    // Indexed by Key, not by button, so the stick and the d-pad share the entries for Left and
    // Right. An unchanged state returns without a call to Input.
    bool& held = state.controllerHeld[static_cast<std::size_t>(key)];
    if (held == down) return;
    held = down;
    if (down)
        input.holdKey(key);
    else
        input.releaseKey(key);
}

// Buttons without a mapping return false, and their events count as not used.
bool controllerButtonKey(Uint8 button, Key& out) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        out = Key::Return;
        return true;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
        out = Key::Escape;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        out = Key::Up;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        out = Key::Down;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        out = Key::Left;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        out = Key::Right;
        return true;
    default:
        return false;
    }
}

// A stick or trigger counts as pressed past this fraction of its travel.
constexpr int kAxisPressed = 32767 * 2 / 5;
} // namespace

bool feedSdlEvent(const SDL_Event& e, SdlInputState& state, Input& input, glm::ivec2 screen,
                  glm::vec2 pixelScale) {
    // Scales first, then flips y. On a 1440 pixel high screen with a scale of 2, a window y of 100
    // becomes 1440 - 200 = 1240.
    const auto windowPoint = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x) * pixelScale.x,
                         static_cast<float>(screen.y) - static_cast<float>(y) * pixelScale.y);
    };
    // Left unset here; the cases below read it only after a mapping has returned true.
    Key key;
    switch (e.type) {
    case SDL_KEYDOWN:
        if (!keyFromSdl(e.key.keysym.sym, key)) return false;
        // Auto-repeat is used up but not passed on, so holding a key counts as one press.
        if (!e.key.repeat) input.holdKey(key);
        return true;
    case SDL_KEYUP:
        if (!keyFromSdl(e.key.keysym.sym, key)) return false;
        input.releaseKey(key);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches come as finger events; SDL's mouse copies of them would count twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            input.pressPointer(windowPoint(e.button.x, e.button.y));
        else
            input.releasePointer(windowPoint(e.button.x, e.button.y));
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        input.movePointer(windowPoint(e.motion.x, e.motion.y));
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window, so they are scaled by the screen
        // size and need no pixelScale: y = 0.25 on 720 pixels becomes 540.
        const glm::vec2 p{e.tfinger.x * static_cast<float>(screen.x),
                          (1.0f - e.tfinger.y) * static_cast<float>(screen.y)};
        const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN)
            input.beginTouch(id, p);
        else if (e.type == SDL_FINGERMOTION)
            input.moveTouch(id, p);
        else
            input.endTouch(id, p);
        return true;
    }
    case SDL_SENSORUPDATE: {
        SDL_Sensor* sensor = SDL_SensorFromInstanceID(e.sensor.which);
        // The sensor may have been closed since the event was queued, and sensors other than the
        // accelerometer carry different units.
        if (!sensor || SDL_SensorGetType(sensor) != SDL_SENSOR_ACCEL) return false;
        // SDL reports the reaction to gravity in m/s^2; a phone lying face up reads z = -1 here.
        const float g = SDL_STANDARD_GRAVITY;
        input.setTilt({-e.sensor.data[0] / g, -e.sensor.data[1] / g, -e.sensor.data[2] / g});
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (!controllerButtonKey(e.cbutton.button, key)) return false;
        controllerKey(state, input, key, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        const int v = e.caxis.value;
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            // Each event updates both directions, so a stick thrown from full left to full right
            // releases Left before it holds Right, and a centred one releases both.
            controllerKey(state, input, Key::Left, v < -kAxisPressed);
            controllerKey(state, input, Key::Right, v > kAxisPressed);
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            controllerKey(state, input, Key::Up, v > kAxisPressed);
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            controllerKey(state, input, Key::Down, v > kAxisPressed);
            return true;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}
