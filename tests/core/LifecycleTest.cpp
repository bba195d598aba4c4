/*
 * Records the hooks that behaviours hear, in order, and compares the record with the exact
 * sequence expected for scene changes, activation, enabling, copying and destruction. Probe writes
 * to a journal owned by the fixture, and most tests fill a detached scene with probes, hand it to
 * replaceScene and then run frames. Since whole journals are compared, an extra, missing or
 * misplaced hook fails the test. Several tests clear the journal midway to look at one stage
 * alone.
 */
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
// Writes each hook it hears into a shared journal as "label.hook".
struct Probe : Behaviour {
    std::vector<std::string>* journal = nullptr;
    std::string label;
    void note(const char* hook) {
        // A probe with no journal stays silent, which is its state between being added and being
        // set up.
        if (journal) journal->push_back(label + "." + hook);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onFrame() override { note("frame"); }
    void onDestroy() override { note("destroy"); }
};

struct LifecycleTest : ::testing::Test {
    std::vector<std::string> journal; // outlives the engine, whose shutdown still reports
    TestEngine engine;

    // Builds objects in a detached scene so that, as with a scene file, everything exists before any call.
    Probe& probe(Scene& scene, const std::string& label, SceneObject* parent = nullptr, bool active = true) {
        SceneObject& o = scene.createObject(label, parent);
        o.setActive(active);
        Probe& p = o.add<Probe>();
        // In a live scene the behaviour is created and enabled inside add, before it has a
        // journal, so those two hooks go unrecorded. In a detached scene they come later, at
        // replaceScene, and are recorded.
        p.journal = &journal;
        p.label = label;
        return p;
    }
};
} // namespace

TEST_F(LifecycleTest, SceneComesToLifeBeforeAnyStartAndStartsBeforeFrames) {
    auto scene = engine.makeScene("S", 3);
    Probe& a = probe(*scene, "a");
    probe(*scene, "b", &a.object());
    engine.replaceScene(std::move(scene));
    // Each object gets create and enable together, parent before child, and no start until a frame
    // runs.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
    journal.clear();
    engine.runFrame(1.0f / 60);
    // All starts come before the first frame call: b has started by the time a gets its frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "b.start", "a.frame", "b.frame"}));
    EXPECT_EQ(engine.activeScene().buildIndex(), 3);
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivated) {
    auto scene = engine.makeScene("S", 1);
    Probe& p = probe(*scene, "hidden", nullptr, false);
    engine.replaceScene(std::move(scene));
    engine.runFrame(0.016f);
    EXPECT_TRUE(journal.empty());
    p.object().setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"hidden.create", "hidden.enable"}));
    engine.runFrame(0.016f);
    p.object().setActive(false);
    p.object().setActive(true);
    // The second activation brings a disable and an enable but no further create or start; those
    // two happen once.
    EXPECT_EQ(journal, (std::vector<std::string>{"hidden.create", "hidden.enable", "hidden.start",
                                                 "hidden.frame", "hidden.disable", "hidden.enable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourWaitsForItsStartUntilEnabled) {
    auto scene = engine.makeScene("S", 1);
    Probe& p = probe(*scene, "typer");
    // Disabled while the scene is still detached. The object itself is active, so create still
    // comes when the scene goes live, while enable and start wait for setEnabled(true).
    p.setEnabled(false);
    engine.replaceScene(std::move(scene));
    engine.runFrame(0.016f);
    engine.runFrame(0.016f);
    EXPECT_EQ(journal, (std::vector<std::string>{"typer.create"}));
    p.setEnabled(true);
    engine.runFrame(0.016f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"typer.create", "typer.enable", "typer.start", "typer.frame"}));
}

