/*
 * Builds small scenes in a test engine, advances them with steps(n) or asks raycast directly, and
 * compares transforms, velocities, hits and logged warnings with values worked out by hand. The
 * expected numbers rest on a fixed step of 0.02 s, so 50 steps are one second. Settings, forces
 * and moves made by code are mostly followed by a step before they are checked, because the
 * simulation picks them up there. The raycast tests run no step first, so a query has to see
 * colliders that were only just created and filled in.
 */
#include "tests/physics/PhysicsTestKit.h"
#include "tests/support/TestEngine.h"

#include <glm/geometric.hpp>

#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace {
using RigidBodyTest = PhysicsTestKit;
}

// With semi-implicit Euler the velocity is updated before the position, so after n steps the drop
// is g * 0.02² * n(n + 1) / 2. For n = 50 that is 9.81 * 0.0004 * 1275, about 5.003, which is
// where the factor 1.02 comes from; the exact integral would give 4.905.
TEST_F(RigidBodyTest, FallsUnderGravityUnlessToldNot) {
    SceneObject& falling = engine.createObject("Falling");
    falling.transform.setPosition({0, 100, 0});
    RigidBody& a = falling.add<RigidBody>();
    SceneObject& floating = engine.createObject("Floating");
    floating.transform.setPosition({5, 100, 0});
    floating.add<RigidBody>().useGravity = false;
    steps(50);
    EXPECT_NEAR(a.velocity.y, -9.81f, 1e-3f);
    EXPECT_NEAR(falling.transform.position().y, 100.0f - 0.5f * 9.81f * 1.02f, 0.05f); // semi-implicit Euler
    // Compared exactly, since a body without gravity or forces must not drift by even a rounding
    // error.
    EXPECT_EQ(floating.transform.position().y, 100.0f);
    // Switched on later, it starts to fall.
    floating.get<RigidBody>()->setUseGravity(true);
    steps(1);
    EXPECT_LT(floating.get<RigidBody>()->velocity.y, 0.0f);
}

TEST_F(RigidBodyTest, ForceActsDuringTheNextStepOnly) {
    SceneObject& o = engine.createObject("JetSki");
    RigidBody& b = o.add<RigidBody>();
    b.mass = 2.0f;
    b.useGravity = false;
    steps(1);
    b.addForce({0, 100, 0});
    b.addForce({0, 100, 0}); // forces add up
    steps(1);
    // The two forces sum to 200; divided by mass 2 and applied for one 0.02 s step, they give a
    // velocity of 2.
    EXPECT_NEAR(b.velocity.y, 200.0f / 2.0f * 0.02f, 1e-4f);
    steps(5);
    // The sum is cleared once it has been used. If it were kept, five more steps would bring the
    // velocity to 12; the unchanged 2 also shows that no damping applies by default.
    EXPECT_NEAR(b.velocity.y, 2.0f, 1e-4f);
}

TEST_F(RigidBodyTest, VelocityAndPlacementWrittenByCodeTakeEffectAtTheNextStep) {
    SceneObject& o = box("Boat", {0, 0, 0}, {1, 1, 1});
    RigidBody& b = glide(o, {0, 0, 0});
    b.velocity = {3, 0, 0};
    steps(50);
    EXPECT_NEAR(o.transform.position().x, 3.0f, 1e-3f);
    // Teleported by code, keeping its velocity.
    o.transform.setPosition({0, 7, 0});
    // One step at 3 units per second adds 0.06 to the new x of 0. Had the simulation kept its own
    // old position, x would be near 3.06 and y near 0.
    steps(1);
    EXPECT_NEAR(o.transform.position().x, 0.06f, 1e-4f);
    EXPECT_NEAR(o.transform.position().y, 7.0f, 1e-4f);
    b.stop();
    steps(1);
    EXPECT_EQ(b.velocity, glm::vec3(0.0f));
}

