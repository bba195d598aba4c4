// A small level for the mission tests: the game's types registered, a scene built from JSON text, and a
// collider of the player's vehicle (or of anything else) to drive into trigger behaviours by hand.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

struct MissionKit : ::testing::Test {
    TestEngine engine;

    MissionKit() { registerGame(engine.registry); }

    /** Builds `objects` (the inside of a scene's "objects" list), installs it and runs its first frame. */
    void load(const std::string& objects) {
        std::string error;
        auto scene = engine.service<SceneManager>().buildSceneFromText(R"({"objects": [)" + objects + "]}",
                                                                       "test.json", "Test", -1, &error);
        ASSERT_TRUE(scene) << error;
        engine.replaceScene(std::move(scene));
        frame();
    }
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine.runFrame(1.0f / 60.0f);
    }
    SceneObject& object(const std::string& path) {
        SceneObject* o = engine.findObject(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <class T> T& component(const std::string& path) {
        T* t = object(path).get<T>();
        EXPECT_NE(t, nullptr) << path;
        return *t;
    }
    /** A collider on an object tagged `tag` (under `root` when given, so that the root's tag counts too). */
    Collider& body(const std::string& tag, SceneObject* root = nullptr) {
        SceneObject& o = engine.createObject("Body", root);
        o.tag = tag;
        return o.add<BoxCollider>();
    }
    bool logged(const std::string& line) const {
        for (const LogLine& l : engine.log.lines())
            if (l.text == line) return true;
        return false;
    }
};
