#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::string>* journal = nullptr;

struct Probe : Behaviour {
    std::string label = "p";
    void onCreate() override { journal->push_back(label + ".create"); }
    void onEnable() override { journal->push_back(label + ".enable"); }
    void onDisable() override { journal->push_back(label + ".disable"); }
    void onStart() override { journal->push_back(label + ".start"); }
    void onFrame() override { journal->push_back(label + ".frame"); }
    void onDestroy() override { journal->push_back(label + ".destroy"); }
};
} // namespace

TEST(Lifecycle, BasicOrder) {
    std::vector<std::string> j;
    journal = &j;
    Engine engine;
    SceneObject& o = engine.createObject("A");
    Probe& p = o.add<Probe>();
    engine.runFrame(1.0f / 60);
    engine.destroy(o);
    EXPECT_EQ(j, (std::vector<std::string>{"p.create", "p.enable", "p.start", "p.frame", "p.disable", "p.destroy"}));
    (void)p;
}
