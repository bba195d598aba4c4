// ContentFolder: where scene files, prefabs and the build list are read from.
//
// Content paths are written relative to the content folder ("scenes/levels/Level1.json", "prefabs/Car.json")
// and never leave it: an absolute path or a ".." step is refused. Messages name a file by its display name,
// the content folder's own name followed by the relative path ("content/prefabs/Car.json"), so that a
// line in the log reads the same on every machine.
//
//     ContentFolder content(engine.contentDir());
//     std::string text, error;
//     if (!content.readText("prefabs/Car.json", text, error)) engine.log.warning(error);
//     Json json;
//     if (!ContentFolder::parseJson(text, content.displayName("prefabs/Car.json"), json, error)) ...
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

class ContentFolder {
public:
    explicit ContentFolder(std::string folder);

    const std::string& folder() const { return folder_; }
    /** The file's path on disk. */
    std::string fullPath(std::string_view relative) const;
    /** "content/prefabs/Car.json" for "prefabs/Car.json" in a folder named content. */
    std::string displayName(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    /** Reads a whole file; false with a message naming the file when it is missing or unreadable. */
    bool readText(std::string_view relative, std::string& out, std::string& error) const;

    /** True for a relative path that stays inside the folder (no leading '/', no ".." step, not empty). */
    static bool isContentPath(std::string_view relative);
    /**
     * Parses JSON text; on bad JSON, false with "FILE:LINE:COLUMN: bad JSON: what" (line and column of the
     * character where the parser stopped, both counted from 1).
     */
    static bool parseJson(const std::string& text, const std::string& fileName, nlohmann::json& out,
                          std::string& error);

private:
    std::string folder_;
};
