// LoadingPercentage: the loading percentage display of screens outside the level flow. It follows the
// pending load in its own process-wide slot, which those screens fill; nothing in the game does, so it
// shows "0%".
#pragma once

#include "flow/LoadingPercentage1.h"

class LoadingPercentage : public LoadingPercentage1 {
public:
    /** The process-wide pending load of this class (the engine's slot store). */
    static std::shared_ptr<AsyncLoad>& async(Engine& engine);

protected:
    const std::shared_ptr<AsyncLoad>& watched() const override { return async(engine()); }
};
