/*
 * Runs a car as a btRaycastVehicle, built on a physics step once the chassis has a Bullet body and
 * rebuilt when that body changes. Each step reads the speeds, sums the sources' inputs, lets the
 * DriveTap change the sum, turns it into steering, engine and brake values per wheel and has
 * Bullet apply them; holdBack then works against the motion that remains. The speeds must be read
 * before driving, since the steering limit and the engine's fade near top speed depend on them.
 * Frames refresh the speeds, place the wheel objects and set the engine pitch.
 */
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/DriveTap.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SolidRayCallback.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace {

/** Wheel rays: the first solid thing below the hub that is not the car itself (triggers don't carry cars). */
struct ChassisRaycaster : btVehicleRaycaster {
    // Keeps references only, so the world and the chassis must outlive it; ensureVehicle makes a
    // new one for a new chassis body.
    ChassisRaycaster(btCollisionWorld& world, const btRigidBody& chassis)
        : world_(world), chassis_(chassis) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        SolidRayCallback cb(from, to, &chassis_);
        world_.rayTest(from, to, cb);
        // A null result tells Bullet that the wheel is in the air. Anything that is not a rigid
        // body gives null as well, so it carries no wheel.
        if (!cb.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
        if (!body) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

    btCollisionWorld& world_;
    const btRigidBody& chassis_;
};

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void VehicleTuning::describe(Describer& d) {
    d.field("engineForce", engineForce);
    d.field("reverseForce", reverseForce);
    d.field("brakeForce", brakeForce);
    d.field("handbrakeForce", handbrakeForce);
    d.field("rollingBrakeForce", rollingBrakeForce);
    d.field("engineBrakeForce", engineBrakeForce);
    d.field("rollingResistance", rollingResistance);
    d.field("restHoldSpeed", restHoldSpeed);
    d.field("topSpeed", topSpeed);
    d.field("reverseTopSpeed", reverseTopSpeed);
    d.field("maxSteerAngle", maxSteerAngle);
    d.field("highSpeedSteerAngle", highSpeedSteerAngle);
    d.field("steerSpeed", steerSpeed);
    d.field("wheelRadius", wheelRadius);
    d.field("suspensionRestLength", suspensionRestLength);
    d.field("suspensionStiffness", suspensionStiffness);
    d.field("suspensionCompression", suspensionCompression);
    d.field("suspensionDamping", suspensionDamping);
    d.field("maxSuspensionTravelCm", maxSuspensionTravelCm);
    d.field("maxSuspensionForce", maxSuspensionForce);
    d.field("frictionSlip", frictionSlip);
    d.field("rollInfluence", rollInfluence);
}

void VehicleWheel::describe(Describer& d) {
    d.field("wheel", wheel);
    d.field("steered", steered);
    d.field("driven", driven);
    d.field("handbrake", handbrake);
}

VehicleController::VehicleController() = default;
// Defined here because the header only forward-declares the two Bullet types, and unique_ptr needs
// them complete to delete them.
VehicleController::~VehicleController() = default;

void VehicleController::describe(Describer& d) {
    d.field("tuning", tuning);
    d.field("wheels", wheels);
    d.field("engineSound", engineSound);
    d.field("idlePitch", idlePitch);
    d.field("topPitch", topPitch);
    d.field("switchedOn", switchedOn_);
    d.field("currentSpeed", currentSpeed_);
    d.operation("setSwitchedOn", &VehicleController::setSwitchedOn);
}

void VehicleController::onCreate() {
    body_ = object().get<RigidBody>();
}

// The next physics step builds the vehicle again; the hubs, the sources and the steering angle are
// kept meanwhile.
void VehicleController::onDisable() {
    dropVehicle();
}

void VehicleController::setSwitchedOn(bool on) {
    switchedOn_ = on;
}

// Each live source has one entry, which a new input overwrites, so a source may call this at every
// step without being counted twice.
void VehicleController::setInput(const Behaviour& source, const VehicleInput& input) {
    for (Source& s : sources_)
        if (s.owner.get() == &source) {
            s.input = input;
            return;
        }
    sources_.push_back(Source{Ref<Behaviour>(const_cast<Behaviour*>(&source)), input});
}

void VehicleController::clearInput(const Behaviour& source) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [&](const Source& s) { return !s.owner || s.owner.get() == &source; }),
                   sources_.end());
}

