// LoadingPercentage2: a second display like LoadingPercentage, with a slot of its own.
#pragma once

#include "flow/LoadingPercentage1.h"

class LoadingPercentage2 : public LoadingPercentage1 {
public:
    /** The process-wide pending load of this class (the engine's slot store). */
    static std::shared_ptr<AsyncLoad>& async(Engine& engine);

protected:
    const std::shared_ptr<AsyncLoad>& watched() const override { return async(engine()); }
};