TEST_F(LifecycleTest, ABehaviourSwitchedOffAndOnThenDestroyedBeforeItsStartIsForgotten) {
    engine.replaceScene(engine.makeScene("S", 1));
    // Added to the live scene, so the journal misses dust's create and enable and opens with its
    // disable.
    Probe& p = probe(engine.activeScene(), "dust");
    probe(engine.activeScene(), "other");
    p.setEnabled(false);
    p.setEnabled(true); // queued to start a second time
    engine.destroy(p.object());
    // The frame's starts must not reach the destroyed behaviour (the sanitizer build sees a stale entry).
    engine.runFrame(0.016f);
    EXPECT_EQ(journal, (std::vector<std::string>{"dust.disable", "dust.enable", "dust.disable",
                                                 "dust.destroy", "other.start", "other.frame"}));
}

TEST_F(LifecycleTest, ParentDeactivationDisablesSubtreeAndStopsFrames) {
    auto scene = engine.makeScene("S", 1);
    Probe& parent = probe(*scene, "p");
    Probe& child = probe(*scene, "c", &parent.object());
    engine.replaceScene(std::move(scene));
    engine.runFrame(0.016f);
    parent.object().setActive(false);
    EXPECT_FALSE(child.object().activeInHierarchy());
    // The child's own flag is untouched; activeInHierarchy reads false because of the parent.
    EXPECT_TRUE(child.object().activeSelf());
    // Drops the disable hooks of the switch-off, so that what is left to see is the next frame.
    journal.clear();
    engine.runFrame(0.016f);
    EXPECT_TRUE(journal.empty());
}

namespace {
struct Destroyer : Behaviour {
    Ref<SceneObject> victim;
    void onFrame() override {
        // The reference reads false once its object is gone, so later frames ask for nothing.
        if (victim) engine().destroy(*victim);
    }
};
} // namespace