// Drops the sources whose owner is gone, then adds up the rest. Only the totals are clamped, so
// opposing sources cancel: steer 1 and -0.4 give 0.6, while 0.8 and 0.8 give 1.
VehicleInput VehicleController::summedInput() {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](const Source& s) { return !s.owner; }),
                   sources_.end());
    VehicleInput sum;
    for (const Source& s : sources_) {
        // A source that is switched off no longer drives, whatever it said last.
        if (!s.owner->isActiveAndEnabled()) continue;
        sum.steer += s.input.steer;
        sum.throttle += s.input.throttle;
        sum.brake += s.input.brake;
        sum.handbrake = sum.handbrake || s.input.handbrake;
    }
    sum.steer = std::clamp(sum.steer, -1.0f, 1.0f);
    sum.throttle = std::clamp(sum.throttle, -1.0f, 1.0f);
    sum.brake = clamp01(sum.brake);
    return sum;
}

// Blends linearly by total speed, not forward speed: with the default tuning, 45 of 90 km/h gives
// 35 - 27 * 0.5 = 21.5 degrees. A top speed of 0 leaves the full lock.
float VehicleController::steerLimit() const {
    const float t = tuning.topSpeed > 0.0f ? clamp01(currentSpeed_ / tuning.topSpeed) : 0.0f;
    return tuning.maxSteerAngle + (tuning.highSpeedSteerAngle - tuning.maxSteerAngle) * t;
}

void VehicleController::dropVehicle() {
    // The vehicle holds a plain pointer to the raycaster, so it goes first.
    vehicle_.reset();
    raycaster_.reset();
}

// Returns true only when vehicle_ stands on the current Bullet body, which drive and updateVehicle
// rely on. The suspension, wheel and friction tuning is copied in here, so a later change to it
// shows only after a rebuild; the forces and steering values are read at every step.
bool VehicleController::ensureVehicle() {
    RigidBody* rb = body_.get();
    if (!rb) {
        rb = object().get<RigidBody>();
        body_ = rb;
    }
    btRigidBody* chassis = rb ? rb->bulletBody() : nullptr;
    if (!chassis) {
        dropVehicle();
        return false;
    }
    if (vehicle_ && vehicle_->getRigidBody() == chassis) return true;

    // Bullet does not move a sleeping body, and an impulse alone does not wake it, so a parked car
    // would ignore the gas.
    rb->setNeverSleep(true);
    raycaster_ = std::make_unique<ChassisRaycaster>(engine().service<PhysicsWorld>().bulletWorld(), *chassis);
    btRaycastVehicle::btVehicleTuning bt;
    bt.m_suspensionStiffness = tuning.suspensionStiffness;
    bt.m_suspensionCompression = tuning.suspensionCompression;
    bt.m_suspensionDamping = tuning.suspensionDamping;
    bt.m_maxSuspensionTravelCm = tuning.maxSuspensionTravelCm;
    bt.m_frictionSlip = tuning.frictionSlip;
    bt.m_maxSuspensionForce = tuning.maxSuspensionForce;
    vehicle_ = std::make_unique<btRaycastVehicle>(bt, chassis, raycaster_.get());
    // Right, up and forward are the x, y and z axes; holdBack reads the same columns of the
    // chassis' basis.
    vehicle_->setCoordinateSystem(0, 1, 2);
    if (hubs_.size() != wheels.size()) {
        // Where the prefab put the wheels, in the chassis' frame; kept, since the wheels move once driven.
        const btTransform toChassis = chassis->getCenterOfMassTransform().inverse();
        hubs_.clear();
        int missing = 0;
        for (const VehicleWheel& w : wheels) {
            // A wheel without its object still carries the car; it sits under the chassis' centre.
            hubs_.push_back(w.wheel ? toGlm(toChassis * toBt(w.wheel->transform.position()))
                                    : glm::vec3(0.0f));
            if (!w.wheel) ++missing;
        }
        if (missing > 0)
            logWarning(fmt::format("{}: VehicleController has {} wheel(s) without an object", object().path(),
                                   missing));
    }
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const VehicleWheel& w = wheels[i];
        // The suspension hangs down from this point, so it sits one rest length above the hub: a
        // hub at 0.1 with a rest length of 0.35 connects at 0.45, and the wheel comes back to 0.1
        // at rest length.
        const btVector3 connection = toBt(hubs_[i]) + btVector3(0, tuning.suspensionRestLength, 0);
        btWheelInfo& info =
            vehicle_->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                               tuning.suspensionRestLength, tuning.wheelRadius, bt, w.steered);
        info.m_rollInfluence = tuning.rollInfluence;
    }
    vehicle_->resetSuspension();
    return true;
}

// Converts m/s to km/h, so 10 m/s reads 36. The current speed counts motion in every direction,
// sliding and falling included; the forward speed is signed.
void VehicleController::readState() {
    RigidBody* rb = body_.get();
    if (!rb) {
        currentSpeed_ = forwardSpeed_ = 0.0f;
        return;
    }
    currentSpeed_ = glm::length(rb->velocity) * 3.6f;
    forwardSpeed_ = glm::dot(rb->velocity, transform().forward()) * 3.6f;
}