// A kinematic body takes its motion from the transform, and its velocity is derived from that
// motion, so the crate is pushed rather than overlapped.
TEST_F(RigidBodyTest, KinematicBodyFollowsCodeAndPushes) {
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    SceneObject& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate.add<RigidBody>();
    SceneObject& pusher = box("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
    RigidBody& k = pusher.add<RigidBody>();
    k.isKinematic = true;
    for (int i = 0; i < 50; ++i) {
        pusher.transform.translate({0.04f, 0, 0}); // 2 units per second
        steps(1);
    }
    // The velocity is the distance moved over the step time: 0.04 / 0.02 = 2.
    EXPECT_NEAR(k.velocity.x, 2.0f, 1e-3f);
    EXPECT_NEAR(pusher.transform.position().x, 0.0f, 1e-4f);
    // The pusher ends at x = 0 with its front face at 0.5, so a crate of half width 0.5 touching
    // it has its centre at about 1; 0.9 leaves room for contact tolerance.
    EXPECT_GT(crate.transform.position().x, 0.9f); // pushed ahead
    // Made dynamic again, it falls to the ground; made kinematic, it stays where it is.
    k.setKinematic(false);
    // Placed to the side, clear of the crate, so that the ground is what it lands on. The fall of
    // 2.5 units takes about 0.7 s of the 2 s given, and the box rests at its half height of 0.5.
    pusher.transform.setPosition({-5, 3, 0});
    steps(100);
    EXPECT_NEAR(pusher.transform.position().y, 0.5f, 0.05f);
    k.setKinematic(true);
    pusher.transform.setPosition({-5, 3, 0});
    steps(20);
    EXPECT_EQ(pusher.transform.position().y, 3.0f);
}

TEST_F(RigidBodyTest, CollidersBelowTheBodyMoveWithIt) {
    // A body whose only collider sits on a child half a unit below its origin rests with its origin 1
    // unit above the ground; a collider under a second body below belongs to that one instead.
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& cart = engine.createObject("Cart");
    cart.transform.setPosition({0, 3, 0});
    RigidBody& cartBody = cart.add<RigidBody>();
    box("Chassis", {0, -0.5f, 0}, {2, 1, 2}, false, &cart);
    SceneObject& trailer = engine.createObject("Trailer", &cart);
    trailer.transform.setLocalPosition({5, 0, 0});
    // This body sits below the cart's in the hierarchy, so the search for the owner of the Bed
    // collider ends here and does not go on up to the cart.
    RigidBody& trailerBody = trailer.add<RigidBody>();
    box("Bed", {0, -0.5f, 0}, {2, 1, 2}, false, &trailer);
    steps(150);
    // The chassis is 1 high and centred 0.5 below the origin, so its underside is 1 below the
    // origin.
    EXPECT_NEAR(cart.transform.position().y, 1.0f, 0.05f);
    EXPECT_EQ(cartBody.colliders().size(), 1u);
    EXPECT_EQ(trailerBody.colliders().size(), 1u);
    EXPECT_EQ(cartBody.colliders()[0]->object().name, "Chassis");
    EXPECT_EQ(cart.findChild("Chassis")->get<BoxCollider>()->attachedRigidBody(), &cartBody);
    // A loose box put on the cart by code becomes part of it and rides along; taken off, it stays.
    SceneObject& load = box("Load", {0, 2, 0}, {1, 1, 1});
    steps(1);
    // Neither the load nor a parent of it has a body, so its collider is static and hangs in the
    // air.
    EXPECT_EQ(load.get<BoxCollider>()->attachedRigidBody(), nullptr);
    load.setParent(&cart);
    // The change of parent is followed by a step before the collider's owner is checked, both here
    // and when the load is taken off again.
    steps(1);
    EXPECT_EQ(load.get<BoxCollider>()->attachedRigidBody(), &cartBody);
    EXPECT_EQ(cartBody.colliders().size(), 2u);
    cartBody.velocity = {1, 0, 0};
    steps(50);
    EXPECT_NEAR(load.transform.position().x, cart.transform.position().x, 1e-4f);
    EXPECT_GT(cart.transform.position().x, 0.05f); // it slid a little before friction held it
    load.setParent(nullptr);
    steps(1);
    EXPECT_EQ(load.get<BoxCollider>()->attachedRigidBody(), nullptr);
    EXPECT_EQ(cartBody.colliders().size(), 1u);
}

TEST_F(RigidBodyTest, MassBelowZeroIsRefusedAndWeighsOne) {
    SceneObject& o = engine.createObject("Odd");
    RigidBody& b = o.add<RigidBody>();
    b.mass = 0.0f;
    b.useGravity = false;
    steps(1);
    b.addForce({0, 50, 0});
    steps(1);
    // The force of 50 acts on a mass of 1 for 0.02 s, which gives 1. Dividing by the mass of 0 as
    // written would give no finite velocity.
    EXPECT_NEAR(b.velocity.y, 1.0f, 1e-4f);
    EXPECT_TRUE(logged("/Odd: RigidBody mass 0 refused"));
}

TEST_F(RigidBodyTest, SameRunTwiceGivesTheSameNumbers) {
    // Each run has an engine of its own, so the second cannot inherit bodies, contacts or random
    // state from the first. The random start velocities can only match if both engines begin with
    // the same random sequence.
    auto run = [](std::vector<float>& out) {
        TestEngine e;
        SceneObject& ground = e.createObject("Ground");
        ground.transform.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().size = {40, 1, 40};
        for (int i = 0; i < 8; ++i) {
            SceneObject& o = e.createObject("Crate");
            o.transform.setPosition({0.3f * i, 1.0f + 1.1f * i, 0.2f * (i % 3)});
            o.transform.setEulerAngles({10.0f * i, 20.0f * i, 0});
            o.add<BoxCollider>();
            o.add<RigidBody>().velocity = {e.random.range(-1.0f, 1.0f), 0, 0};
        }
        // A frame of 1/60 s is not a whole number of 0.02 s steps, so the comparison also covers
        // how frame time is shared out among steps.
        for (int f = 0; f < 200; ++f)
            e.runFrame(1.0f / 60.0f);
        std::vector<SceneObject*> all;
        e.activeScene().collectObjects(all);
        for (SceneObject* o : all)
            for (int k = 0; k < 3; ++k)
                out.push_back(o->transform.position()[k]);
    };
    std::vector<float> first, second;
    run(first);
    run(second);
    // Exact equality of the floats is intended: a tolerance would hide a small difference in order
    // or rounding that grows over a longer run.
    EXPECT_EQ(first, second);
}

TEST_F(RigidBodyTest, TerrainHeightFieldCarriesBodiesAtItsHeights) {
    // A 3 x 3 grid over 20 x 20 units with a peak of 4 in the middle; the ground starts at the origin.
    SceneObject& ground = engine.createObject("Beach");
    ground.tag = "Terrain";
    auto& t = ground.add<TerrainCollider>();
    // Only the columns are given; nine heights in rows of three make three rows. Heights are
    // fractions of size.y, so the 0.5 in the middle becomes 0.5 * 8 = 4, and samples lie 10 units
    // apart.
    t.columns = 3;
    t.heights = {0, 0, 0, 0, 0.5f, 0, 0, 0, 0};
    t.size = {20, 8, 20};
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({10, 50, 10}, {0, -1, 0}, 100, hit));
    EXPECT_NEAR(hit.point.y, 4.0f, 1e-3f);
    EXPECT_EQ(hit.object, &ground);
    ASSERT_TRUE(physics().raycast({15, 50, 10}, {0, -1, 0}, 100, hit));
    // Halfway between the peak of 4 and the edge at 0, the surface is interpolated to 2.
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    EXPECT_FALSE(physics().raycast({25, 50, 10}, {0, -1, 0}, 100, hit)); // off the grid
    SceneObject& ball = engine.createObject("Ball");
    ball.transform.setPosition({10, 10, 10});
    ball.add<SphereCollider>().radius = 0.5f;
    ball.add<RigidBody>();
    listen(ball);
    // The ball touches the peak after falling 5.5 units, at about step 53. Without a contact it
    // would be near y = 2.8 after 60 steps, so the height check below tells the two apart.
    steps(60);
    EXPECT_GT(ball.transform.position().y, 4.0f);
    EXPECT_EQ(journal.front(), "Ball contact Beach");
}

