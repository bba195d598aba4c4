// loading_script: the loading overlay of a level or of the hub. `Assigning` starts an asynchronous load of
// a scene index; every frame while the overlay is active its filler image shows the load's progress.
#pragma once

#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/scene/AsyncLoad.h"

class loading_script : public Behaviour {
public:
    /** The overlay made last; nothing in the game reads it. */
    /** The process-wide slot of this class (the engine's slot store). */
    static Ref<loading_script>& instance(Engine& engine);

    Ref<SceneObject> Filler;
    std::shared_ptr<AsyncLoad> Async;

    void describe(Describer& d) override;
    void onCreate() override;
    void onFrame() override;

    void Assigning(int levelNumber);
};
