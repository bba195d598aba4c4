/*
 * Settles the four address parts once, in the constructor, in three layers: the built-in value,
 * then the settings file, then the environment, where a later layer wins. The address methods join
 * the parts at each call, so a change to a public field shows in the next address.
 */
#include "flow/AppLinks.h"

#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {
// Leaves the value alone when the key is missing or not a string. An environment variable that is
// set but empty counts as not set.
void take(std::string& value, const nlohmann::json& file, const char* key, const char* environment) {
    if (file.is_object() && file.contains(key) && file[key].is_string()) value = file[key].get<std::string>();
    if (const char* e = std::getenv(environment); e && *e) value = e;
}
} // namespace

AppLinks::AppLinks(Engine& engine)
    : EngineService(engine), storePage("https://play.google.com/store/apps/details"),
      packageId("com.shoreline.beachdriving"), twitterShare("https://twitter.com/intent/tweet"),
      facebookShare("https://www.facebook.com/sharer/sharer.php") {
    nlohmann::json file;
    const std::string path = engine.content().displayName("settings/links.json");
    std::string text, error;
    if (engine.content().readText("settings/links.json", text, error)) {
        // With exceptions turned off, bad JSON comes back as a discarded value, which is then
        // replaced by null so that take skips the file.
        file = nlohmann::json::parse(text, nullptr, false);
        if (file.is_discarded()) {
            engine.log.warning(path + ": not valid JSON; the built-in addresses are used");
            file = nullptr;
        }
    }
    take(storePage, file, "storePage", "SHORELINE_STORE_PAGE");
    take(packageId, file, "packageId", "SHORELINE_PACKAGE_ID");
    take(twitterShare, file, "twitterShare", "SHORELINE_TWITTER_SHARE");
    take(facebookShare, file, "facebookShare", "SHORELINE_FACEBOOK_SHARE");
}

std::string AppLinks::storePageAddress() const {
    return storePage + "?id=" + packageId;
}
// The store page follows the "+" as it is, not escaped, as the share links have always been written.
std::string AppLinks::twitterShareAddress() const {
    return twitterShare + "?status=+" + storePageAddress();
}
std::string AppLinks::facebookShareAddress() const {
    return facebookShare + "?u=+" + storePageAddress();
}
