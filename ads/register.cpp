/*
 * Binds the three ad behaviour classes to the type names the registry uses.
 */
#include "ads/register.h"

#include "ads/Admob_Controler.h"
#include "ads/VidraAdsController.h"
#include "ads/ads_check.h"

void registerAds(Registry& r) {
    r.add<VidraAdsController>("VidraAdsController");
    r.add<Admob_Controler>("Admob_Controler");
    r.add<ads_check>("ads_check");
}
