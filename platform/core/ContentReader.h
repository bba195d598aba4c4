// ContentReader: the one way the engine and the game read the content folder (scenes, prefabs, the build
// list, settings, sprites, sounds, meshes, fonts).
//
// Content paths are relative ("scenes/levels/Level1.json") and never leave the content: an absolute path,
// a ".." step or a NUL is refused. A backend decides where the bytes come from: ContentFolder
// (platform/content) reads a folder on disk today; a packed archive or a browser preload can take its place
// without any caller changing. The game's assembly (game/GameEngine.h) makes the reader of a run and hands it
// to the engine.
// Messages name a file by its display name ("content/prefabs/Car.json"), the same on every machine.
//
//     std::string text, error;
//     if (!engine.content().readText("settings/ads.json", text, error)) engine.log.warning(error);
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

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
    /** Content files nest at most this deep (each list or object is one level). */
    static constexpr std::size_t maxJsonDepth = 1024;
    /**
     * Parses JSON text; on bad JSON, false with "FILE:LINE:COLUMN: bad JSON: what" (line and column of the
     * character where the parser stopped, both counted from 1). Bad JSON is anything the parser refuses, a
     * number beyond the range of a double, and nesting deeper than maxJsonDepth. A key that an object holds
     * twice keeps its last value; each such key adds "FILE:LINE:COLUMN: duplicate key "K" (the last one
     * counts)" to `duplicates` when it is given.
     */
    static bool parseJson(const std::string& text, const std::string& fileName, nlohmann::json& out,
                          std::string& error, std::vector<std::string>* duplicates = nullptr);
};
