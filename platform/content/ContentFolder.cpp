#include "platform/content/ContentFolder.h"

#include <fmt/format.h>
#include <fstream>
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

bool ContentReader::isContentPath(std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.front() == '\\') return false;
    if (relative.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool ContentFolder::exists(std::string_view relative) const {
    if (!isContentPath(relative)) return false;
    struct stat info {};
    return ::stat(fullPath(relative).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ContentFolder::readText(std::string_view relative, std::string& out, std::string& error) const {
    if (!isContentPath(relative)) {
        error = fmt::format("\"{}\" is not a path inside the content folder", relative);
        return false;
    }
    if (!exists(relative)) {
        error = fmt::format("{}: no such file", displayName(relative));
        return false;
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

bool ContentReader::parseJson(const std::string& text, const std::string& fileName, nlohmann::json& out,
                              std::string& error) {
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The parser reports the byte (counted from 1) where it stopped; turn it into line and column.
        const std::size_t stop = e.byte == 0 ? 0 : std::min<std::size_t>(e.byte - 1, text.size());
        std::size_t line = 1, lineStart = 0;
        for (std::size_t i = 0; i < stop; ++i)
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        const std::size_t column = stop - lineStart + 1;
        // Keep the parser's explanation, without its own prefix and position.
        std::string what = e.what();
        const std::size_t at = what.find("parse error");
        if (at != std::string::npos) {
            const std::size_t colon = what.find(": ", at);
            if (colon != std::string::npos) what = what.substr(colon + 2);
        }
        error = fmt::format("{}:{}:{}: bad JSON: {}", fileName, line, column, what);
        return false;
    }
}
