// camera_movement: the front end's showroom camera. Every physics step, while it has a model to show
// (`cur_target`), it turns towards the model and, while the glide is armed, glides towards the point
// 4 units above it; once it is within 13 units of the model the glide ends until take_target arms it
// again. The most recently created showroom camera is the process-wide `instance` through which the
// front end hands it the selected model. Where the camera sits on the model or straight above it, it
// keeps its rotation.
#pragma once

#include "platform/core/SceneObject.h"

class camera_movement : public Behaviour {
public:
    /** The process-wide state of the showroom camera, kept in the engine's slot store. */
    struct Shared {
        Ref<camera_movement> instance;
        bool move_of_tank_bool = false;
    };
    static Ref<camera_movement>& instance(Engine& engine);
    /** The glide is armed: set before the first frame and by take_target, cleared once close. */
    static bool& move_of_tank_bool(Engine& engine);

    Ref<SceneObject> cur_target;
    int speed = 0;

    void describe(Describer& d) override;
    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;

    /** Shows the model `cur_tar` and arms the glide. */
    void take_target(SceneObject* cur_tar);
    /** Ends the glide. */
    void Activeit();
};
