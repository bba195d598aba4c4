// TaptoContinue: the tap-to-continue loader. `LoadMenu` starts loading scene 1 asynchronously, keeps the
// pending load in the process-wide `async1` and opens the loading panel.
#pragma once

#include <memory>

#include "flow/Menu1.h"
#include "platform/scene/AsyncLoad.h"

class TaptoContinue : public Behaviour {
public:
    /** The load started by the last LoadMenu; kept after its scene has gone. */
    /** The process-wide pending load of this class (the engine's slot store). */
    static std::shared_ptr<AsyncLoad>& async1(Engine& engine);

    Ref<Menu1> LoadingScreen;

    void describe(Describer& d) override;
    void LoadMenu();
};
