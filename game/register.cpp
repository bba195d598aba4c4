#include "game/register.h"

#include "ads/register.h"
#include "flow/register.h"
#include "missions/register.h"

void registerGame(Registry& registry) {
    registerFlow(registry);
    registerAds(registry);
    registerMissions(registry);
}
