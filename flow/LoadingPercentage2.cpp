/*
 * The class as second key separates this slot from LoadingPercentage's.
 */
#include "flow/LoadingPercentage2.h"

#include "platform/core/Engine.h"

std::shared_ptr<AsyncLoad>& LoadingPercentage2::async(Engine& engine) {
    return engine.slots.get<std::shared_ptr<AsyncLoad>, LoadingPercentage2>();
}
