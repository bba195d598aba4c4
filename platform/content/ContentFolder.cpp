#include "platform/content/ContentFolder.h"

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

ContentFolder::ContentFolder(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
}

std::string ContentFolder::fullPath(std::string_view relative) const {
    if (folder_.empty()) return std::string(relative);
    return folder_ + "/" + std::string(relative);
}

std::string ContentFolder::displayName(std::string_view relative) const {
    const std::size_t slash = folder_.find_last_of('/');
    const std::string base = slash == std::string::npos ? folder_ : folder_.substr(slash + 1);
    if (base.empty()) return std::string(relative);
    return base + "/" + std::string(relative);
}

/** The path with every link followed, or "" when some part of it does not exist. */
static std::string resolved(const std::string& path) {
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.empty() ? "." : path.c_str(), nullptr),
                                                      std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string ContentFolder::resolvedFolder(const std::string& dir) const {
    auto known = resolvedFolders_.find(dir);
    if (known != resolvedFolders_.end()) return known->second;
    std::string real = resolved(dir);
    if (!real.empty()) resolvedFolders_.emplace(dir, real); // one not there (yet) is asked again next time
    return real;
}

ContentFolder::Found ContentFolder::find(std::string_view relative) const {
    if (!isContentPath(relative)) return Found::NotContent;
    const std::string full = fullPath(relative);
    struct stat info {};
    if (::stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Found::Missing;
    // A link inside the folder may point anywhere; what it reaches must still lie inside the folder.
    // Folders, the content folder among them, are resolved once each (a level reads dozens of files from
    // a handful of folders); the file itself is followed only when it is a link.
    const std::string top = resolvedFolder(folder_);
    const std::size_t slash = full.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : full.substr(0, slash);
    const std::string folder = resolvedFolder(dir);
    struct stat own {};
    const bool link = ::lstat(full.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    const std::string real =
        link || folder.empty() ? resolved(full)
                               : folder + "/" + (slash == std::string::npos ? full : full.substr(slash + 1));
    if (top.empty() || real.size() <= top.size() || real.compare(0, top.size(), top) != 0 ||
        (top != "/" && real[top.size()] != '/'))
        return Found::Outside;
    return Found::File;
}

bool ContentFolder::exists(std::string_view relative) const {
    return find(relative) == Found::File;
}

bool ContentFolder::readText(std::string_view relative, std::string& out, std::string& error) const {
    switch (find(relative)) {
    case Found::NotContent:
        error = fmt::format("\"{}\" is not a path inside the content folder", relative);
        return false;
    case Found::Missing:
        error = fmt::format("{}: no such file", displayName(relative));
        return false;
    case Found::Outside:
        error = fmt::format("{}: leads outside the content folder through a link", displayName(relative));
        return false;
    case Found::File:
        break;
    }
    std::ifstream in(fullPath(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        error = fmt::format("{}: cannot be read", displayName(relative));
        return false;
    }
    out = text.str();
    return true;
}