TEST_F(LifecycleTest, DestroyIsDeferredToFrameEndAndReferencesReadAbsent) {
    SceneObject& killer = engine.createObject("killer");
    auto& d = killer.add<Destroyer>();
    engine.runFrame(0.016f); // the destroyer starts before the victim exists
    auto scene_probe = [&]() -> Probe& {
        SceneObject& o = engine.createObject("victim");
        Probe& p = o.add<Probe>();
        p.journal = &journal;
        p.label = "v";
        engine.createObject("child", &o);
        return p;
    };
    // A plain reference, unlike the three below, so it must not be used after the frame that
    // destroys the victim.
    Probe& v = scene_probe();
    Ref<SceneObject> victimRef(v.object());
    Ref<Behaviour> probeRef(v);
    Ref<SceneObject> childRef(v.object().child(0));
    d.victim = victimRef;
    v.callLater("unknownLater", 0.0f);
    // The victim starts, since starts come before frame calls, and then the killer's onFrame asks
    // for its end. Its disable and destroy follow, with no "v.frame" between them.
    engine.runFrame(0.016f);
    // Asked during the destroyer's frame call, which runs before the victim's: the victim gets no more calls.
    EXPECT_EQ(journal, (std::vector<std::string>{"v.start", "v.disable", "v.destroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(probeRef);
    // The child was not named in the request; it ends with its parent.
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine.clock.pendingCallCount(), 0u);
    EXPECT_EQ(engine.findActiveByName("victim"), nullptr);
}

namespace {
struct Holder : Behaviour {
    Ref<SceneObject> inside;
    Ref<SceneObject> outside;
    Ref<Holder> self;
    std::vector<Ref<SceneObject>> list;
    float speed = 0.0f;
    // Copies are made through the described fields, so one left out here would keep its default
    // value in a copy.
    void describe(Describer& d) override {
        d.field("inside", inside);
        d.field("outside", outside);
        d.field("self", self);
        d.field("list", list);
        d.field("speed", speed);
    }
};
} // namespace

TEST_F(LifecycleTest, CopiesRemapReferencesInsideTheCopiedSubtree) {
    engine.registry.add<Holder>("Holder");
    SceneObject& world = engine.createObject("World");
    SceneObject& car = engine.createObject("Car");
    car.transform.setPosition({1, 2, 3});
    SceneObject& wheel = engine.createObject("Wheel", &car);
    Holder& h = car.add<Holder>();
    // One reference points into the subtree to be copied, one outside it and one at the behaviour
    // itself; the list mixes the first two kinds, as its elements have to be sorted out one by
    // one.
    h.inside = wheel;
    h.outside = world;
    h.self = h;
    h.list = {Ref<SceneObject>(wheel), Ref<SceneObject>(world)};
    h.speed = 4.5f;

    SceneObject& copy = engine.instantiate(car, glm::vec3(10, 0, 0), quatFromEuler({0, 90, 0}));
    Holder* hc = copy.get<Holder>();
    ASSERT_NE(hc, nullptr);
    // References into the subtree now lead to the copy's own parts, while those to World still
    // lead to the same object.
    EXPECT_EQ(hc->inside.get(), copy.child(0));
    EXPECT_EQ(hc->outside.get(), &world);
    EXPECT_EQ(hc->self.get(), hc);
    EXPECT_EQ(hc->list[0].get(), copy.child(0));
    EXPECT_EQ(hc->list[1].get(), &world);
    EXPECT_FLOAT_EQ(hc->speed, 4.5f);
    // The position passed to instantiate replaces the original's (1, 2, 3).
    EXPECT_NEAR(copy.transform.position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(copy.transform.eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(copy.child(0)->name, "Wheel");
    // The original is untouched.
    EXPECT_EQ(h.inside.get(), &wheel);
}

TEST_F(LifecycleTest, TemplatesAreNeverLiveButTheirCopiesAre) {
    SceneObject& tmpl = engine.templates().createObject("Template");
    Probe& tp = tmpl.add<Probe>();
    tp.journal = &journal;
    tp.label = "t";
    engine.runFrame(0.016f);
    EXPECT_TRUE(journal.empty());
    SceneObject& c = engine.instantiate(tmpl);
    static_cast<Probe*>(c.get<Probe>())->journal = &journal; // fields not described are not copied
    static_cast<Probe*>(c.get<Probe>())->label = "copy";
    engine.runFrame(0.016f);
    // The copy was created and enabled inside instantiate, before it had a journal, so its record
    // opens with start.
    EXPECT_EQ(journal, (std::vector<std::string>{"copy.start", "copy.frame"}));
    EXPECT_EQ(&c.scene(), &engine.activeScene());
}

TEST_F(LifecycleTest, KeptObjectsSurviveSceneChangesAndOthersEnd) {
    auto first = engine.makeScene("First", 1);
    Probe& keeper = probe(*first, "keep");
    Probe& local = probe(*first, "local");
    engine.replaceScene(std::move(first));
    // Called once the object's scene is live, and before the change it has to survive.
    engine.keepAcrossScenes(keeper.object());
    Ref<Probe> keptRef(keeper), localRef(local);
    // Lets both probes start now, so that a start seen after the clear would mean the kept one had
    // been started again.
    engine.runFrame(0.016f);
    journal.clear();
    engine.replaceScene(engine.makeScene("Second", 2));
    // A second change shows that being kept is not used up by the first.
    engine.replaceScene(engine.makeScene("Third", 3));
    engine.runFrame(0.016f);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(localRef);
    // The kept probe hears neither disable nor enable across the two changes; it just gets its
    // next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"local.disable", "local.destroy", "keep.frame"}));
    EXPECT_EQ(engine.activeScene().name(), "Third");
    EXPECT_EQ(engine.findActiveByName("keep"), &keeper.object());
}

TEST_F(LifecycleTest, SceneChangeAskedDuringAFrameHappensAtItsEnd) {
    struct Changer : Behaviour {
        bool asked = false;
        void onFrame() override {
            // Asked from inside a behaviour of the very scene to be replaced, so that scene has to
            // last until the frame is over. The flag limits it to one request.
            if (!asked) engine().replaceScene(engine().makeScene("Next", 7));
            asked = true;
        }
    };
    engine.createObject("c").add<Changer>();
    engine.runFrame(0.016f);
    EXPECT_EQ(engine.activeScene().buildIndex(), 7);
    EXPECT_FALSE(engine.sceneChangePending());
}
