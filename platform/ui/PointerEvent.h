// PointerEvent: what the widget layer tells a behaviour about a finger or the mouse.
//
// Positions are screen pixels with the origin at the lower-left corner, X right and Y up. The widget layer
// (Ui) sends each event to the nearest object, from the widget under the pointer up through its ancestors,
// that has a behaviour overriding the matching hook, and calls every such behaviour on that object:
//
//     void Stick::onDrag(const PointerEvent& e) {
//         glm::vec2 local;
//         if (screenPointToLocalPoint(*rect, e.position, e.camera, local)) knob->setAnchoredPosition(local);
//     }
#pragma once

#include <glm/vec2.hpp>

class Camera;
class SceneObject;

struct PointerEvent {
    /** Where the pointer is now. */
    glm::vec2 position{0.0f};
    /** Movement since the pointer's previous event. */
    glm::vec2 delta{0.0f};
    /** Where the pointer went down. */
    glm::vec2 pressPosition{0.0f};
    /** Which finger (0 for the mouse and the first finger). */
    int pointerId = 0;
    /** 0 primary (touch, left mouse button), 1 secondary, 2 middle. */
    int button = 0;
    /** A drag has started for this pointer (moved beyond the drag threshold with a drag handler). */
    bool dragging = false;
    /** On release only: let go over the widget that took the press, and no drag took the press over. */
    bool isClick = false;
    /** The widget under the pointer when the event was made, or nullptr; valid during the call only. */
    SceneObject* hitObject = nullptr;
    /** The camera of the canvas the pointer went down on; nullptr on the screen overlay. */
    const Camera* camera = nullptr;
};
