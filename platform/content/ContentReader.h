// ContentReader: the one way the engine and the game read the content folder (scenes, prefabs, the build
// list, settings, sprites, sounds, meshes, fonts).
//
// Content paths are relative ("scenes/levels/Level1.json") and never leave the content: an absolute path,
// a ".." step or a NUL is refused. A backend decides where the bytes come from: ContentFolder reads a folder
// on disk today; a packed archive or a browser preload can take its place without any caller changing.
// Messages name a file by its display name ("content/prefabs/Car.json"), the same on every machine.
//
//     std::string text, error;
//     if (!engine.content().readText("settings/ads.json", text, error)) engine.log.warning(error);
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

class ContentReader {
public:
    virtual ~ContentReader() = default;

    /** True when `relative` names a readable file of the content. */
    virtual bool exists(std::string_view relative) const = 0;
    /** Reads a whole file (text or binary); false with a message naming the file when it cannot. */
    virtual bool readText(std::string_view relative, std::string& out, std::string& error) const = 0;
    /** "content/prefabs/Car.json" for "prefabs/Car.json": how messages name a file. */
    virtual std::string displayName(std::string_view relative) const = 0;
    /** Where the content lives, for messages and for tools (a folder path, an archive's name). */
    virtual std::string location() const = 0;

    /** True for a relative path that stays inside the content (no leading '/', no ".." step, no NUL). */
    static bool isContentPath(std::string_view relative);
    /**
     * Parses JSON text; on bad JSON, false with "FILE:LINE:COLUMN: bad JSON: what" (line and column of the
     * character where the parser stopped, both counted from 1).
     */
    static bool parseJson(const std::string& text, const std::string& fileName, nlohmann::json& out,
                          std::string& error);
};