// Needs a built vehicle and fresh speeds. It only sets values on the wheels; the updateVehicle
// call that follows turns them into impulses.
void VehicleController::drive(const VehicleInput& in, float step) {
    const float speed = forwardSpeed_;
    const float target = in.steer * steerLimit();
    // The default 3 locks per second of 35 degrees allow 1.75 degrees in a step of 1/60 s, so full
    // lock from straight takes 20 steps.
    const float maxTurn = tuning.steerSpeed * tuning.maxSteerAngle * step;
    steerAngle_ += std::clamp(target - steerAngle_, -maxTurn, maxTurn);

    float engine = 0.0f, brake = 0.0f;
    // Switched off, the full brake applies whatever throttle a tap may have written; the steering
    // is still followed.
    if (!switchedOn_) {
        brake = tuning.brakeForce;
    } else {
        // Gas brakes first while the car rolls back faster than 1 km/h. The engine fades over the
        // last 10 km/h: at 85 of 90 it gives half its force, at 90 none.
        if (in.throttle > 0.0f) {
            if (speed < -1.0f)
                brake = tuning.brakeForce * in.throttle;
            else
                engine = tuning.engineForce * in.throttle * clamp01((tuning.topSpeed - speed) / 10.0f);
        } else if (in.throttle < 0.0f) {
            // Reverse fades over its last 5 km/h: at -18 with a limit of 20 it gives (20 - 18) / 5
            // = 0.4 of its force.
            if (speed > 1.0f)
                brake = tuning.brakeForce * -in.throttle;
            else
                engine =
                    -tuning.reverseForce * -in.throttle * clamp01((tuning.reverseTopSpeed + speed) / 5.0f);
        }
        // The stronger brake counts, not the sum: 3000 N from the throttle and 4800 N from the
        // pedal give 4800 N.
        brake = std::max(brake, tuning.brakeForce * in.brake);
        // This also applies with the gas down once the fade has cut the engine to zero.
        if (engine == 0.0f && brake == 0.0f) brake = tuning.rollingBrakeForce;
    }
    // The engine holds the driven wheels back whenever the gas is let go (it adds to any brake; a wheel
    // that the engine drives in reverse takes no brake).
    const float engineBrake = switchedOn_ && in.throttle <= 0.0f ? tuning.engineBrakeForce : 0.0f;
    // Zero while the engine drives, so that holdBack does not pin a car that is pulling away.
    holdForce_ = engine == 0.0f ? brake + engineBrake : 0.0f;

    int driven = 0;
    for (const VehicleWheel& w : wheels)
        driven += w.driven ? 1 : 0;
    // The wheel list may have changed since the vehicle was built; the smaller count keeps both
    // indices in range.
    const int count = std::min(vehicle_->getNumWheels(), static_cast<int>(wheels.size()));
    // Bullet brakes with an impulse per wheel and step; spread the force over the wheels.
    const float perWheel = count > 0 ? step / static_cast<float>(count) : 0.0f;
    for (int k = 0; k < count; ++k) {
        const VehicleWheel& w = wheels[static_cast<std::size_t>(k)];
        float wheelEngine = w.driven && driven > 0 ? engine / static_cast<float>(driven) : 0.0f;
        // A brake of 6000 N on four wheels in a step of 1/60 s gives each wheel an impulse of 25 N
        // s. The engine brake is shared among the driven wheels alone.
        float wheelBrake = brake * perWheel;
        if (w.driven && driven > 0) wheelBrake += engineBrake * step / static_cast<float>(driven);
        // The handbrake replaces the wheel's other brakes and cuts its engine force. Its share is
        // taken over all the wheels, marked or not.
        if (switchedOn_ && in.handbrake && w.handbrake) {
            wheelEngine = 0.0f;
            wheelBrake = tuning.handbrakeForce * perWheel;
        }
        vehicle_->setSteeringValue(w.steered ? glm::radians(steerAngle_) : 0.0f, k);
        vehicle_->applyEngineForce(wheelEngine, k);
        // Bullet lets the engine force win over the brake on a wheel that has both.
        vehicle_->setBrake(wheelEngine != 0.0f ? 0.0f : wheelBrake, k);
    }
}

