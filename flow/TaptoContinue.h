// TaptoContinue: the tap-to-continue loader. `LoadMenu` starts loading scene 1 asynchronously, keeps the
// pending load in the process-wide `async1` and opens the loading panel.
#pragma once

#include <memory>

#include "flow/Menu1.h"
#include "platform/scene/AsyncLoad.h"

class TaptoContinue : public Behaviour {
public:
    /** The load started by the last LoadMenu; kept after its scene has gone. */
    static std::shared_ptr<AsyncLoad> async1;

    Ref<Menu1> LoadingScreen;

    void describe(Describer& d) override;
    void LoadMenu();
};