TEST_F(RigidBodyTest, BadTerrainAndMeshDataCollideAsNothingOrSkipWithAWarning) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> make;
        const char* warning;
    };
    const Case cases[] = {
        {"grid too small",
         [](SceneObject& o) {
             auto& t = o.add<TerrainCollider>();
             t.columns = 1;
             t.heights = {0, 0};
         },
         "TerrainCollider needs at least 2 x 2 samples, has 1 x 2"},
        {"file outside the content folder",
         [](SceneObject& o) { o.add<TerrainCollider>().heightsFile = "../../etc/passwd"; },
         "must be a path inside the content folder"},
        {"missing file", [](SceneObject& o) { o.add<TerrainCollider>().heightsFile = "terrain/none.png"; },
         "TerrainCollider cannot read content/terrain/none.png"},
        {"index past the vertices",
         [](SceneObject& o) {
             auto& m = o.add<MeshCollider>();
             m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             m.indices = {0, 1, 7};
         },
         "MeshCollider skipped 1 triangle(s) with indices outside its 3 vertices"},
    };
    // The log capture is emptied and the object destroyed for each case, so neither an earlier
    // warning nor an earlier collider can decide a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.log.clearCapture();
        SceneObject& o = engine.createObject("Bad");
        c.make(o);
        RaycastHit hit;
        // The ray passes through x = z = 0.2, inside the triangle the mesh would have with a valid
        // third index, so a miss means the triangle was really skipped.
        EXPECT_FALSE(physics().raycast({0.2f, 5, 0.2f}, {0, -1, 0}, 10, hit));
        EXPECT_TRUE(logged(c.warning));
        engine.destroy(o);
    }
}

