/*
 * Tests the behaviours around a mission (car damage, the opening animation, crowd members,
 * ragdolls and hidden weapons) with objects made in code or from prefabs. Contacts are made by
 * hand and passed to onContact, either directly or through a probe that delivers them inside a
 * frame. Several tests leave references empty on purpose and count the warnings in the engine's
 * log, where a repeated fault may show up only once. Time passes only through frame(), in steps of
 * a sixtieth of a second.
 */
#include "flow/GameMenuManager.h"
#include "flow/GamePlayControl.h"
#include "missions/AnimationControl.h"
#include "missions/CarHealthManager.h"
#include "missions/CrowdController.h"
#include "missions/HiderInTime.h"
#include "missions/RagdollScript.h"
#include "missions/WeaponHide.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Contact.h"
#include "platform/scene/SceneManager.h"

#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

/** Hands a contact to a behaviour during its frame, `times` times, as the physics world would. */
struct ContactProbe : Behaviour {
    // A Ref and not a plain pointer, because the target may be destroyed by the contact it is
    // given; it is tested before each delivery.
    Ref<Behaviour> target;
    Contact contact;
    int times = 0;
    // Counts down to 0, so the probe is quiet until a test sets times again.
    void onFrame() override {
        for (; times > 0; --times)
            if (target) target->onContact(contact);
    }
};

struct MissionScenesTest : ::testing::Test {
    TestEngine engine;

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(1.0f / 60.0f);
    }
    // Adds 1 for each line that is a warning and contains the fragment, so repeated lines count
    // again.
    int warnings(const std::string& fragment) const {
        int n = 0;
        for (const LogLine& l : engine.log.lines())
            n += l.level == LogLine::Level::Warning && l.text.find(fragment) != std::string::npos;
        return n;
    }
    /** A contact with `other` as the other side (a static collider there), approaching at `velocity`. */
    static Contact contactWith(SceneObject& other, const glm::vec3& velocity = {0, 0, 0}) {
        // otherBody is left as it is; a test that needs the body's object to differ from the
        // collider's sets it afterwards.
        Contact c;
        c.otherObject = &other;
        c.other = other.get<Collider>();
        c.relativeVelocity = velocity;
        return c;
    }
};

// From speed 8 up the table follows 5 + maxDamage * (speed - 8) / 8, truncated and kept within 0
// to 100. Speed 16 with 10 gives 5 + 10 = 15, and 9 with 3 gives 5.375, so 5. Below 8 the cost is
// 0. Infinity times a scale of 0 is not a number and costs 0, as does a negative scale: 20 with
// -50 gives -70.
TEST(CarHealthManagerDamage, FollowsTheHitLawAndStaysWithinAWholeBar) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float speed;
        int maxDamage;
        int damage;
    };
    const Case cases[] = {
        {8.0f, 10, 5},      {8.0f, 0, 5},   {8.0f, 100000, 5}, // exactly 8 costs 5 whatever the scale
        {16.0f, 10, 15},    {7.9f, 10, 0},  {12.0f, 10, 10},   {9.0f, 3, 5}, // 5.375 truncated
        {500.0f, 10, 100},  {inf, 10, 100}, {nan, 10, 0},                    // a spike or a broken velocity
        {1e30f, 1000, 100}, {inf, 0, 0},    {20.0f, -50, 0},                 // health never rises
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarHealthManager::damageFor(c.speed, c.maxDamage), c.damage)
            << c.speed << " " << c.maxDamage;
}

TEST_F(MissionScenesTest, DamageCountsOnlyHardHitsByEnemiesAndWarnsOnceWithoutABar) {
    SceneObject& car = engine.createObject("Car");
    auto& health = car.add<CarHealthManager>();
    health.maxDamage = 10;
    SceneObject& enemy = engine.createObject("Truck");
    enemy.tag = "Enemy";
    SceneObject& part = engine.createObject("Bumper", &enemy); // the root's tag counts
    SceneObject& rock = engine.createObject("Rock");
    frame();
    // Speed 30 would cost far more than 5, but the rock is no enemy, so health remains whole.
    health.onContact(contactWith(rock, {0, 0, 30}));
    EXPECT_EQ(health.health, 100);
    // Speed 16 costs 15 with maxDamage 10: 100 falls to 85 here and to 70 with the second valid
    // hit.
    health.onContact(contactWith(part, {0, 0, 16}));
    EXPECT_EQ(health.health, 85);
    health.onContact(contactWith(enemy, {0, std::numeric_limits<float>::quiet_NaN(), 0}));
    EXPECT_EQ(health.health, 85);
    health.onContact(contactWith(enemy, {0, 0, 16}));
    EXPECT_EQ(health.health, 70);
    // Two hits took health while no bar was set, yet only one warning may appear.
    EXPECT_EQ(warnings("no healthBar"), 1);
}

