/*
 * Turns the player's settings and ghosts into one JSON text and back. Export writes the settings
 * as numbers and the ghosts as base64, since JSON strings cannot carry raw bytes. Import first
 * reads the whole text into local containers, stopping at the first entry that fails, and touches
 * neither store until that is done. It then stages the ghosts, commits the settings, removes the
 * ghosts the import lacks and puts the staged ones in place. That order matters: up to the
 * settings commit, a failure can still be undone.
 */
#include "game/SaveTransfer.h"

#include <cstdint>
#include <fmt/format.h>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/core/StoredSettings.h"
#include "progress/GhostStore.h"
#include "progress/GhostTrack.h"

using Json = nlohmann::json;

namespace {
constexpr const char* formatName = "shoreline-save";
constexpr const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes at a time into 24 bits and writes them as four 6-bit letters, filling a short
// last group with '='. The single byte 77 becomes 0x4D0000, whose first two groups are 19 and 16,
// so the result is "TQ==".
std::string toBase64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to an unsigned byte keeps a char of 0x80 or above from spreading its sign over
        // the higher bits.
        std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 2]);
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? alphabet[v & 63] : '=');
    }
    return out;
}

// The reverse of toBase64. It takes whole groups of four only, without spaces or line breaks, and
// an empty text gives empty bytes. After false, `out` may hold the groups decoded so far.
bool fromBase64(const std::string& text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    out.clear();
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts only in the last group. Anywhere else '=' goes through value(), gives -1
        // and fails the text.
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // A single '=' must be the fourth character, so "TQ=A" is refused here.
        if (pad == 1 && text[i + 2] == '=') return false;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            const int d = (k >= 4 - pad) ? 0 : value(c);
            if (d < 0) return false;
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<char>((v >> 16) & 0xff));
        // Each padding character drops one byte: "TQ==" has a pad of 2 and yields only the byte
        // 77.
        if (pad < 2) out.push_back(static_cast<char>((v >> 8) & 0xff));
        if (pad < 1) out.push_back(static_cast<char>(v & 0xff));
    }
    return true;
}

/** The level number a ghost is filed under in the save: "1" ... "9999", written plainly. */
int levelOfName(const std::string& name) {
    // Refusing a leading zero leaves each level one spelling, so "7" and "07" cannot both claim
    // level 7. The limit of four digits also keeps std::stoi within an int. A result of 0 means
    // the name is no level number.
    if (name.empty() || name.size() > 4 || name[0] == '0') return 0;
    for (char c : name)
        if (c < '0' || c > '9') return 0;
    return std::stoi(name);
}
} // namespace

std::string SaveTransfer::exportSave(const StoredSettings& store, const GhostStore& ghosts) {
    Json settings = Json::object();
    for (const auto& [key, value] : store.all())
        settings[key] = value;
    Json g = Json::object();
    for (int level : ghosts.levels()) {
        std::string bytes;
        if (ghosts.read(level, bytes)) g[std::to_string(level)] = toBase64(bytes);
    }
    Json j;
    j["format"] = formatName;
    j["version"] = currentVersion;
    j["settings"] = settings;
    j["ghosts"] = g;
    return j.dump(1) + "\n";
}

