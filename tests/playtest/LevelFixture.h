// A shipped level scene read from the content folder, changed in memory, and started in a test engine as
// its level page starts it.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "game/Playtest.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

inline nlohmann::json levelJson(int index) {
    std::ifstream in(std::string(SHORELINE_TEST_CONTENT_DIR) + "/scenes/levels/Level" +
                     std::to_string(index) + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

/** The root object of `level` named `name`, or the first include of a prefab whose path ends in `name`. */
inline nlohmann::json& rootObject(nlohmann::json& level, const std::string& name) {
    for (auto& o : level["objects"]) {
        if (o.value("name", "") == name) return o;
        const std::string prefab = o.value("prefab", "");
        if (!prefab.empty() && prefab.size() >= name.size() &&
            prefab.compare(prefab.size() - name.size(), name.size(), name) == 0)
            return o;
    }
    throw std::runtime_error("no root object " + name);
}

/** The child of `o` named `name`. */
inline nlohmann::json& childObject(nlohmann::json& o, const std::string& name) {
    for (auto& c : o["children"])
        if (c.value("name", "") == name) return c;
    throw std::runtime_error("no child " + name);
}

/** Starts scene `index` from `level` in `engine`, as the level page would. */
inline void startLevel(Engine& engine, int index, const nlohmann::json& level) {
    startAsLevelPage(engine, index);
    std::string error;
    auto scene = engine.service<SceneManager>().buildSceneFromText(
        level.dump(), "Level" + std::to_string(index) + ".json", "Level" + std::to_string(index), index,
        &error);
    ASSERT_TRUE(scene) << error;
    engine.replaceScene(std::move(scene));
}

inline PlaytestOptions testPlaytestOptions() {
    PlaytestOptions options;
    options.makeEngine = [] { return std::make_unique<TestEngine>(); };
    return options;
}
