/*
 * Holds two rigid bodies together with a Bullet hinge or cone-twist constraint. Enabling only
 * enters the joint in the PhysicsWorld; the constraint is made in beforeStep, once both bodies
 * have Bullet objects, and is checked again on each later call. Release undoes it when the joint
 * is disabled or destroyed, when a held body leaves, or when the bodies no longer match. The
 * measured frames outlive a release, so a joint remade between the same Bullet bodies keeps its
 * first alignment.
 */
#include "platform/physics/Joint.h"

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace {
constexpr float degrees = 3.14159265358979f / 180.0f;

// Stored as origin x, y, z and then quaternion x, y, z, w; loadFrame reads the same order.
void saveFrame(float (&out)[7], const btTransform& t) {
    const btVector3& o = t.getOrigin();
    const btQuaternion q = t.getRotation();
    const float values[7] = {o.x(), o.y(), o.z(), q.x(), q.y(), q.z(), q.w()};
    for (int i = 0; i < 7; ++i)
        out[i] = values[i];
}

btTransform loadFrame(const float (&in)[7]) {
    return btTransform(btQuaternion(in[3], in[4], in[5], in[6]), btVector3(in[0], in[1], in[2]));
}
} // namespace

// Anything but a string is read as empty text and so ends in the same error as an unknown name.
void FieldTraits<JointKind>::read(JointKind& v, const Json& j, FieldReader&) {
    const std::string text = j.is_string() ? j.get<std::string>() : std::string();
    if (text == "hinge")
        v = JointKind::Hinge;
    else if (text == "coneTwist")
        v = JointKind::ConeTwist;
    else
        throw FieldError("expected hinge or coneTwist, got " + j.dump());
}

void FieldTraits<JointKind>::write(const JointKind& v, Json& out) {
    out = v == JointKind::Hinge ? "hinge" : "coneTwist";
}

Joint::Joint() = default;

Joint::~Joint() {
    release();
    if (world_) world_->remove(*this);
}

void Joint::describe(Describer& d) {
    d.field("kind", kind);
    d.field("connectedBody", connectedBody);
    d.field("anchor", anchor);
    d.field("axis", axis);
    d.field("lowLimit", lowLimit);
    d.field("highLimit", highLimit);
    d.field("swingLimit1", swingLimit1);
    d.field("swingLimit2", swingLimit2);
    d.field("twistLimit", twistLimit);
}

void Joint::onEnable() {
    world_ = &engine().service<PhysicsWorld>();
    world_->add(*this);
}

void Joint::onDisable() {
    release();
    if (world_) world_->remove(*this);
    world_ = nullptr;
}

// Bullet's world keeps a plain pointer to the constraint, so it is removed there before being
// freed. Calling this with nothing held is harmless.
void Joint::release() {
    if (constraint_ && bullet_) bullet_->removeConstraint(constraint_.get());
    constraint_.reset();
    bullet_ = nullptr;
    heldA_.reset();
    heldB_.reset();
}

// A constraint refers to both Bullet bodies, so it has to go before either of them does.
void Joint::bodyLeaving(RigidBody& body) {
    if (constraint_ && (heldA_.get() == &body || heldB_.get() == &body)) release();
}

// In degrees; 0 for a cone twist or while no constraint exists.
float Joint::angle() const {
    if (auto* hinge = dynamic_cast<btHingeConstraint*>(constraint_.get()))
        return hinge->getHingeAngle() / degrees;
    return 0.0f;
}

void Joint::beforeStep(btDiscreteDynamicsWorld& world) {
    if (constraint_ && heldA_ && heldB_ && connectedBody == heldB_) {
        // Holding already (the usual case): only a change between kinematic and dynamic matters.
        btRigidBody* a = heldA_->bulletBody();
        btRigidBody* b = heldB_->bulletBody();
        if (a && b) {
            // With neither side dynamic the solver has nothing to move, so the constraint is
            // switched off but kept, and comes back on when one side turns dynamic.
            const bool rests = a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject();
            if (constraint_->isEnabled() == rests) constraint_->setEnabled(!rests);
            return;
        }
    }
    // Reached when nothing is held, when connectedBody has changed, or when a held body has no
    // Bullet object.
    RigidBody* own = object().get<RigidBody>();
    RigidBody* other = connectedBody.get();
    btRigidBody* a = own ? own->bulletBody() : nullptr;
    // A joint connected to its own body counts as having no other side, so no constraint is made.
    btRigidBody* b = other && other != own ? other->bulletBody() : nullptr;
    if (constraint_ && (heldA_.get() != own || heldB_.get() != other || !a || !b)) release();
    if (!a || !b) return;

    if (!constraint_) {
        // Frames are measured anew only when either Bullet body differs from the one they were
        // taken for. Measuring on every rebuild would take whatever pose the bodies had drifted
        // into as the new rest pose.
        if (!framesMade_ || framesFor_[0] != a || framesFor_[1] != b) {
            // The joint's frame in the world now: at the anchor, its main axis (X for a cone twist, Z for a
            // hinge) along `axis`.
            const Transform& t = object().transform;
            const glm::vec3 main = kind == JointKind::Hinge ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
            const float length = glm::length(axis);
            // A zero axis cannot be normalised, so X stands in for it.
            const glm::vec3 along = length > 0.0f ? axis / length : glm::vec3(1, 0, 0);
            const glm::quat turn = t.rotation() * glm::rotation(main, along);
            const btTransform frame = toBt(t.position() + t.rotation() * anchor, turn);
            // The same world frame is expressed in each body's own space: with no rotation, a body
            // at x = 2 and an anchor at x = 5 store 3.
            saveFrame(frames_[0], a->getWorldTransform().inverse() * frame);
            saveFrame(frames_[1], b->getWorldTransform().inverse() * frame);
            framesFor_[0] = a;
            framesFor_[1] = b;
            framesMade_ = true;
        }
        const btTransform inA = loadFrame(frames_[0]), inB = loadFrame(frames_[1]);
        if (kind == JointKind::Hinge) {
            auto hinge = std::make_unique<btHingeConstraint>(*a, *b, inA, inB);
            // Bullet wants radians: a limit of 90 becomes about 1.571. Limits are read only while
            // the constraint is being made.
            hinge->setLimit(lowLimit * degrees, highLimit * degrees);
            constraint_ = std::move(hinge);
        } else {
            auto cone = std::make_unique<btConeTwistConstraint>(*a, *b, inA, inB);
            cone->setLimit(swingLimit1 * degrees, swingLimit2 * degrees, twistLimit * degrees);
            constraint_ = std::move(cone);
        }
        // The true turns off collisions between the two joined bodies.
        world.addConstraint(constraint_.get(), true);
        bullet_ = &world;
        heldA_ = Ref<RigidBody>(own);
        heldB_ = Ref<RigidBody>(other);
        // A sleeping body would not respond to the new constraint, so both are woken.
        a->activate(true);
        b->activate(true);
    }
    constraint_->setEnabled(!(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()));
}
