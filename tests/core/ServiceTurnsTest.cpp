#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Every phase calls each service once per frame, even when a service is first requested in the middle of a
// phase (the renderer asks for the fonts while it draws the first frame, for one).
namespace {
struct Journal {
    std::vector<std::string> lines;
};
std::vector<std::string>& journal(Engine& engine) {
    return engine.slots.get<Journal>().lines;
}

template <int Order> struct Late : EngineService {
    explicit Late(Engine& e) : EngineService(e) {}
    int order() const override { return Order; }
    void input() override { journal(engine()).push_back("late" + std::to_string(Order) + ".input"); }
    void draw() override { journal(engine()).push_back("late" + std::to_string(Order) + ".draw"); }
    void sceneStarted(Scene&) override {
        journal(engine()).push_back("late" + std::to_string(Order) + ".started");
    }
};

// Makes a service ahead of itself in the order (ahead=true) or behind it, during one of its phases.
struct Maker : EngineService {
    explicit Maker(Engine& e) : EngineService(e) {}
    int order() const override { return 5000; }
    bool inDraw = true, inInput = false, inStart = false;
    void makeOthers() {
        engine().service<Late<1>>();    // ahead of this one in every phase
        engine().service<Late<9000>>(); // behind it
    }
    void input() override {
        journal(engine()).push_back("maker.input");
        if (inInput) makeOthers();
    }
    void draw() override {
        journal(engine()).push_back("maker.draw");
        if (inDraw) makeOthers();
    }
    void sceneStarted(Scene&) override {
        journal(engine()).push_back("maker.started");
        if (inStart) makeOthers();
    }
};
} // namespace

TEST(ServiceTurnsTest, ServiceMadeDuringAPhaseLeavesEveryOtherCalledOnce) {
    struct Case {
        const char* phase;
        bool inInput, inDraw;
        std::vector<std::string> firstFrame;
    };
    const std::vector<Case> cases = {
        // The one made ahead waits for the next frame; the one behind takes its turn in the same phase.
        {"draw", false, true, {"maker.input", "maker.draw", "late9000.draw"}},
        {"input",
         true,
         false,
         {"maker.input", "late9000.input", "late1.draw", "maker.draw", "late9000.draw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        TestEngine engine;
        Maker& maker = engine.service<Maker>();
        maker.inInput = c.inInput;
        maker.inDraw = c.inDraw;
        engine.runFrame(TestEngine::frameTime);
        EXPECT_EQ(journal(engine), c.firstFrame);
        journal(engine).clear();
        engine.runFrame(TestEngine::frameTime);
        EXPECT_EQ(journal(engine), (std::vector<std::string>{"late1.input", "maker.input", "late9000.input",
                                                             "late1.draw", "maker.draw", "late9000.draw"}));
    }
}

TEST(ServiceTurnsTest, ServiceMadeWhileASceneStartsDoesNotRepeatTheOthers) {
    TestEngine engine;
    Maker& maker = engine.service<Maker>();
    maker.inDraw = false;
    maker.inStart = true;
    engine.replaceScene(engine.makeScene("S", 1));
    EXPECT_EQ(journal(engine), (std::vector<std::string>{"maker.started", "late9000.started"}));
}
