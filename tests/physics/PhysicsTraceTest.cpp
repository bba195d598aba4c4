// The physics world's own Bullet world (LevelDynamicsWorld: walks only the objects that are not static
// solids) against Bullet's stock btDiscreteDynamicsWorld: the same drives give the same trace, bit for bit.
// And one trace of a fixture built here, pinned by its hash, so that a change of Bullet, of the order of
// the walks or of the physics world's own steps shows up as one failing line.
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "game/Playtest.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/replay/TraceHash.h"
#include "tests/support/TestEngine.h"

namespace {

/** The run's trace hash (FNV-1a) with the values of a body folded in, bit for bit. */
void add(TraceHash& h, float f) {
    h.addBytes(&f, sizeof f);
}
void add(TraceHash& h, const glm::vec3& v) {
    add(h, v.x);
    add(h, v.y);
    add(h, v.z);
}
void add(TraceHash& h, const glm::quat& q) {
    add(h, q.w);
    add(h, q.x);
    add(h, q.y);
    add(h, q.z);
}

/**
 * At every physics step, before the step runs: the placement and velocities of every rigid body of the
 * world, in scene order, as one hash per step, and the first body's position for a readable report.
 */
struct PhysicsTrace : Behaviour {
    std::vector<std::uint64_t>* steps = nullptr;
    std::vector<glm::vec3>* lead = nullptr;
    std::vector<RigidBody*> bodies;

    void onPhysicsStep() override {
        bodies.clear();
        engine().findAll(bodies);
        TraceHash h;
        for (RigidBody* b : bodies) {
            const Transform& t = b->object().transform;
            add(h, t.position());
            add(h, t.rotation());
            add(h, b->velocity);
            add(h, b->angularVelocity);
        }
        steps->push_back(h.value());
        lead->push_back(bodies.empty() ? glm::vec3(0.0f) : bodies.front()->object().transform.position());
    }
};

struct Trace {
    std::vector<std::uint64_t> steps;
    std::vector<glm::vec3> lead;

    std::uint64_t hash() const {
        TraceHash h;
        h.addBytes(steps.data(), steps.size() * sizeof(std::uint64_t));
        return h.value();
    }
};

/** Where two traces part, or empty when they are the same. */
std::string firstDifference(const Trace& ours, const Trace& stock) {
    const std::size_t n = std::min(ours.steps.size(), stock.steps.size());
    for (std::size_t i = 0; i < n; ++i)
        if (ours.steps[i] != stock.steps[i]) {
            const glm::vec3 a = ours.lead[i], b = stock.lead[i];
            return fmt::format(
                "step {} of {}: first body at ({:.9g}, {:.9g}, {:.9g}) against ({:.9g}, {:.9g}, {:.9g})", i,
                n, a.x, a.y, a.z, b.x, b.y, b.z);
        }
    if (ours.steps.size() != stock.steps.size())
        return fmt::format("{} steps against {}", ours.steps.size(), stock.steps.size());
    return "";
}

/** The first line where two texts differ, both versions, or empty when they are the same. */
std::string firstLineApart(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string l1, l2;
    for (int line = 1;; ++line) {
        const bool more1 = static_cast<bool>(std::getline(x, l1)),
                   more2 = static_cast<bool>(std::getline(y, l2));
        if (!more1 && !more2) return "";
        if (!more1 || !more2 || l1 != l2)
            return fmt::format("line {}: \"{}\" against \"{}\"", line, more1 ? l1 : "", more2 ? l2 : "");
    }
}

void attachTrace(Engine& engine, Trace& trace) {
    SceneObject& o = engine.createObject("PhysicsTrace");
    engine.keepAcrossScenes(o);
    PhysicsTrace& t = o.add<PhysicsTrace>();
    t.steps = &trace.steps;
    t.lead = &trace.lead;
}

struct LevelDrive {
    Trace trace;
    PlaytestResult result;
    std::string journey; // the playtest's own trace: where the vehicle is twice a second
};

/** Level `index` played by the playtest's autopilot, on our Bullet world or on the stock one. */
LevelDrive driveLevel(int index, bool stock) {
    LevelDrive drive;
    std::ostringstream journey;
    PlaytestOptions options;
    options.trace = &journey;
    options.makeEngine = [&drive, stock] {
        auto engine = std::make_unique<TestEngine>();
        if (stock) {
            EXPECT_TRUE(engine->service<PhysicsWorld>().useStockBulletWorld());
        }
        attachTrace(*engine, drive.trace);
        return engine;
    };
    drive.result = playtestLevel(options, index);
    drive.journey = journey.str();
    return drive;
}

} // namespace

