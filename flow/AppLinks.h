// AppLinks: the game's web addresses, as settings. The store-page address (with the package id in it) and the
// two share hosts come from content/settings/links.json, each overridable by an environment variable
// (SHORELINE_STORE_PAGE, SHORELINE_PACKAGE_ID, SHORELINE_TWITTER_SHARE, SHORELINE_FACEBOOK_SHARE), so no
// address is a constant in the behaviours.
//
//     const AppLinks& links = engine.service<AppLinks>();
//     device.openUrl(links.storePageAddress());   // ".../store/apps/details?id=<package id>"
#pragma once

#include <string>

#include "platform/core/EngineService.h"

class AppLinks : public EngineService {
public:
    explicit AppLinks(Engine& engine);
    int order() const override { return ServiceOrder::game; }

    /** The app's store page: `storePage` + "?id=" + `packageId`. */
    std::string storePageAddress() const;
    /** The web-intent address that shares the store page: "...?status=+" followed by the store page. */
    std::string twitterShareAddress() const;
    /** The sharer address that shares the store page: "...?u=+" followed by the store page. */
    std::string facebookShareAddress() const;

    std::string storePage;
    std::string packageId;
    std::string twitterShare;
    std::string facebookShare;
};
