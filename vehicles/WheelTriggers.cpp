/*
 * Chooses between a wheel's dust and water effects from the vehicle's speed and the last trigger
 * event that counted. The trigger methods only record land or water in `terrainWater`, and onFrame
 * turns that into visible and audible effects. onFrame also writes `stopEmitting`, which
 * onTriggerEnter reads, so an entry is judged by the speed seen in the latest frame.
 */
#include "vehicles/WheelTriggers.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/VehicleController.h"

void WheelTriggers::describe(Describer& d) {
    d.field("dustParticles", dustParticles);
    d.field("waterParticles", waterParticles);
    d.field("stopEmitting", stopEmitting);
    d.field("terrainWater", terrainWater);
}

static void setSound(const Ref<SceneObject>& effect, bool on) {
    if (!effect) return;
    if (AudioSource* sound = effect->get<AudioSource>()) sound->setEnabled(on);
}

static void setShown(const Ref<SceneObject>& effect, bool on) {
    if (effect) effect->setActive(on);
}

void WheelTriggers::onFrame() {
    const VehicleController* vehicle = object().getInParent<VehicleController>();
    const float speed = vehicle ? vehicle->currentSpeed() : 0.0f;
    if (speed < 10.0f) {
        stopEmitting = true;
        setShown(dustParticles, false);
        setShown(waterParticles, false);
        setSound(dustParticles, false);
        setSound(waterParticles, false);
        return;
    }
    stopEmitting = false;
    // The two effects get opposite values, so switching one on switches the other off in the same
    // frame.
    setSound(dustParticles, terrainWater);
    setSound(waterParticles, !terrainWater);
    setShown(dustParticles, terrainWater);
    setShown(waterParticles, !terrainWater);
}

void WheelTriggers::onTriggerEnter(Collider& volume) {
    if (stopEmitting) return;
    if (volume.object().compareTag("Water")) {
        terrainWater = false;
        logInfo("Water");
    } else {
        terrainWater = true;
    }
}

void WheelTriggers::onTriggerLeave(Collider& volume) {
    // Unlike entering, leaving is not held back by `stopEmitting`; otherwise a wheel that crept
    // out of the water would still spray once it sped up on land.
    if (!volume.object().compareTag("Water")) return;
    terrainWater = true;
    logInfo("Water");
}