TEST(PhysicsTraceTest, ScriptedDrivesOnLevelsTraceTheSameOnTheStockBulletWorld) {
    // Road and water levels, timed and untimed, from each part of the build list.
    for (int level : {1, 5, 12, 19, 26, 33, 40, 42}) {
        SCOPED_TRACE(fmt::format("Level{}", level));
        const LevelDrive ours = driveLevel(level, false);
        const LevelDrive stock = driveLevel(level, true);
        ASSERT_TRUE(ours.result.loaded) << ours.result.failure;
        EXPECT_GT(ours.trace.steps.size(), 200u) << "the drive hardly ran";
        EXPECT_EQ(firstDifference(ours.trace, stock.trace), "");
        EXPECT_EQ(firstLineApart(ours.journey, stock.journey), "");
        EXPECT_EQ(ours.result.cleared, stock.result.cleared);
        EXPECT_EQ(ours.result.failure, stock.result.failure);
        EXPECT_EQ(ours.result.timeUsed, stock.result.timeUsed);
        EXPECT_EQ(ours.result.frames, stock.result.frames);
        EXPECT_EQ(ours.result.goals, stock.result.goals);
    }
}

namespace {

/**
 * A small world of its own, independent of the game's content and of the vehicle's tuning: ground and a
 * ramp, 60 static crates, a box pushed round a course by scripted forces through two trigger gates, a stack
 * that it knocks over, a ball rolling down the ramp, a kinematic lift moved by code, and a two-link
 * pendulum on hinges. Bodies come to rest and fall asleep, and are woken again.
 */
struct PinnedWorld {
    TestEngine engine;
    Trace trace;
    int gateEnters = 0;

    struct Pusher : Behaviour {
        RigidBody* body = nullptr;
        int step = 0;
        void onPhysicsStep() override {
            const float t = 0.02f * static_cast<float>(step++);
            // Out along +x, round, and back through the stack; a pause lets things fall asleep.
            if (t < 3.0f)
                body->addForce({40.0f, 0.0f, 0.0f});
            else if (t < 5.0f)
                body->addForce({-10.0f, 0.0f, 30.0f});
            else if (t < 8.0f)
                body->addForce({-40.0f, 0.0f, -8.0f});
        }
    };
    struct Gate : Behaviour {
        int* enters = nullptr;
        void onTriggerEnter(Collider&) override { ++*enters; }
    };
    struct Lift : Behaviour {
        float t = 0.0f;
        void onPhysicsStep() override {
            t += 0.02f;
            transform().setPosition({-6.0f, 0.5f + 1.5f * std::sin(t), 6.0f});
        }
    };

    SceneObject& box(const std::string& name, const glm::vec3& at, const glm::vec3& size, float mass) {
        SceneObject& o = engine.createObject(name);
        o.transform.setPosition(at);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.friction = 0.5f;
        if (mass > 0.0f) {
            auto& b = o.add<RigidBody>();
            b.mass = mass;
            b.angularDrag = 0.05f;
        }
        return o;
    }

