#include "game/register.h"

#include "ads/register.h"
#include "flow/register.h"
#include "frontend/register.h"
#include "platform/modules/PlatformTypes.h"

void registerGame(Registry& registry) {
    registerFlow(registry);
    registerAds(registry);
    registerFrontend(registry);
}

void registerAllTypes(Registry& registry) {
    registerPlatformTypes(registry);
    registerGame(registry);
}