TEST_F(MissionScenesTest, AnimationControlSkipsEveryMissingReferenceWithOneWarningEach) {
    // Set by hand so that the false expected later shows that the calls below ended the animation
    // state.
    GamePlayControl::animPlaying(engine) = true;
    SceneObject& o = engine.createObject("Opening");
    auto& control = o.add<AnimationControl>();
    SceneObject& camera = engine.createObject("PlayCamera");
    // The only reference given. The first frame hides it, and the calls below must still show it
    // although the others are missing.
    control.Camera2 = camera;
    frame();
    EXPECT_FALSE(camera.activeSelf());
    control.FinishAnimation();
    control.valetMissionFunction();
    // Called twice so that a warning given on each call would be counted as 2.
    control.valetMissionFunction();
    EXPECT_TRUE(camera.activeSelf());
    EXPECT_FALSE(GamePlayControl::animPlaying(engine));
    // The semicolon in the fragment ends the name, so a longer name that starts the same way does
    // not match.
    for (const char* name : {"Camera1", "trafficCar", "OriginalCar", "valetObject", "gameMenuManager"})
        EXPECT_EQ(warnings(std::string("no ") + name + ";"), 1) << name;
    EXPECT_EQ(warnings("no Camera2"), 0);

    // A switcher object without a GameMenuManager is skipped the same way.
    control.gameMenuManager = engine.createObject("NotASwitcher");
    control.FinishAnimation();
    control.FinishAnimation();
    EXPECT_EQ(warnings("no GameMenuManager on gameMenuManager"), 1);
}

TEST_F(MissionScenesTest, CrowdMemberIsReplacedOnceAndOnlyByThePlayer) {
    std::string error;
    SceneObject* ragdoll =
        engine.service<SceneManager>().loadTemplate("prefabs/missions/Ragdoll.json", &error);
    ASSERT_NE(ragdoll, nullptr) << error;
    SceneObject& member = engine.createObject("Member");
    member.transform.setPosition({3, 0, 7});
    auto& crowd = member.add<CrowdController>();
    // An idle member expects an animator; this one has none, which gives the warning checked
    // below.
    crowd.myCrowd = Crowdtype::idle;
    crowd.myRagd = *ragdoll;
    SceneObject& player = engine.createObject("Car");
    player.tag = "Player";
    SceneObject& playerPart = engine.createObject("Body", &player);
    playerPart.tag = "Player";
    SceneObject& walker = engine.createObject("Walker");
    frame();
    EXPECT_EQ(warnings("no anim"), 1); // an idle member without an animator

    auto& probe = engine.createObject("Physics").add<ContactProbe>();
    probe.target = crowd;
    probe.contact = contactWith(walker);
    probe.times = 1;
    frame();
    // Still true, so the walker's contact did not use up the one replacement.
    EXPECT_TRUE(crowd.oneTime);
    // The other body's object decides: a collider on a "Player" body counts however its own object is tagged.
    playerPart.tag = "Untagged";
    probe.contact = contactWith(playerPart);
    probe.contact.otherBody = &player;
    probe.times = 2; // two contacts of one hit in the same frame
    // The plain reference crowd is left dangling once the member is destroyed, so the Ref is what
    // can still be asked.
    Ref<CrowdController> alive(crowd);
    frame();
    EXPECT_FALSE(alive); // destroyed at the end of that frame
    frame();
    std::vector<RagdollScript*> copies;
    engine.findAll(copies);
    // Two contacts arrived before the member was gone, so a second copy would appear here if the
    // first had not used up the replacement.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NEAR(glm::length(copies[0]->transform().position() - glm::vec3(3, 0, 7)), 0.0f, 1e-4f);
    EXPECT_EQ(engine.findActiveByName("Member"), nullptr);
}

