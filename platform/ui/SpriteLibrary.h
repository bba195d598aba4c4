// SpriteLibrary: the sprite assets of the content folder, looked up by name and kept once found.
//
//     SpriteLibrary& sprites = engine.service<Ui>().sprites();
//     Sprite dot = sprites.find("PageDot");             // sprites/PageDot.png or sprites.json
//     sprites.define("Generated", {64, 64});            // a sprite made by code (tests, tools)
//
// A name is a file name without folders: letters, digits, spaces and "_-." (not starting with a dot);
// anything else is refused, so that a name can never reach outside the sprites folder. sprites.json is
// read on the first lookup; a file that does not parse is reported once in the log and counts as empty.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Sprite.h"

class Log;
class ContentReader;

class SpriteLibrary {
public:
    /** Sprites of the content folder `folder` ("sprites"); problems are written to `log`. */
    SpriteLibrary(const ContentReader& content, std::string folder, Log& log);

    /** The sprite `name`, or no sprite (with the reason in `problem` when given). */
    Sprite find(std::string_view name, std::string* problem = nullptr);
    /** Adds (or replaces) a sprite of `size` pixels that has no file. */
    Sprite define(const std::string& name, glm::vec2 size);
    const std::string& folder() const { return folder_; }

    static bool isValidName(std::string_view name);

private:
    void readDeclarations();

    const ContentReader& content_;
    std::string folder_;
    Log& log_;
    bool declarationsRead_ = false;
    std::map<std::string, glm::vec2, std::less<>> declared_;
    std::map<std::string, std::shared_ptr<const SpriteAsset>, std::less<>> known_;
};
