// ContentFolder: the content reader for a folder on disk (the build tree's or an installed game's content/).
//
//     ContentFolder content("/opt/shoreline/share/shoreline/content");
//     std::string text, error;
//     if (!content.readText("prefabs/Car.json", text, error)) log.warning(error);
//
// A path is read only when it names a regular file that lies inside the folder after every symbolic link on
// the way is followed: a link to a file elsewhere in the folder works, one that leads out is refused.
#pragma once

#include "platform/core/ContentReader.h"

#include <map>
#include <string>
#include <string_view>

class ContentFolder : public ContentReader {
public:
    explicit ContentFolder(std::string folder);

    const std::string& folder() const { return folder_; }
    /** The file's path on disk. */
    std::string fullPath(std::string_view relative) const;
    std::string displayName(std::string_view relative) const override;
    bool exists(std::string_view relative) const override;
    bool readText(std::string_view relative, std::string& out, std::string& error) const override;
    std::string location() const override { return folder_; }

private:
    enum class Found { File, NotContent, Missing, Outside };
    /** Whether `relative` names a regular file that lies inside the folder once every link is followed. */
    Found find(std::string_view relative) const;

    std::string folder_;
    /** A folder on disk with its links followed, remembered once found; empty when it does not exist. */
    std::string resolvedFolder(const std::string& dir) const;

    mutable std::map<std::string, std::string> resolvedFolders_; // a folder on disk -> with links followed
};