TEST_F(RigidBodyTest, MeshColliderIsExactWhenStaticAndAHullOnABody) {
    // A single sloped triangle: a ray hits it at the slope's height; on a body it becomes a solid hull.
    SceneObject& ramp = engine.createObject("Ramp");
    auto& m = ramp.add<MeshCollider>();
    m.vertices = {{0, 0, 0}, {0, 0, 10}, {10, 5, 0}};
    m.indices = {0, 1, 2};
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({4, 10, 1}, {0, -1, 0}, 20, hit));
    // The slope rises 5 over 10 units of x and does not depend on z, so at x = 4 the height is 2.
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    EXPECT_EQ(hit.collider, &m);

    SceneObject& rock = box("Floor", {0, -0.5f, 30}, {10, 1, 10});
    (void)rock;
    // Dropped at z = 30, well away from the ramp, which ends at z = 10.
    SceneObject& pebble = engine.createObject("Pebble");
    pebble.transform.setPosition({0, 3, 30});
    // Eight cube corners and no indices: on a body the vertices alone define the solid. It rests
    // at its half height of 0.5.
    auto& hull = pebble.add<MeshCollider>();
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f})
                hull.vertices.push_back({x, y, z});
    pebble.add<RigidBody>();
    steps(150);
    EXPECT_NEAR(pebble.transform.position().y, 0.5f, 0.1f);
}

TEST_F(RigidBodyTest, RaycastPassesThroughTriggersAndAnIgnoredBody) {
    box("Zone", {0, 5, 0}, {4, 1, 4}, true);
    SceneObject& roof = box("Roof", {0, 3, 0}, {4, 1, 4});
    RigidBody& roofBody = roof.add<RigidBody>();
    roofBody.isKinematic = true;
    box("Ground", {0, -0.5f, 0}, {4, 1, 4});
    RaycastHit hit;
    // The direction has length 2 on purpose. The distance must still come out in world units, from
    // 10 down to the roof's top at 3.5, which is 6.5 and not 3.25. The trigger between them is not
    // reported.
    ASSERT_TRUE(physics().raycast({0, 10, 0}, {0, -2, 0}, 20, hit));
    EXPECT_EQ(hit.object, &roof);
    EXPECT_EQ(hit.body, &roof);
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    // Leaving out the roof's body lets the same ray go on to the ground's top at y = 0, still
    // within the range of 20.
    ASSERT_TRUE(physics().raycast({0, 10, 0}, {0, -1, 0}, 20, hit, &roofBody));
    EXPECT_EQ(hit.object->name, "Ground");
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
}
