// SdlEvents: turns SDL's input events into the Input service's feed calls (keys, mouse, fingers, tilt and
// game controllers). The window calls it for every event it takes from SDL; nothing else in the engine
// sees an SDL event, so the input module stays free of SDL.
//
//     SdlInputState state;                 // one per window: what the controllers hold
//     SDL_Event e;
//     while (SDL_PollEvent(&e)) feedSdlEvent(e, state, input, {1280, 720}, {1.0f, 1.0f});
//
// Window coordinates (origin upper-left, y down) become screen pixels (origin lower-left, y up) on the
// screen of `screen` pixels; `pixelScale` turns window points into drawable pixels on high-density screens.
// The left mouse button is the pointer; SDL's mouse copies of touches are dropped (the fingers come as
// finger events). Escape and the phone's back key are Escape; Tab and either Shift are Tab and Shift (they
// move the menus' focus). A game controller's left stick and d-pad give Left/Right (and Up/Down on the
// d-pad), the right trigger Up (throttle), the left trigger Down (brake), A is Return, and B and Start are
// Escape.
#pragma once

#include <array>
#include <glm/vec2.hpp>

#include "platform/input/Input.h"

union SDL_Event;

/** Keys that game controllers hold down now, so that each press and release is fed once. */
struct SdlInputState {
    std::array<bool, static_cast<std::size_t>(Key::Count)> controllerHeld{};
};

/** Feeds one SDL event to `input`; false for events that are not input. */
bool feedSdlEvent(const SDL_Event& event, SdlInputState& state, Input& input, glm::ivec2 screen,
                  glm::vec2 pixelScale);
