// ContentFolder: the content reader for a folder on disk (the build tree's or an installed game's content/).
//
//     ContentFolder content("/opt/shoreline/share/shoreline/content");
//     std::string text, error;
//     if (!content.readText("prefabs/Car.json", text, error)) log.warning(error);
#pragma once

#include "platform/content/ContentReader.h"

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
    std::string folder_;
};
