// SceneLoader: loads a scene by name behind its own loading screen.
//
// The screen is the prefab prefabs/ui/SceneLoaderScreen.json (a full-screen cover with a progress bar whose
// filled image is the object "Bar/Fill"). It is copied into the scene of kept objects, so it stays up while
// the new scene takes over, follows the load's progress every frame, and goes away once the new scene runs
// (or the load failed: the running scene then stays, and the failure is in the log).
//
//     engine.service<SceneLoader>().load("MainMenu");
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/EngineService.h"
#include "platform/core/Ref.h"

class AsyncLoad;
class SceneObject;

class SceneLoader : public EngineService {
public:
    explicit SceneLoader(Engine& engine) : EngineService(engine) {}
    int order() const override { return ServiceOrder::scenes; }

    /** Starts loading the scene `name` behind the loading screen; the pending load, or nullptr when refused.
     */
    std::shared_ptr<AsyncLoad> load(std::string_view name);

    /** The loading screen while it is up. */
    SceneObject* screen() const { return screen_.get(); }
    static constexpr const char* screenPrefab = "prefabs/ui/SceneLoaderScreen.json";

    void endOfFrame() override;

private:
    void showProgress();

    std::shared_ptr<AsyncLoad> load_;
    Ref<SceneObject> screen_;
};
