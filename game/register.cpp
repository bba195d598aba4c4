#include "game/register.h"

#include "ads/register.h"
#include "flow/register.h"

void registerGame(Registry& registry) {
    registerFlow(registry);
    registerAds(registry);
}
