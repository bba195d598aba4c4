// CrowdController: a member of the beach crowd. Before the first frame it sets its animator going by its
// kind: dancing (one of three dances drawn at random), standing idle, or sitting on a bench (one of two
// poses drawn at random). When the player's vehicle hits it, a copy of its ragdoll takes its place, at its
// position and rotation, and the member is destroyed; later contacts of the same member do nothing.
//
// Animator parameters: "DancingBool" and "Dancing" (0, 1 or 2); "IdleBool" and "Idle" (2); "Bench" (0 or 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"

enum class Crowdtype : std::int32_t { Dancing = 0, idle = 1, bench = 2 };

class CrowdController : public Behaviour {
public:
    /** The animator of the member's own object, taken before the first frame. */
    Ref<Animator> anim;
    Crowdtype myCrowd = Crowdtype::Dancing;
    /** The ragdoll template that replaces the member when it is hit. */
    Ref<SceneObject> myRagd;
    /** True until the member has been replaced. */
    bool oneTime = true;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onStart() override;
    void onContact(const Contact& contact) override;

private:
    std::vector<std::string> warned_;
};
