// RagdollScript: on the root of a ragdoll copy. The ragdoll falls freely for one second of scaled time
// after it is made; then `RagdOff` (a delayed call) makes every rigid body of the ragdoll kinematic, so
// that it stays in the pose it has fallen into.
#pragma once

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

class RagdollScript : public Behaviour {
public:
    /** The bodies frozen by RagdOff: this object's and its active descendants'. */
    std::vector<Ref<RigidBody>> rigidBodies;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onStart() override;

    void RagdOff();
};