void VehicleController::holdBack(float step) {
    if (wheelsOnGround_ == 0 || wheels.empty()) return;
    btRigidBody* chassis = body_ ? body_->bulletBody() : nullptr;
    // Bullet gives a static or kinematic body an inverse mass of 0, which would make the division
    // below fail.
    if (!chassis || chassis->getInvMass() <= 0.0f) return;
    const float mass = 1.0f / chassis->getInvMass();
    const btMatrix3x3& axes = chassis->getWorldTransform().getBasis();
    const btVector3 forward = axes.getColumn(2), right = axes.getColumn(0);
    const btVector3 velocity = chassis->getLinearVelocity();
    const float along = velocity.dot(forward), across = velocity.dot(right);
    // Three of four wheels down give 0.75, which scales both the rolling resistance and the hold.
    const float share = static_cast<float>(wheelsOnGround_) / static_cast<float>(wheels.size());
    const float weight = mass * std::fabs(chassis->getGravity().y());
    // Rolling resistance: at most what stops the rolling in this step, so it never turns into a push.
    float rolling = tuning.rollingResistance * weight * share * step;
    // Only motion along the chassis' forward and right axes counts; movement along its up axis
    // does not end the hold.
    const bool atRest = std::sqrt(along * along + across * across) * 3.6f < tuning.restHoldSpeed;
    if (atRest && holdForce_ > 0.0f) {
        // Nearly still with the brakes on: the wheels hold the car where it stands (sideways too) up to
        // their force, as a parked car's do, instead of letting it creep down a slope.
        // What would be left after this step: the rolling now and what gravity adds along the ground.
        const btVector3 pull = chassis->getGravity() * step;
        const btVector3 creep = forward * (along + pull.dot(forward)) + right * (across + pull.dot(right));
        const float length = creep.length();
        // The first term cancels the creep exactly, the second is what the brakes can give. If
        // gravity pulls a still 1000 kg car along at 2 m/s^2, a step of 1/60 s needs 33 N s;
        // brakes of 6000 N can give 100, so it stays. With weaker brakes it slides, only slower.
        const float impulse = std::min(mass * length, rolling + holdForce_ * share * step);
        if (length > 0.0f) chassis->applyCentralImpulse(creep * (-impulse / length));
        // The hold already includes the rolling resistance, which must not be applied twice.
        return;
    }
    // This is the cap that stops at zero speed: 1000 kg at 0.005 m/s takes 5 N s to stop, so no
    // more than 5 is applied.
    rolling = std::min(rolling, mass * std::fabs(along));
    if (rolling > 0.0f) chassis->applyCentralImpulse(forward * (along > 0.0f ? -rolling : rolling));
}

void VehicleController::onPhysicsStep() {
    PhysicsWorld& world = engine().service<PhysicsWorld>();
    world.sync(); // a body that joined this frame is in Bullet from here on
    if (!ensureVehicle()) return;
    readState();
    applied_ = switchedOn_ ? summedInput() : VehicleInput{};
    // The tap gets applied_ itself, so what it writes both drives the car and is what
    // appliedInput() reports. It is called while switched off too.
    if (DriveTap& tap = DriveTap::of(engine()); tap.car) tap.car(*this, applied_);
    const float step = time().physicsStep();
    drive(applied_, step);
    // Casts the wheel rays and applies the suspension and friction impulses, so drive must have
    // set the wheels' values before it.
    vehicle_->updateVehicle(step);
    holdBack(step); // after the wheels' own impulses, on what they leave
    // Counted from the rays just cast; holdBack uses this count at the next step.
    wheelsOnGround_ = 0;
    for (int k = 0; k < vehicle_->getNumWheels(); ++k)
        wheelsOnGround_ += vehicle_->getWheelInfo(k).m_raycastInfo.m_isInContact ? 1 : 0;
}

void VehicleController::onFrame() {
    readState();
    if (AudioSource* sound = engineSound.get()) {
        const float t = tuning.topSpeed > 0.0f ? clamp01(currentSpeed_ / tuning.topSpeed) : 0.0f;
        sound->pitch = idlePitch + (topPitch - idlePitch) * t;
    }
    // The body may have gone since the last step, while vehicle_ is dropped only by ensureVehicle
    // or onDisable, so check before using it.
    if (!vehicle_ || !body_ || !body_->bulletBody()) return;
    const glm::quat chassis = transform().rotation();
    const int count = std::min(vehicle_->getNumWheels(), static_cast<int>(wheels.size()));
    for (int k = 0; k < count; ++k) {
        SceneObject* wheel = wheels[static_cast<std::size_t>(k)].wheel.get();
        if (!wheel) continue;
        // Refreshes the wheel transform that is read below, so it has to come first.
        vehicle_->updateWheelTransform(k, false);
        const btWheelInfo& info = vehicle_->getWheelInfo(k);
        // The right-hand factor acts first: the wheel spins about its axle, then steers about the
        // up axis, and then turns with the chassis.
        const glm::quat turn = glm::angleAxis(info.m_steering, glm::vec3(0, 1, 0)) *
                               glm::angleAxis(info.m_rotation, glm::vec3(1, 0, 0));
        wheel->transform.setPositionAndRotation(toGlm(vehicle_->getWheelTransformWS(k).getOrigin()),
                                                chassis * turn);
    }
}
