/*
 * Gives this display a pending-load slot keyed by its class.
 */
#include "flow/LoadingPercentage.h"

#include "platform/core/Engine.h"

std::shared_ptr<AsyncLoad>& LoadingPercentage::async(Engine& engine) {
    return engine.slots.get<std::shared_ptr<AsyncLoad>, LoadingPercentage>();
}
