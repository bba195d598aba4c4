/*
 * Keeps one byte string per level, in a map when there is no folder and in files otherwise. New
 * bytes arrive in two steps: `stage` checks them and sets them aside in `staged_`, then
 * `commitStaged` moves them over the ghosts, or `dropStaged` discards them. `write` runs both
 * steps at once, so it also commits whatever was staged before it.
 */
#include "progress/GhostStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
bool writeWhole(const std::string& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the check, so that an error in writing out buffered bytes is reported here
    // rather than lost when the stream closes.
    if (out) out.flush();
    if (!out) {
        error = fmt::format("cannot write {}: {}", path, std::strerror(errno));
        return false;
    }
    return true;
}
} // namespace

GhostStore::GhostStore(const std::string& storePath) {
    // The folder left empty is what `inMemory` tests from here on.
    if (storePath.empty() || storePath == ":memory:") return;
    folder_ = (fs::path(storePath).parent_path() / "ghosts").string();
}

std::string GhostStore::pathOf(int sceneIndex) const {
    return (fs::path(folder_) / fmt::format("Level{}.ghost", sceneIndex)).string();
}

bool GhostStore::read(int sceneIndex, std::string& bytes) const {
    if (!isLevel(sceneIndex)) return false;
    if (inMemory()) {
        const auto it = memory_.find(sceneIndex);
        if (it == memory_.end()) return false;
        bytes = it->second;
        return true;
    }
    std::error_code ec;
    const std::string path = pathOf(sceneIndex);
    // The size is checked before anything is loaded; a file of exactly `maxBytes` still passes.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > maxBytes || ec) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

bool GhostStore::write(int sceneIndex, const std::string& bytes, std::string& error) {
    return stage(sceneIndex, bytes, error) && commitStaged(error);
}

bool GhostStore::remove(int sceneIndex, std::string& error) {
    if (inMemory()) {
        memory_.erase(sceneIndex);
        return true;
    }
    std::error_code ec;
    // A file that does not exist sets no error code, so removing a ghost that is not there
    // succeeds.
    fs::remove(pathOf(sceneIndex), ec);
    if (ec) {
        error = fmt::format("cannot remove {}: {}", pathOf(sceneIndex), ec.message());
        return false;
    }
    return true;
}

std::vector<int> GhostStore::levels() const {
    std::vector<int> out;
    if (inMemory()) {
        for (const auto& [level, bytes] : memory_)
            out.push_back(level);
        return out;
    }
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return out;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        const std::string name = e.path().filename().string();
        int level = 0;
        char tail[8] = {};
        // Rebuilding the name refuses other spellings: "Level07.ghost" scans as 7 but is not
        // "Level7.ghost". A leftover "Level7.ghost.staged" fails earlier, as its tail reads
        // "ghost.".
        if (std::sscanf(name.c_str(), "Level%d.%6s", &level, tail) == 2 && std::strcmp(tail, "ghost") == 0 &&
            name == fmt::format("Level{}.ghost", level) && isLevel(level) && e.is_regular_file(ec))
            out.push_back(level);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool GhostStore::stage(int sceneIndex, const std::string& bytes, std::string& error) {
    if (!isLevel(sceneIndex)) {
        error = fmt::format("no level {} to keep a ghost of", sceneIndex);
        return false;
    }
    if (bytes.size() > maxBytes) {
        error = fmt::format("a ghost of {} bytes (at most {})", bytes.size(), maxBytes);
        return false;
    }
    if (inMemory()) {
        staged_[sceneIndex] = bytes;
        return true;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec)) {
        error = fmt::format("cannot make the ghost folder {}", folder_);
        return false;
    }
    // Staged in the ghosts' own folder, so that the commit is a rename and not a copy.
    const std::string path = pathOf(sceneIndex) + ".staged";
    if (!writeWhole(path, bytes, error)) {
        fs::remove(path, ec);
        return false;
    }
    staged_[sceneIndex] = path;
    return true;
}

bool GhostStore::commitStaged(std::string& error) {
    bool ok = true;
    // One failed rename does not stop the others; `error` then tells of the last failure.
    for (const auto& [level, staged] : staged_) {
        if (inMemory()) {
            memory_[level] = staged;
            continue;
        }
        std::error_code ec;
        fs::rename(staged, pathOf(level), ec);
        if (ec) {
            // The message is built before the removal below overwrites `ec`.
            error = fmt::format("cannot put the ghost {} in place: {}", pathOf(level), ec.message());
            fs::remove(staged, ec);
            ok = false;
        }
    }
    // Cleared after a failure too, so another try has to stage again.
    staged_.clear();
    return ok;
}

void GhostStore::dropStaged() {
    if (!inMemory())
        for (const auto& [level, staged] : staged_) {
            std::error_code ec;
            // The files go before the map is cleared, since it holds their paths.
            fs::remove(staged, ec);
        }
    staged_.clear();
}
