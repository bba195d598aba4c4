/*
 * Reads the list of scenes from JSON and answers lookups by index or name. Parsing gathers as many
 * problems as it can in one pass, so that an author sees them together, and read takes over the
 * new list only when there were none. Scenes with an index of 0 or more are numbered; the others
 * can be found by name only. Lookups walk the list in file order, and their pointers point into
 * it, so they must not be kept across a later successful read.
 */
#include "platform/scene/BuildList.h"

#include "platform/core/ContentReader.h"
#include "platform/core/Describer.h"

#include <cstdint>
#include <fmt/format.h>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

bool BuildList::read(const std::string& jsonText, const ContentReader& content, const std::string& fileName,
                     std::vector<std::string>& problems, std::vector<std::string>* warnings) {
    // The caller's vector may already hold problems from elsewhere, so only growth counts as
    // failure. On failure the previous entries and count stay as they were.
    const std::size_t before = problems.size();
    std::vector<BuildEntry> entries = parse(jsonText, content, fileName, problems, warnings);
    if (problems.size() != before) return false;
    entries_ = std::move(entries);
    indexed_ = 0;
    for (const BuildEntry& e : entries_)
        if (e.index >= 0) ++indexed_;
    return true;
}

std::vector<BuildEntry> BuildList::parse(const std::string& jsonText, const ContentReader& content,
                                         const std::string& fileName, std::vector<std::string>& problems,
                                         std::vector<std::string>* warnings) {
    auto problem = [&](const std::string& where, const std::string& what) {
        problems.push_back(fmt::format("{}: {}{}{}", fileName, where, where.empty() ? "" : ": ", what));
    };

    nlohmann::json json;
    std::string error;
    // Without a warnings list, the parser's warnings land among the problems and make read fail.
    if (!ContentReader::parseJson(jsonText, fileName, json, error, warnings ? warnings : &problems)) {
        problems.push_back(error);
        return {};
    }
    if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
        problem("", "expected {\"scenes\": [ ... ]}");
        return {};
    }
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "scenes") problem(it.key(), "unknown key");

    std::vector<BuildEntry> entries;
    // Both maps lead from a value to the position of the first scene that uses it, for the
    // messages about duplicates.
    std::map<int, std::size_t> byIndex;
    std::map<std::string, std::size_t> byName;
    const nlohmann::json& scenes = json["scenes"];
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const nlohmann::json& e = scenes[i];
        const std::string where = fmt::format("scenes[{}]", i);
        if (!e.is_object()) {
            problem(where, "expected {\"name\": ..., \"file\": ...}");
            continue;
        }
        BuildEntry entry;
        bool good = true;
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& key = it.key();
            if (key == "index") {
                // Unsigned numbers are tested as such, since a huge one could turn negative as a
                // long long. Both branches keep the value within 0 and the largest int, so the
                // get<int> below is exact.
                const bool fits = it->is_number_unsigned()
                                      ? it->get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                      : it->is_number_integer() && it->get<long long>() >= 0 &&
                                            it->get<long long>() <= std::numeric_limits<int>::max();
                if (!fits) {
                    problem(where + ".index", "expected a whole number from 0, got " + shortJson(*it));
                    good = false;
                } else {
                    entry.index = it->get<int>();
                }
            } else if (key == "name" || key == "file") {
                if (!it->is_string() || it->get<std::string>().empty()) {
                    problem(where + "." + key, "expected a text, got " + shortJson(*it));
                    good = false;
                } else {
                    (key == "name" ? entry.name : entry.file) = it->get<std::string>();
                }
            } else {
                problem(where + "." + key, "unknown key");
                good = false;
            }
        }
        if (entry.name.empty() || entry.file.empty()) {
            // Speaks up only if nothing else was wrong: a name of 5 has already been reported as
            // not being a text.
            if (good) problem(where, "needs a \"name\" and a \"file\"");
            continue;
        }
        if (!good) continue;
        const std::string named = fmt::format("{} ({})", where, entry.name);
        if (byName.count(entry.name))
            problem(named, fmt::format("the name is also used by scenes[{}]", byName[entry.name]));
        else
            byName[entry.name] = i;
        if (entry.index >= 0) {
            if (byIndex.count(entry.index))
                problem(named, fmt::format("index {} is also used by scenes[{}]", entry.index,
                                           byIndex[entry.index]));
            else
                byIndex[entry.index] = i;
        }
        // The path is checked first, so exists is asked only about paths inside the content
        // folder.
        if (!ContentReader::isContentPath(entry.file))
            problem(named + ".file",
                    fmt::format("\"{}\" is not a path inside the content folder", entry.file));
        else if (!content.exists(entry.file))
            problem(named + ".file", fmt::format("{}: no such file", content.displayName(entry.file)));
        // Entries with a duplicate or a missing file are still added; read drops the whole list
        // because of the problem reported.
        entries.push_back(std::move(entry));
    }

    // Numbered scenes run 0, 1, 2, ... so that "the next scene" always exists up to the last one.
    int expected = 0;
    // The map is sorted, so file order does not matter. Indices 0, 1 and 3 stop at 3 with 2
    // expected, and only this first gap is reported.
    for (const auto& [index, at] : byIndex) {
        if (index != expected) {
            problem("", fmt::format("scene indices must run from 0 without gaps; {} is missing", expected));
            break;
        }
        ++expected;
    }
    // Also catches an empty list, for which the loop above has nothing to report. The branch below
    // may read the name as text, because only entries that passed the checks get into byIndex.
    if (!byIndex.count(0))
        problem("", "no scene has index 0 (the main menu, \"MainMenu\")");
    else if (scenes[byIndex[0]].value("name", "") != "MainMenu")
        problem(fmt::format("scenes[{}]", byIndex[0]), fmt::format("index 0 must be \"MainMenu\", not \"{}\"",
                                                                   scenes[byIndex[0]].value("name", "")));

    return entries;
}

// The test for 0 or more keeps a search for a negative index from finding an unnumbered scene.
// Returns null when no scene matches.
const BuildEntry* BuildList::byIndex(int index) const {
    for (const BuildEntry& e : entries_)
        if (e.index >= 0 && e.index == index) return &e;
    return nullptr;
}

const BuildEntry* BuildList::byName(std::string_view name) const {
    for (const BuildEntry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

// A negative result may mean an unknown name or a scene without a number; byName tells the two
// apart.
int BuildList::indexOf(std::string_view name) const {
    const BuildEntry* e = byName(name);
    return e ? e->index : -1;
}
