// What the scene tests share: a throw-away content folder, a few behaviours with fields of every kind, and
// a fixture with an engine reading its content from that folder.
#pragma once

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

/** A fresh folder named "content" inside a unique temporary folder; removed with the object. */
class SceneTestContent {
public:
    SceneTestContent();
    ~SceneTestContent();
    SceneTestContent(const SceneTestContent&) = delete;
    SceneTestContent& operator=(const SceneTestContent&) = delete;

    const std::string& path() const { return path_; }
    /** Writes `text` to `relative` inside the folder, making folders as needed. */
    void write(const std::string& relative, const std::string& text) const;

private:
    std::string top_, path_;
};

// Registered as "Marker": a component that references can ask for.
struct SceneTestMarker : Behaviour {};

// Registered as "Mover": one field of each kind.
struct SceneTestMover : Behaviour {
    float speed = 0.0f;
    int count = 0;
    bool flag = false;
    std::string label;
    glm::vec3 offset{0.0f};
    Ref<SceneObject> target;
    Ref<SceneTestMover> buddy;
    Ref<SceneTestMarker> marker;
    std::vector<Ref<SceneObject>> stops;
    void describe(Describer& d) override {
        d.field("speed", speed);
        d.field("count", count);
        d.field("flag", flag);
        d.field("label", label);
        d.field("offset", offset);
        d.field("target", target);
        d.field("buddy", buddy);
        d.field("marker", marker);
        d.field("stops", stops);
    }
};

// Registered as "Spawner": names templates that it copies at run time.
struct SceneTestSpawner : Behaviour {
    Ref<SceneObject> carTemplate;
    Ref<SceneTestMover> moverTemplate;
    void describe(Describer& d) override {
        d.field("carTemplate", carTemplate);
        d.field("moverTemplate", moverTemplate);
    }
};

// Registered as "Probe": logs "created /Its/Path" when it comes to life, so tests see whether a scene ran.
struct SceneTestProbe : Behaviour {
    void onCreate() override;
    void onFrame() override {}
};

struct SceneTest : ::testing::Test {
    SceneTestContent content;
    TestEngine engine{makeOptions(content.path())};
    SceneManager& scenes = engine.service<SceneManager>();

    SceneTest();
    static GameEngineOptions makeOptions(const std::string& contentDir);

    /** Builds scene text as "content/scenes/Test.json" and installs it; fails the test on any problem. */
    Scene& loadText(const std::string& text);
    /** The problems of building scene text (as "content/scenes/Test.json"); empty when it builds. */
    std::vector<std::string> problemsOf(const std::string& text);
    /** Log lines of warning level, in order. */
    std::vector<std::string> warnings() const;
    /** True when some log line says that a probe came to life. */
    bool anyProbeCreated() const;
    SceneObject& object(const std::string& path);
};
