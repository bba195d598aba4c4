#include "game/register.h"

#include "ads/register.h"
#include "flow/register.h"
#include "missions/register.h"
#include "platform/modules/PlatformTypes.h"

void registerGame(Registry& registry) {
    registerFlow(registry);
    registerAds(registry);
    registerMissions(registry);
}

void registerAllTypes(Registry& registry) {
    registerPlatformTypes(registry);
    registerGame(registry);
}
