#include "flow/LoadingPercentage2.h"

#include "platform/runtime/Engine.h"

namespace {
struct LoadingPercentage2Load {
    std::shared_ptr<AsyncLoad> load;
};
} // namespace

std::shared_ptr<AsyncLoad>& LoadingPercentage2::async(Engine& engine) {
    return engine.slots.get<LoadingPercentage2Load>().load;
}
