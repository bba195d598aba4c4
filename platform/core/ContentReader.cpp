#include "platform/core/ContentReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fmt/format.h>
#include <memory>
#include <unordered_set>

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

namespace {
/** What a plain scan of JSON text finds that the parser does not say where, or lets pass. */
struct JsonScan {
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t tooDeepAt = none;                                // the bracket that opens one level too many
    std::size_t overflowAt = none;                               // a number beyond the range of a double
    std::vector<std::pair<std::size_t, std::string>> duplicates; // where a key comes again, and the key
};

/**
 * Scans JSON text without recursion: nesting, the keys of each object, and (with `numbers`) numbers beyond
 * a double. Only nesting and numbers are trusted on text that does not parse.
 */
JsonScan scanJson(const std::string& text, std::size_t maxDepth, bool numbers) {
    // The keys of one object: a short list looked through, and a hash set once the object has many.
    struct Level {
        bool object = false;
        bool expectKey = false;
        std::vector<std::string_view> keys;
        std::unique_ptr<std::unordered_set<std::string_view>> many;
        bool add(std::string_view key) {
            if (many) return many->insert(key).second;
            for (const std::string_view k : keys)
                if (k.size() == key.size() &&
                    (key.empty() || (k.front() == key.front() && k.back() == key.back())) && k == key)
                    return false;
            keys.push_back(key);
            if (keys.size() > 32)
                many = std::make_unique<std::unordered_set<std::string_view>>(keys.begin(), keys.end());
            return true;
        }
    };
    JsonScan scan;
    std::vector<Level> levels;
    std::size_t depth = 0;           // levels[0 .. depth) are open; deeper entries are kept for reuse
    std::deque<std::string> decoded; // keys written with escapes, decoded
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            std::size_t end = i + 1;
            bool escaped = false;
            while (end < n && text[end] != '"') {
                escaped = escaped || text[end] == '\\';
                end += text[end] == '\\' ? 2 : 1;
            }
            if (depth > 0 && levels[depth - 1].object && levels[depth - 1].expectKey && end < n) {
                std::string_view key(text.data() + i + 1, end - i - 1);
                if (escaped) {
                    const nlohmann::json value =
                        nlohmann::json::parse(text.substr(i, end - i + 1), nullptr, false);
                    if (value.is_string()) key = decoded.emplace_back(value.get<std::string>());
                }
                if (!levels[depth - 1].add(key)) scan.duplicates.emplace_back(i, std::string(key));
                levels[depth - 1].expectKey = false;
            }
            i = end + 1;
        } else if (c == '{' || c == '[') {
            if (depth >= maxDepth) {
                scan.tooDeepAt = i;
                return scan;
            }
            if (depth == levels.size()) levels.emplace_back();
            Level& level = levels[depth++];
            level.object = c == '{';
            level.expectKey = level.object;
            level.keys.clear();
            level.many.reset();
            ++i;
        } else if (c == '}' || c == ']') {
            if (depth > 0) --depth;
            ++i;
        } else if (c == ',') {
            if (depth > 0 && levels[depth - 1].object) levels[depth - 1].expectKey = true;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i;
            while (end < n && text[end] != '\0' && std::strchr("+-.eE0123456789", text[end]))
                ++end;
            if (numbers && scan.overflowAt == JsonScan::none &&
                std::isinf(std::strtod(text.substr(i, end - i).c_str(), nullptr)))
                scan.overflowAt = i;
            i = end;
        } else {
            ++i;
        }
    }
    return scan;
}

/** "FILE:LINE:COLUMN" of the byte at `at` (counted from 0), line and column counted from 1. */
std::string placeOf(const std::string& text, const std::string& fileName, std::size_t at) {
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < at && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return fmt::format("{}:{}:{}", fileName, line, at - lineStart + 1);
}

/** The parser's explanation without its own prefix ("[json.exception.out_of_range.406] ", "parse error"). */
std::string explanation(const nlohmann::json::exception& e) {
    std::string what = e.what();
    const std::size_t at = what.find("parse error");
    if (at != std::string::npos) {
        const std::size_t colon = what.find(": ", at);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    if (!what.empty() && what.front() == '[') {
        const std::size_t close = what.find("] ");
        if (close != std::string::npos) return what.substr(close + 2);
    }
    return what;
}
} // namespace

bool ContentReader::parseJson(const std::string& text, const std::string& fileName, nlohmann::json& out,
                              std::string& error, std::vector<std::string>* duplicates) {
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser reports the byte (counted from 1) where it stopped.
        const std::size_t stop = e.byte == 0 ? 0 : std::min<std::size_t>(e.byte - 1, text.size());
        error = fmt::format("{}: bad JSON: {}", placeOf(text, fileName, stop), explanation(e));
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number beyond the range of a double, for one: the parser says what but not where.
        const JsonScan scan = scanJson(text, static_cast<std::size_t>(-1), true);
        const std::string place =
            scan.overflowAt != JsonScan::none ? placeOf(text, fileName, scan.overflowAt) : fileName;
        error = fmt::format("{}: bad JSON: {}", place, explanation(e));
        return false;
    }
    const JsonScan scan = scanJson(text, maxJsonDepth, false);
    if (scan.tooDeepAt != JsonScan::none) {
        out = nullptr;
        error = fmt::format("{}: bad JSON: nested deeper than {} levels",
                            placeOf(text, fileName, scan.tooDeepAt), maxJsonDepth);
        return false;
    }
    if (duplicates)
        for (const auto& [at, key] : scan.duplicates)
            duplicates->push_back(fmt::format(
                "{}: duplicate key {} (the last one counts)", placeOf(text, fileName, at),
                nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    return true;
}
