/*
 * Builds AdSettings in layers: the struct's defaults, then each key of the JSON text that has the
 * right type, then the id overrides from the environment. load() reads the bytes and leaves the
 * rest to fromText(), passing a null text when the file cannot be opened, so an unreadable file
 * still gets the overrides and a reported problem.
 */
#include "platform/adservices/AdSettings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace {
void readText(const nlohmann::json& doc, const char* key, std::string& out, std::string& problem) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_string())
        out = it->get<std::string>();
    else
        problem = std::string(key) + " must be a text";
}

// A missing key or an unusable value leaves `out` at its default: with "adSeconds": -1 it stays
// 5.0 and the problem is noted, while the integer 3 is accepted as 3.0.
void readSeconds(const nlohmann::json& doc, const char* key, double& out, std::string& problem) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_number() && it->get<double>() >= 0.0)
        out = it->get<double>();
    else
        problem = std::string(key) + " must be a number of seconds, 0 or more";
}
} // namespace

AdSettings AdSettings::load(const std::string& path, std::string* problem, const Environment& env) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fromText(nullptr, path, problem, env);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromText(&text, path, problem, env);
}

AdSettings AdSettings::fromText(const std::string* text, const std::string& path, std::string* problem,
                                const Environment& env) {
    AdSettings s;
    std::string why;
    if (!text) {
        why = "cannot read " + path;
    } else {
        // The last argument turns exceptions off, so malformed text yields a discarded value,
        // which the next check catches together with valid JSON that is not an object.
        const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            why = path + ": expected an object of ad settings";
        } else {
            // Shared by the five reads, so a later bad key replaces the message of an earlier one;
            // the good keys still take effect.
            std::string bad;
            readText(doc, "rewardedVideoGameId", s.rewardedVideoGameId, bad);
            readText(doc, "interstitialAppId", s.interstitialAppId, bad);
            readText(doc, "interstitialAdUnitId", s.interstitialAdUnitId, bad);
            readSeconds(doc, "readyDelaySeconds", s.readyDelaySeconds, bad);
            readSeconds(doc, "adSeconds", s.adSeconds, bad);
            if (!bad.empty()) why = path + ": " + bad;
        }
    }
    // An empty std::function tests false, which selects the process environment.
    const Environment lookup = env ? env : Environment([](const char* name) { return std::getenv(name); });
    const auto override = [&lookup](const char* name, std::string& out) {
        const char* v = lookup(name);
        if (v && *v) out = v;
    };
    override("SHORELINE_AD_GAME_ID", s.rewardedVideoGameId);
    override("SHORELINE_AD_APP_ID", s.interstitialAppId);
    override("SHORELINE_AD_UNIT_ID", s.interstitialAdUnitId);
    // Written on success too, so a message from an earlier call is cleared.
    if (problem) *problem = why;
    return s;
}