TEST_F(MissionScenesTest, DancersAndBenchSittersDrawTheirPosesFromTheWholeRange) {
    // Over many members every dance (0, 1, 2) and both bench poses (0, 1) turn up, and nothing else.
    std::string error;
    SceneObject* dancer =
        engine.service<SceneManager>().loadTemplate("prefabs/missions/CrowdDancer.json", &error);
    SceneObject* sitter =
        engine.service<SceneManager>().loadTemplate("prefabs/missions/CrowdBench.json", &error);
    ASSERT_TRUE(dancer && sitter) << error;
    std::vector<Animator*> dancers, sitters;
    // With even, independent draws, the chance that one of three dances is missing among 40
    // members is about 3 * (2/3)^40, some 3 in 10 million, so a failure hardly comes from luck.
    for (int i = 0; i < 40; ++i) {
        dancers.push_back(
            engine.instantiate(*dancer, {i * 3.0f, 0, 0}, glm::quat(1, 0, 0, 0)).get<Animator>());
        sitters.push_back(
            engine.instantiate(*sitter, {i * 3.0f, 0, 9}, glm::quat(1, 0, 0, 0)).get<Animator>());
    }
    frame();
    int dances[3] = {0, 0, 0}, poses[2] = {0, 0};
    for (Animator* a : dancers) {
        EXPECT_TRUE(a->getBool("DancingBool"));
        const float d = a->getFloat("Dancing");
        // Small whole numbers are exact in a float, so == is fine. The test must stop on another
        // value, because it becomes an array index on the next line.
        ASSERT_TRUE(d == 0.0f || d == 1.0f || d == 2.0f) << d;
        ++dances[static_cast<int>(d)];
    }
    for (Animator* a : sitters) {
        const float p = a->getFloat("Bench");
        ASSERT_TRUE(p == 0.0f || p == 1.0f) << p;
        ++poses[static_cast<int>(p)];
    }
    for (int n : dances)
        EXPECT_GT(n, 0);
    for (int n : poses)
        EXPECT_GT(n, 0);
}

TEST_F(MissionScenesTest, RagdollFreezesOnlyItsActiveBodies) {
    std::string error;
    SceneObject* ragdoll =
        engine.service<SceneManager>().loadTemplate("prefabs/missions/Ragdoll.json", &error);
    ASSERT_NE(ragdoll, nullptr) << error;
    SceneObject& copy = engine.instantiate(*ragdoll, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    SceneObject* arm = copy.findChild("LowerArmL");
    ASSERT_NE(arm, nullptr);
    // Switched off before the first frame, so the script does not take this body into its list.
    arm->setActive(false);
    // 59 frames last about 0.98 seconds and the three below bring it to about 1.03, so the freeze
    // has to fall around one second.
    frame(59);
    std::vector<RigidBody*> bodies;
    // The true includes inactive objects: 11 bodies here with the arm, against 10 in the script's
    // own list.
    copy.getAllInChildren<RigidBody>(bodies, true);
    ASSERT_EQ(bodies.size(), 11u);
    for (RigidBody* b : bodies)
        EXPECT_FALSE(b->isKinematic);
    frame(3);
    auto* script = copy.get<RagdollScript>();
    EXPECT_EQ(script->rigidBodies.size(), 10u);
    // Expects true for each body but the arm's, which must remain free.
    for (RigidBody* b : bodies)
        EXPECT_EQ(b->isKinematic, &b->object() != arm) << b->object().name;
}

TEST_F(MissionScenesTest, WeaponHideAndHiderInTimeWithoutTheirPartsDoNothingHarmful) {
    SceneObject& o = engine.createObject("Flag");
    auto& follower = o.add<WeaponHide>();
    auto& hider = o.add<HiderInTime>();
    frame(2);
    EXPECT_EQ(warnings("WeaponHide: no animator"), 1);
    hider.hide(0.1f);
    // After ten frames, about 0.17 seconds, turned is still false, so the restore() call below is
    // what sets it.
    frame(10);
    EXPECT_FALSE(follower.turned);
    hider.restore();
    EXPECT_TRUE(follower.turned);
}

} // namespace
