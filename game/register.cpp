#include "game/register.h"

#include "flow/register.h"

void registerGame(Registry& registry) { registerFlow(registry); }
