/*
 * Resolves sprite names to shared assets. find() tries the cache known_, then a PNG in the folder,
 * then the sizes declared in sprites.json, and caches what it resolves, so repeated lookups share
 * one asset and their handles compare equal. readDeclarations() fills declared_ at most once, when
 * a name first has no readable picture. define() writes straight into the cache, so its sprites
 * take precedence over files.
 */
#include "platform/ui/SpriteLibrary.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "platform/core/ContentReader.h"
#include "platform/core/Log.h"

SpriteLibrary::SpriteLibrary(const ContentReader& content, std::string folder, Log& log)
    : content_(content), folder_(std::move(folder)), log_(log) {}

bool SpriteLibrary::isValidName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

void SpriteLibrary::readDeclarations() {
    // Set before the early returns, so a missing or broken file is not read again and a broken one
    // is reported only once.
    declarationsRead_ = true;
    const std::string relative = folder_ + "/sprites.json";
    const std::string path = content_.displayName(relative);
    std::string text, error;
    if (!content_.readText(relative, text, error)) return;
    // With exceptions switched off, a syntax error yields a discarded value, tested below.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log_.warning(fmt::format("{}: not a JSON object of sprites; no declared sprites", path));
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& entry = it.value();
        const Json* size = entry.is_object() && entry.contains("size") ? &entry["size"] : nullptr;
        // The order matters: each test makes the next access valid, down to reading the numbers.
        // [0, 0] is accepted, [64, -1] is not.
        if (!isValidName(it.key()) || !size || !size->is_array() || size->size() != 2 ||
            !(*size)[0].is_number() || !(*size)[1].is_number() || (*size)[0].get<float>() < 0.0f ||
            (*size)[1].get<float>() < 0.0f) {
            log_.warning(fmt::format("{}: sprite \"{}\" needs a valid name and \"size\": [width, height]",
                                     path, it.key()));
            // A bad entry drops only itself; the others still count.
            continue;
        }
        declared_[it.key()] = glm::vec2((*size)[0].get<float>(), (*size)[1].get<float>());
    }
}

Sprite SpriteLibrary::find(std::string_view name, std::string* problem) {
    // Comes before the name check, so a sprite that define() stored under any name is found.
    if (auto it = known_.find(name); it != known_.end()) return Sprite(it->second);
    if (!isValidName(name)) {
        if (problem)
            *problem = fmt::format("\"{}\" is not a sprite name (letters, digits, spaces, _-.)", name);
        return Sprite();
    }
    auto asset = std::make_shared<SpriteAsset>();
    asset->name = std::string(name);
    const std::string relative = folder_ + "/" + asset->name + ".png";
    const std::string file = content_.displayName(relative);
    int w = 0, h = 0, channels = 0;
    std::string bytes, error;
    // Reads the dimensions from the picture's header without decoding its pixels.
    if (content_.readText(relative, bytes, error) &&
        stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                              &w, &h, &channels)) {
        asset->size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
        asset->file = relative;
    } else {
        if (!declarationsRead_) readDeclarations();
        auto d = declared_.find(name);
        if (d == declared_.end()) {
            if (problem)
                *problem =
                    fmt::format("no sprite \"{}\" (neither {} nor an entry of sprites.json)", name, file);
            // Failures are not cached: the next lookup of this name tries the picture again.
            return Sprite();
        }
        asset->size = d->second;
    }
    // Must precede the return, which moves `asset` away.
    known_[asset->name] = asset;
    return Sprite(std::move(asset));
}

Sprite SpriteLibrary::define(const std::string& name, glm::vec2 size) {
    auto asset = std::make_shared<SpriteAsset>();
    asset->name = name;
    asset->size = size;
    // Handles given out earlier keep the old asset and no longer equal new ones.
    known_[name] = asset;
    return Sprite(std::move(asset));
}
