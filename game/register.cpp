/*
 * Fills a registry by calling each subsystem's own registration function; registerAllTypes adds
 * the platform's types first and then everything registerGame covers.
 */
#include "game/register.h"

#include "ads/register.h"
#include "flow/register.h"
#include "frontend/register.h"
#include "missions/register.h"
#include "platform/modules/PlatformTypes.h"
#include "vehicles/register.h"
#include "view/register.h"

void registerGame(Registry& registry) {
    registerFlow(registry);
    registerAds(registry);
    registerMissions(registry);
    registerVehicles(registry);
    registerView(registry);
    registerFrontend(registry);
}

void registerAllTypes(Registry& registry) {
    registerPlatformTypes(registry);
    registerGame(registry);
}
