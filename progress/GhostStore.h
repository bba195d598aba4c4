// GhostStore: the ghosts of the player's best runs, one small file per level, kept beside the stored
// settings: in the folder "ghosts" next to the store's file (a store in memory keeps its ghosts in memory).
//
// A level is named by its scene index, so a ghost's file name ("Level7.ghost") is made from a number and
// never from outside text. A write goes to a file beside the ghost first and then takes its place, so a
// crash leaves the old ghost or the new one, never half of one.
//
//     GhostStore ghosts(store.path());
//     std::string bytes, error;
//     if (ghosts.read(7, bytes)) ...
//     if (!ghosts.write(7, track.encode(), error)) logWarning(error);
#pragma once

#include <map>
#include <string>
#include <vector>

class GhostStore {
public:
    /** The most bytes a ghost file may hold; a larger file is not read. */
    static constexpr std::size_t maxBytes = 4u << 20;

    /** The ghosts of the store at `storePath` (":memory:" or empty: in memory only). */
    explicit GhostStore(const std::string& storePath);

    bool inMemory() const { return folder_.empty(); }
    /** The folder of the ghost files (empty in memory). */
    const std::string& folder() const { return folder_; }

    static bool isLevel(int sceneIndex) { return sceneIndex >= 1 && sceneIndex <= 9999; }
    /** The ghost of level `sceneIndex`; false when it has none (or it cannot be read). */
    bool read(int sceneIndex, std::string& bytes) const;
    bool write(int sceneIndex, const std::string& bytes, std::string& error);
    bool remove(int sceneIndex, std::string& error);
    /** The levels that have a ghost, in order. */
    std::vector<int> levels() const;

    /**
     * Writes `bytes` beside level `sceneIndex`'s ghost without putting it in place yet; `commitStaged` puts
     * every staged ghost in place, `dropStaged` forgets them. An import stages all, then commits.
     */
    bool stage(int sceneIndex, const std::string& bytes, std::string& error);
    bool commitStaged(std::string& error);
    void dropStaged();

private:
    std::string pathOf(int sceneIndex) const;

    std::string folder_;
    std::map<int, std::string> memory_;
    std::map<int, std::string> staged_; // in memory: the bytes; on disk: the staged file's path
};