bool SaveTransfer::importSave(const std::string& text, StoredSettings& store, GhostStore& ghosts,
                              std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a save file (not a JSON object)";
        return false;
    }
    if (!j.contains("format") || j["format"] != formatName) {
        error = "not a save file (no \"format\": \"shoreline-save\")";
        return false;
    }
    if (!j.contains("version") || !j["version"].is_number_integer()) {
        error = "the save file says no version";
        return false;
    }
    const long long version = j["version"].get<long long>();
    if (version < 1 || version > currentVersion) {
        error = fmt::format("the save file is of version {}; this game reads versions 1 to {}", version,
                            currentVersion);
        return false;
    }
    if (!j.contains("settings") || !j["settings"].is_object()) {
        error = "the save file holds no \"settings\"";
        return false;
    }
    std::vector<std::pair<std::string, std::int32_t>> settings;
    for (const auto& [key, value] : j["settings"].items()) {
        if (key.empty()) {
            error = "the save file holds a setting without a name";
            return false;
        }
        // Unsigned values are compared as unsigned first: 18446744073709551615 read as a long long
        // would become -1 and pass the range test. 2147483647 is the largest value accepted,
        // 2147483648 is refused.
        if (!value.is_number_integer() ||
            (value.is_number_unsigned() &&
             value.get<std::uint64_t>() >
                 static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) ||
            (!value.is_number_unsigned() &&
             (value.get<long long>() < std::numeric_limits<std::int32_t>::min() ||
              value.get<long long>() > std::numeric_limits<std::int32_t>::max()))) {
            error = fmt::format("the setting {} is not a 32-bit whole number: {}",
                                StoredSettings::quoteKey(key), value.dump());
            return false;
        }
        settings.emplace_back(key, static_cast<std::int32_t>(value.get<long long>()));
    }
    // Version 1 knew no ghosts: it migrates as a save with none.
    std::map<int, std::string> newGhosts;
    if (version >= 2) {
        if (!j.contains("ghosts") || !j["ghosts"].is_object()) {
            error = "the save file holds no \"ghosts\"";
            return false;
        }
        for (const auto& [name, value] : j["ghosts"].items()) {
            const int level = levelOfName(name);
            std::string bytes, why;
            GhostTrack track;
            if (!GhostStore::isLevel(level)) {
                error = fmt::format("the save file holds a ghost of \"{}\", which is not a level", name);
                return false;
            }
            if (!value.is_string() || !fromBase64(value.get<std::string>(), bytes)) {
                error = fmt::format("the ghost of level {} is not base64", level);
                return false;
            }
            // The size limit is tested before decoding. `track` only proves that the bytes decode;
            // what gets stored is the bytes themselves.
            if (bytes.size() > GhostStore::maxBytes || !GhostTrack::decode(bytes, track, why)) {
                error = fmt::format("the ghost of level {} is damaged: {}", level, why);
                return false;
            }
            newGhosts[level] = std::move(bytes);
        }
    }

    // Everything checked: stage the ghosts, then commit the settings, then put the ghosts in place.
    for (const auto& [level, bytes] : newGhosts)
        if (!ghosts.stage(level, bytes, error)) {
            ghosts.dropStaged();
            return false;
        }
    // A copy of the old settings, taken before the first setInt, is what the rollback below
    // restores from.
    const std::vector<std::pair<std::string, std::int32_t>> before = store.all();
    std::map<std::string, std::int32_t> wanted(settings.begin(), settings.end());
    // Keys the import lacks are set to 0. If the device holds Money 1500 and Skin 2 and the file
    // only Money 900, Skin becomes 0 and Money 900.
    for (const auto& [key, value] : before)
        if (!wanted.count(key)) store.setInt(key, 0);
    for (const auto& [key, value] : settings)
        store.setInt(key, value);
    if (!store.commitDurably()) {
        error = "the settings could not be saved: " + store.lastError();
        // The rollback zeroes the imported keys first and then writes the old values. The other
        // way round, a key present in both would end at 0 instead of its old value.
        for (const auto& [key, value] : wanted)
            store.setInt(key, 0);
        for (const auto& [key, value] : before)
            store.setInt(key, value);
        ghosts.dropStaged();
        return false;
    }
    // Old ghosts go only after the settings are committed, so a failed commit leaves them in
    // place. A version 1 save has an empty `newGhosts`, so here every listed level is removed.
    for (int level : ghosts.levels())
        if (!newGhosts.count(level)) {
            std::string why;
            ghosts.remove(level, why);
        }
    // The settings are already committed at this point and are not rolled back, which is why the
    // message begins by saying so.
    if (!ghosts.commitStaged(error)) {
        error = "the settings are in; " + error;
        return false;
    }
    return true;
}
