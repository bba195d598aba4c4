// Sprite: a picture that images show, as an asset named in scene files.
//
// A sprite is found by name in the content folder: `sprites/NAME.png` (its size read from the file), or an
// entry of `sprites/sprites.json` ({"NAME": {"size": [w, h]}}) for a sprite that is declared with a size but
// has no picture yet (backends draw it as a plain tinted rectangle). A Sprite value is a cheap shared handle;
// two handles are equal when they name the same asset, and an empty handle is "no sprite".
//
//     Sprite selectedPage;                                        // a field: "selectedPage": "PageDotOn"
//     icon.sprite = selectedPage;
//     Sprite knob = engine.service<Ui>().sprites().find("Knob");  // from code
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/core/Describer.h"

/** What is known of one sprite asset. */
struct SpriteAsset {
    std::string name;
    /** Size in pixels. */
    glm::vec2 size{0.0f};
    /** The picture file as a content path ("sprites/Dot.png"), or empty for a sprite declared in sprites.json
     * only. */
    std::string file;
};

class Sprite {
public:
    Sprite() = default;
    explicit Sprite(std::shared_ptr<const SpriteAsset> asset) : asset_(std::move(asset)) {}

    explicit operator bool() const { return static_cast<bool>(asset_); }
    /** The name, or empty for no sprite. */
    const std::string& name() const;
    /** Size in pixels; (0, 0) for no sprite. */
    glm::vec2 size() const { return asset_ ? asset_->size : glm::vec2(0.0f); }
    const SpriteAsset* asset() const { return asset_.get(); }

    bool operator==(const Sprite& other) const { return asset_ == other.asset_; }

private:
    std::shared_ptr<const SpriteAsset> asset_;
};

/** A sprite field in a scene file is the sprite's name, or null for none. */
template <> struct FieldTraits<Sprite> {
    static constexpr const char* kind = "sprite";
    static void read(Sprite& v, const Json& j, FieldReader& r);
    static void write(const Sprite& v, Json& out);
    static void copy(Sprite& d, const Sprite& s, const RefRemap&) { d = s; }
};
