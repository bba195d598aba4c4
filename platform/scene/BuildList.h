// BuildList: the scenes the game is built from, by index and by name (content/build.json).
//
//     {"scenes": [
//         {"index": 0, "name": "MainMenu", "file": "scenes/MainMenu.json"},
//         {"index": 1, "name": "Level1", "file": "scenes/levels/Level1.json"},
//         {"name": "Demo", "file": "scenes/Demo.json"}
//     ]}
//
// Entries with an index are the numbered scenes (the main menu at 0, then the levels); entries without one
// are reached by name only. A list is accepted only when index 0 is "MainMenu", the indices run from 0
// without gaps or repeats, the names are unique and every file exists in the content folder.
//
//     BuildList list;
//     std::vector<std::string> problems;
//     if (!list.read(text, content, "content/build.json", problems)) ...
//     int next = list.indexOf("Level2");
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ContentReader;

struct BuildEntry {
    int index = -1; // -1: reached by name only
    std::string name;
    std::string file; // relative to the content folder
};

class BuildList {
public:
    /**
     * Reads and checks the list; on any problem (one line each in `problems`) the list stays as it was. A key
     * written twice in one object is a warning (the last one counts) when `warnings` is given, else a
     * problem.
     */
    bool read(const std::string& jsonText, const ContentReader& content, const std::string& fileName,
              std::vector<std::string>& problems, std::vector<std::string>* warnings = nullptr);
    /** The entries that could be read, even from a list with problems (each added to `problems`). */
    static std::vector<BuildEntry> parse(const std::string& jsonText, const ContentReader& content,
                                         const std::string& fileName, std::vector<std::string>& problems,
                                         std::vector<std::string>* warnings = nullptr);

    const std::vector<BuildEntry>& entries() const { return entries_; }
    /** Number of entries with an index. */
    int sceneCount() const { return indexed_; }
    const BuildEntry* byIndex(int index) const;
    const BuildEntry* byName(std::string_view name) const;
    int indexOf(std::string_view name) const;

private:
    std::vector<BuildEntry> entries_;
    int indexed_ = 0;
};
