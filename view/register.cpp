#include "view/register.h"

#include "view/MiniMapRadar.h"
#include "view/SimpleMiniMap.h"

void registerView(Registry& r) {
    r.add<MiniMapRadar>("MiniMapRadar");
    r.add<SimpleMiniMap>("SimpleMiniMap");
}
