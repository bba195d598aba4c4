// JoyStick: the on-screen steering stick of the water craft. Its object carries the background image
// (`bgIMG`); its first child carries the knob (`stickIMG`). A finger pressed or dragged on it sets the
// process-wide `inputVector`: the finger's place on the background mapped onto -1 ... 1 on both axes
// (from the background's lower-left corner to its upper-right, with the background's reference point
// at its lower-left corner), shortened to length 1 when longer; the knob follows at 1 / 2.5 of the
// background's size per unit. Letting go puts both back to (0, 0).
//
// `inputVector` is also put back to (0, 0) when a stick comes to life, is disabled (a pause hides it) or
// is destroyed, so a finger held through a pause or a scene change never leaves the next craft steering
// by itself. A background of zero size gives (0, 0).
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

class JoyStick : public Behaviour {
public:
    /** The stick's value, shared by the whole process (kept in the engine's slot store). */
    static glm::vec2& inputVector(Engine& engine);

    Ref<Image> bgIMG;
    Ref<Image> stickIMG;

    void describe(Describer& d) override;
    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;
    void onPointerPress(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerRelease(const PointerEvent& e) override;

    /** The stick value for a point local to a background of size `size` (pivot at its lower-left corner). */
    static glm::vec2 valueAt(glm::vec2 local, glm::vec2 size);

private:
    void letGo();
    void placeKnob(glm::vec2 position);
};