    explicit PinnedWorld(bool stock) {
        engine.log.setConsole(false);
        if (stock) {
            EXPECT_TRUE(engine.service<PhysicsWorld>().useStockBulletWorld());
        }
        engine.service<PhysicsWorld>().setGravity({0.0f, -9.81f, 0.0f});
        box("Ground", {0, -0.5f, 0}, {80, 1, 80}, 0.0f);
        SceneObject& ramp = box("Ramp", {12, 1.0f, -8}, {8, 0.4f, 4}, 0.0f);
        ramp.transform.setEulerAngles({0, 0, 20});
        for (int i = 0; i < 60; ++i)
            box(fmt::format("Crate{}", i),
                {-30.0f + 4.0f * static_cast<float>(i % 15), 0.5f,
                 -30.0f - 4.0f * static_cast<float>(i / 15)},
                {1, 1, 1}, 0.0f);

        SceneObject& pushed = box("Pushed", {0, 0.5f, 0}, {1, 1, 2}, 10.0f);
        pushed.add<Pusher>().body = pushed.get<RigidBody>();
        for (int i = 0; i < 2; ++i) {
            SceneObject& gate =
                box(fmt::format("Gate{}", i), {6.0f + 8.0f * static_cast<float>(i), 1, 0}, {2, 2, 6}, 0.0f);
            gate.get<BoxCollider>()->isTrigger = true;
            gate.add<Gate>().enters = &gateEnters;
        }
        for (int i = 0; i < 4; ++i)
            box(fmt::format("Stack{}", i), {4.0f, 0.5f + 1.0f * static_cast<float>(i), 6.0f}, {1, 1, 1},
                2.0f);

        SceneObject& ball = engine.createObject("Ball");
        ball.transform.setPosition({15, 4, -8});
        ball.add<SphereCollider>().radius = 0.4f;
        ball.add<RigidBody>().mass = 1.5f;

        SceneObject& lift = box("Lift", {-6, 0.5f, 6}, {3, 0.3f, 3}, 5.0f);
        lift.get<RigidBody>()->isKinematic = true;
        lift.add<Lift>();
        box("Rider", {-6, 1.5f, 6}, {0.8f, 0.8f, 0.8f}, 1.0f);

        SceneObject& post = box("Post", {0, 6, -6}, {0.3f, 0.3f, 0.3f}, 1.0f);
        post.get<RigidBody>()->isKinematic = true;
        SceneObject* above = &post;
        for (int i = 0; i < 2; ++i) {
            SceneObject& link = box(fmt::format("Link{}", i), {1.0f + 2.0f * static_cast<float>(i), 6, -6},
                                    {2, 0.2f, 0.2f}, 1.0f);
            auto& j = link.add<Joint>();
            j.kind = JointKind::Hinge;
            j.connectedBody = Ref<RigidBody>(above->get<RigidBody>());
            j.anchor = {-1, 0, 0};
            j.axis = {0, 0, 1};
            j.lowLimit = -120.0f;
            j.highLimit = 120.0f;
            above = &link;
        }
        attachTrace(engine, trace);
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i)
            engine.runFrame(0.02f);
    }
};

// The hash of the pinned trace below. A change of it means that the same bodies, forces and steps no longer
// give the same motion: a new Bullet, a change of the order of the walks, or of the physics world's steps.
// When that is meant, take the new value from the failure message.
constexpr std::uint64_t pinnedTraceHash = 0xef413cd26020ac44ull;

} // namespace

TEST(PhysicsTraceTest, APinnedWorldKeepsItsTraceHashAndTracesTheSameOnTheStockBulletWorld) {
    PinnedWorld ours(false);
    PinnedWorld stock(true);
    ours.run(900);
    stock.run(900);
    ASSERT_EQ(ours.trace.steps.size(), 900u);
    EXPECT_GT(ours.gateEnters, 0) << "the pushed box never drove through a gate";
    std::size_t asleep = 0;
    std::vector<RigidBody*> bodies;
    ours.engine.findAll(bodies);
    for (RigidBody* b : bodies)
        asleep += b->isSleeping();
    EXPECT_GT(asleep, 0u) << "nothing fell asleep, so the sleeping paths went untested";

    EXPECT_EQ(firstDifference(ours.trace, stock.trace), "");
    EXPECT_EQ(ours.gateEnters, stock.gateEnters);
    EXPECT_EQ(ours.trace.hash(), pinnedTraceHash)
        << fmt::format("the pinned physics trace now hashes to 0x{:016x}", ours.trace.hash());
}
