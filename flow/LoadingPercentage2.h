// LoadingPercentage2: a second display like LoadingPercentage, with a slot of its own.
#pragma once

#include "flow/LoadingPercentage1.h"

class LoadingPercentage2 : public LoadingPercentage1 {
public:
    static std::shared_ptr<AsyncLoad> async;

protected:
    const std::shared_ptr<AsyncLoad>& watched() const override { return async; }
};
