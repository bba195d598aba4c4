// WeaponHide: while `turned` is true, draws the skinned mesh of its own object exactly when the current
// state of the first layer of `animator` carries the tag `tag`, looked at every frame.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SkinnedMeshRenderer.h"

class WeaponHide : public Behaviour {
public:
    Ref<Animator> animator;
    std::string tag;
    /** While true, visibility follows the animator's state tag. */
    bool turned = true;
    /** The skinned mesh of its own object, taken before the first frame. */
    Ref<SkinnedMeshRenderer> renderer;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onStart() override;
    void onFrame() override;

private:
    std::vector<std::string> warned_;
};
