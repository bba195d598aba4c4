#include "flow/LoadingPercentage.h"

#include "platform/runtime/Engine.h"

namespace {
struct LoadingPercentageLoad {
    std::shared_ptr<AsyncLoad> load;
};
} // namespace

std::shared_ptr<AsyncLoad>& LoadingPercentage::async(Engine& engine) {
    return engine.slots.get<LoadingPercentageLoad>().load;
}
